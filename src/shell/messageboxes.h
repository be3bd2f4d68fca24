#pragma once
// The message boxes of the program. Texts are given as the program states them: "\r" marks a
// line break; titles keep their leading and trailing blanks.

#include <QString>

class QWidget;

namespace lineo {

// The application's error box, for the engine's error texts.
void showErrorBox(QWidget *parent, const QString &text);
// A warning with Yes and No (Yes is the default); true for Yes.
bool askYesNo(QWidget *parent, const QString &title, const QString &text);
// A plain box with an OK button.
void showMessage(QWidget *parent, const QString &text, const QString &title = {});
void showInformation(QWidget *parent, const QString &text, const QString &title = {});

// "Линеон": the title of a box that is given none.
QString programTitle();

// "\r" (and "\r\n") as line breaks.
QString messageText(const QString &text);

} // namespace lineo
