#pragma once
// The request of a family list from a person card: the generations dialog, the shared values,
// the progress window and the main window's opening of the list window by caption.

#include <QString>
#include <QtGlobal>

class QWidget;

namespace lineo {

class LineoDatabase;
class TFRospis;

struct FamilyListHandOff
{
    qint64 personCode = 0;
    QString caption;        // the card's caption
    QString dynasty;        // the card's dynasty text
    QString windowCaption;  // "Родовая роспись: " + the card's caption
};

// Asks for the generations and opens (or brings forward) the list window. False when the
// dialog was cancelled. No progress window is left behind either way.
bool requestFamilyList(QWidget *parent, const FamilyListHandOff &handOff);

// The list window of the request held by the shared values (used by the main window).
TFRospis *createFamilyListWindow(LineoDatabase *database, QWidget *parent = nullptr);

} // namespace lineo
