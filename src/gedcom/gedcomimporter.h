#pragma once
// Imports a GEDCOM file into a new person database.
//
//  - Every INDI becomes a Names01 row, Name_ID 1, 2, ... in file order (at most 1000000).
//    Of its first NAME "Given /Surname/ Suffix": Name1 is NPFX, the given names (GIVN when
//    given) and the suffix (NSFX when given), underscores read as blanks ("Edward_VII");
//    a by-name in quotes among the given names ("Alexandra \"Alix\"") is the NickName
//    when NICK is not given; a last given word that is a Russian patronymic ("Иванович",
//    "Петровна") goes to Name2;
//    Surname is SURN or the part between the slashes, NickName NICK. Sex M 1, F 2, else 9.
//    Texts longer than their column are cut and counted.
//  - Families: the union of FAM HUSB/WIFE/CHIL and INDI FAMS/FAMC (a partner named only by
//    FAMS takes the free side its sex fits). A child's parents come from its first birth
//    family (PEDI birth or none; the family's own FAMC order first, then the families that
//    list it as CHIL) that has a parent; its other families are reported.
//  - Spouses: one row per family with both partners (Own_ID husband, Spouse_ID wife); MARR
//    DATE and PLAC are the start and place, DIV DATE the end.
//  - Dates of BIRT, DEAT, MARR, DIV: the Julian columns take the Julian label and the Gr_
//    columns the Gregorian one (a date without a calendar escape is Gregorian); a year or a
//    month and year fill only the two year columns, with the same year. ABT, CAL, EST and INT
//    are read as their date and counted approximate. Bounds: BEF x and TO x give the
//    "before" columns (Birth_Before_*, Death_Before_*); AFT x and FROM x of a death give
//    Last_* (alive then); BET x AND y and FROM x TO y give both of a death, and born-before y
//    for a birth. A bound that no column takes (AFT of a birth, any bound of a marriage) and
//    dates of titles are read, counted and listed, not stored. Unreadable dates stay empty
//    and are listed; so are years outside -32768..32767 and dates a Jet file cannot hold
//    (before the year 100; their years are kept).
//  - TITL: a Titles row per title, its kind (TitleKinds) listed in ClassTitles and in
//    Classifiers class 4 with code 0 for no title; the free part is the rest of the text or,
//    when there is none, the title's PLAC.
//  - BIRT PLAC -> BirthPlace, DEAT CAUS -> Death_reason, OCCU -> Zvanie (joined by "; "),
//    the first RESI PLAC -> Geo_Name.
//  - NOTE (inline or @N@ records) -> Names_AddInfo as rich text, one paragraph a note, and
//    Pr_AddInfo 1.
//  - A dynasty per distinct surname (Dynasty row 0 empty, then codes in alphabetical
//    order); Names01.Dinasty 0 without a surname.
//  - ClassDeath 0 and ClassEvents 3 "Правление" are written for the lists that need them.
// The file is written beside the target and renamed into place when complete.

#include "gedcomimportreport.h"

#include <QByteArray>
#include <QString>

namespace lineo::gedcom {

class GedcomModel;

class GedcomImporter
{
public:
    static constexpr int MaxPersons = 1000000;

    enum class Status { Ok, InputUnreadable, TooManyPersons, OutputFailed };

    Status importFile(const QString &inPath, const QString &outPath);
    Status importBytes(const QByteArray &bytes, const QString &outPath);

    const GedcomImportReport &report() const { return m_report; }
    QString errorMessage() const { return m_error; } // in Russian, for the user

private:
    Status write(const GedcomModel &model, const QString &outPath);

    GedcomImportReport m_report;
    QString m_error;
};

} // namespace lineo::gedcom
