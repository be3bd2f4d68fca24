#include "lifedates.h"

#include "dataset.h"

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

// A column the row lacks reads as empty.
int yearOf(const Dataset &row, const QString &column)
{
    if (row.fieldIndex(column) < 0)
        return 0;
    const qint64 y = row.asInteger(column);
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
    LifeDates d;
    d.birthYear = yearOf(row, u"Birth_Year"_s);
    d.birthDate = dateOf(row, u"Birth_Date"_s);
    d.birthBeforeYear = yearOf(row, u"Birth_Before_Year"_s);
    d.birthBeforeDate = dateOf(row, u"Birth_Before_Date"_s);
    d.deathYear = yearOf(row, u"Death_Year"_s);
    d.deathDate = dateOf(row, u"Death_Date"_s);
    d.deathBeforeYear = yearOf(row, u"Death_Before_Year"_s);
    d.deathBeforeDate = dateOf(row, u"Death_Before_Date"_s);
    return d;
}

QString lifeDateText(const QDate &date)
{
    // Jet dates lie in the years 100 to 9999, so four digits always hold the year.
    return date.toString(u"dd.MM.yyyy"_s);
}

QString calculateLifeDatesT(int birthYear, int deathYear)
{
    QString t = u" ("_s;
    t += birthYear <= 0 ? u"?"_s : yearText(birthYear);
    if (deathYear <= 0)
        t += u" - ?)"_s;
    else
        t += u" - "_s + yearText(deathYear) + u")"_s;
    return t;
}

QString calculateLifeDatesT(const Dataset &row)
{
    return calculateLifeDatesT(yearOf(row, u"Birth_Year"_s), yearOf(row, u"Death_Year"_s));
}

QString calculateLifeDatesFull(const LifeDates &d)
{
    QString t = u" ("_s;
    if (d.birthDate.isValid())
        t += lifeDateText(d.birthDate);
    else if (d.birthYear > 0)
        t += yearText(d.birthYear);
    else if (d.birthBeforeDate.isValid())
        t += u"Родился до "_s + lifeDateText(d.birthBeforeDate);
    else if (d.birthBeforeYear > 0)
        t += u"Родился до "_s + yearText(d.birthBeforeYear);
    else
        t += u"?"_s;

    if (d.deathDate.isValid())
        t += u" - "_s + lifeDateText(d.deathDate) + u")"_s;
    else if (d.deathYear > 0)
        t += u" - "_s + yearText(d.deathYear) + u")"_s;
    else if (d.deathBeforeDate.isValid())
        t += u" - Умер до "_s + lifeDateText(d.deathBeforeDate) + u")"_s;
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
