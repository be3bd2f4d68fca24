#pragma once
// GEDCOM dates written into the year and date columns of a row, and counted in the import
// report.
//
// The Julian columns take the Julian label and the Gr_ columns the Gregorian one (a date
// without a calendar escape is Gregorian); a year, or a month and year, fills only the two
// year columns, with the same year. ABT, CAL, EST and INT are read as their date and counted
// approximate. BEF x and TO x go to the "before" target, AFT x and FROM x to the "after"
// target, BET x AND y and FROM x TO y to both. What the row cannot hold is read, counted
// and listed: a form none of its targets takes, the bound of a range it has no target for
// (a birth has no "after"), years outside -32768..32767, and dates a Jet file cannot hold
// (before the year 100: their years are kept). Unreadable dates stay empty and are listed.

#include "gedcomdate.h"
#include "gedcomimportreport.h"
#include "tablerow.h"

#include <QString>
#include <optional>

namespace lineo::gedcom {

// The four columns of one date, -1 when the row has no such date.
struct DateSlot
{
    int year = -1, grYear = -1, date = -1, grDate = -1;
    bool exists() const { return year >= 0; }

    // "<stem>_Year", "Gr_<stem>_Year", "<stem>_Date", "Gr_<stem>_Date".
    static DateSlot of(const TableRow &row, const QString &stem);
};

// Where the forms of a date go: the date itself, its upper bound, its lower bound.
struct DateTargets
{
    DateSlot exact, before, after;
};

// A DATE line, for the report.
struct DateSource
{
    QString text;
    int line = 0;
    QString record; // xref of the INDI or FAM
    QString tag;    // BIRT, DEAT, MARR, DIV, TITL
};

class DateWriter
{
public:
    explicit DateWriter(GedcomImportReport &report) : m_report(report) {}

    void write(TableRow &row, const DateTargets &targets, const DateSource &source);
    // A date that is not stored: read, counted and, when readable, listed with the reason.
    void readOnly(const DateSource &source, const QString &reason);

private:
    std::optional<GedcomDate> read(const DateSource &source);
    // One point into one slot; false with the reason when not stored whole.
    static bool writePoint(TableRow &row, const DateSlot &slot, const GedcomDate::Point &point, QString *why);
    void listUnstored(const DateSource &source, const QString &reason);

    GedcomImportReport &m_report;
};

} // namespace lineo::gedcom
