#pragma once
// What an import of a GEDCOM file did: counts, the dates it could not read or store, the
// fields it cut, and warnings.

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace lineo::gedcom {

struct GedcomDateIssue
{
    int line = 0;
    QString record;  // xref of the INDI or FAM
    QString tag;     // BIRT, DEAT, MARR, DIV, TITL
    QString text;    // the DATE value
    QString reason;
};

// A person who is their own ancestor.
struct GedcomAncestorCycle
{
    int line = 0;
    QString record;    // xref of the INDI whose ancestry it is (the first in the file)
    QStringList path;  // the record, its parent, that parent's parent, ..., the record again
    int groupSize = 0; // persons joined by cycles with it, at least those of the path
    QString reason;
};

struct GedcomImportReport
{
    QString encoding;
    int persons = 0;
    int families = 0;
    int noteRecords = 0;

    int fatherLinks = 0;
    int motherLinks = 0;
    QMap<QString, int> unwrittenLinks; // reason -> child links of a family not written
    int oneSidedLinks = 0;             // stated by the family or by the person only; both taken
    int otherFamilies = 0;             // further families of a child (adoption ...), not its parents
    std::vector<GedcomAncestorCycle> ancestorCycles; // in file order

    int marriages = 0;
    int familiesWithOnePartner = 0;    // no Spouses row
    int familiesWithoutPartners = 0;

    int titles = 0;
    int titleKinds = 0;
    int notes = 0;                     // persons with a note
    int birthPlaces = 0;
    int dynasties = 0;                 // without the empty row 0
    int otherNames = 0;                // NAME lines after the first of a person, not stored
    int pictures = 0;                  // OBJE of persons, not stored

    int datesExact = 0;
    int datesApproximate = 0;          // ABT, CAL, EST, INT
    int datesBounds = 0;               // BEF, AFT, BET, FROM, TO
    int datesUnreadable = 0;
    std::vector<GedcomDateIssue> unreadableDates;
    std::vector<GedcomDateIssue> unstoredDates; // read, but no column takes them whole

    QMap<QString, int> cutFields;      // "Table.Column" -> texts cut to the column's width
    QStringList warnings;

    int namesCut() const;              // Name1, Name2, Surname, NickName
    int unwrittenLinkCount() const;
    // The report as lineo-cli prints it: counts, then each unreadable date and each ancestor
    // cycle on a line.
    QString text() const;
};

} // namespace lineo::gedcom
