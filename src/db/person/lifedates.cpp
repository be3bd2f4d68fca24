/*
 * Reads a person's birth and death values from a row and composes the short and full texts from
 * them. Column names come from CalendarStyle::julianColumn, so a window's Gregorian setting has no
 * influence here. fromRow gathers the values for the full text, while the short text reads just
 * its two years.
 */
#include "lifedates.h"

#include "calendarstyle.h"
#include "db/dataset/dataset.h"
#include "db/dates/datetext.h"

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

// A column the row lacks reads as empty.
int yearOf(const Dataset &row, const QString &column)
{
    // Asking for the index first keeps asInteger from being called for a column the row does not
    // have.
    if (row.fieldIndex(column) < 0)
        return 0;
    const qint64 y = row.asInteger(column);
    // Years outside 1 to 32767 become 0, which the composing functions treat as missing.
    return y > 0 && y <= 32767 ? int(y) : 0;
}

QDate dateOf(const Dataset &row, const QString &column)
{
    return row.fieldIndex(column) < 0 ? QDate() : row.asDate(column);
}

QString yearText(int year)
{
    return QString::number(year);
}

} // namespace

LifeDates LifeDates::fromRow(const Dataset &row)
{
    // The lambdas hold the row by reference and are used only within this call.
    const auto year = [&row](DateRole role) { return yearOf(row, CalendarStyle::julianColumn(role)); };
    const auto date = [&row](DateRole role) { return dateOf(row, CalendarStyle::julianColumn(role)); };
    LifeDates d;
    d.birthYear = year(DateRole::BirthYear);
    d.birthDate = date(DateRole::BirthDate);
    d.birthBeforeYear = year(DateRole::BirthBeforeYear);
    d.birthBeforeDate = date(DateRole::BirthBeforeDate);
    d.deathYear = year(DateRole::DeathYear);
    d.deathDate = date(DateRole::DeathDate);
    d.deathBeforeYear = year(DateRole::DeathBeforeYear);
    d.deathBeforeDate = date(DateRole::DeathBeforeDate);
    return d;
}

QString calculateLifeDatesT(int birthYear, int deathYear)
{
    QString t = u" ("_s;
    // Negative years count as missing too, since this overload can be called without yearOf: -1
    // and 1584 give " (? - 1584)".
    t += birthYear <= 0 ? u"?"_s : yearText(birthYear);
    if (deathYear <= 0)
        t += u" - ?)"_s;
    else
        t += u" - "_s + yearText(deathYear) + u")"_s;
    return t;
}

QString calculateLifeDatesT(const Dataset &row)
{
    return calculateLifeDatesT(yearOf(row, CalendarStyle::julianColumn(DateRole::BirthYear)),
                               yearOf(row, CalendarStyle::julianColumn(DateRole::DeathYear)));
}

QString calculateLifeDatesFull(const LifeDates &d)
{
    QString t = u" ("_s;
    // The first filled value wins and the rest are ignored: with birthYear 1547 and a valid
    // birthBeforeDate, only "1547" is written.
    if (d.birthDate.isValid())
        t += shortDateText(d.birthDate);
    else if (d.birthYear > 0)
        t += yearText(d.birthYear);
    else if (d.birthBeforeDate.isValid())
        t += u"Родился до "_s + shortDateText(d.birthBeforeDate);
    else if (d.birthBeforeYear > 0)
        t += u"Родился до "_s + yearText(d.birthBeforeYear);
    else
        t += u"?"_s;

    // The words for a bound follow the dash: deathBeforeYear 1590 alone gives " - Умер до 1590)".
    if (d.deathDate.isValid())
        t += u" - "_s + shortDateText(d.deathDate) + u")"_s;
    else if (d.deathYear > 0)
        t += u" - "_s + yearText(d.deathYear) + u")"_s;
    else if (d.deathBeforeDate.isValid())
        t += u" - Умер до "_s + shortDateText(d.deathBeforeDate) + u")"_s;
    else if (d.deathBeforeYear > 0)
        t += u" - Умер до "_s + yearText(d.deathBeforeYear) + u")"_s;
    else
        t += u" - ?)"_s;
    return t;
}

QString calculateLifeDatesFull(const Dataset &row)
{
    return calculateLifeDatesFull(LifeDates::fromRow(row));
}

} // namespace lineo
