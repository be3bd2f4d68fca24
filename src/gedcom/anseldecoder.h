#pragma once
// ANSEL (ANSI Z39.47) with the GEDCOM additions, read into Unicode. A combining diacritic
// precedes its base letter in ANSEL and follows it in Unicode; the result is composed (NFC).

#include <QByteArrayView>
#include <QString>

namespace lineo::gedcom {

class AnselDecoder
{
public:
    // Bytes without a character become U+FFFD; marks with no letter after them stay as
    // combining characters on what precedes them.
    static QString decode(QByteArrayView bytes);
};

} // namespace lineo::gedcom
