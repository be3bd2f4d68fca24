#pragma once
// Values shared by the windows for the whole run, held by the main window's module: the
// current person code (set by every caller before it opens a card or a family list), the two
// persons of the common-ancestor search, the family-list request and the calendar style.

#include <QString>
#include <QtGlobal>

namespace lineo {

struct AppState
{
    qint64 currentPersonCode = 0;

    // Common-ancestor search: the chosen codes and their person texts.
    qint64 lcaCode1 = 0;
    qint64 lcaCode2 = 0;
    QString lcaText1;
    QString lcaText2;

    // Family-list request.
    QString rospisCaption;
    QString rospisDynasty;
    quint8 rospisGenerations = 0;

    int hCal = 0;   // lineo.ini [Pr_Opt] HCal: 0 Julian, otherwise Gregorian

    static AppState &instance();
};

} // namespace lineo
