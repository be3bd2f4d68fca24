#pragma once
// The two life-date texts that follow a person's name, both always from the Julian columns:
//   short: " (1547 - 1584)", "?" for a missing year;
//   full:  " (12.03.1547 - Умер до 1590)": an exact date wins over a year, a year over a
//          born-before or died-before bound, and within those a date over a year.
// A year is present only when it is greater than 0; dates are written dd.mm.yyyy whatever
// the machine's locale.

#include <QDate>
#include <QString>

namespace lineo {

class Dataset;

struct LifeDates
{
    int birthYear = 0;
    QDate birthDate;
    int birthBeforeYear = 0;
    QDate birthBeforeDate;
    int deathYear = 0;
    QDate deathDate;
    int deathBeforeYear = 0;
    QDate deathBeforeDate;

    // The Julian columns of the current row (field names in any case; a column the row
    // lacks reads as empty).
    static LifeDates fromRow(const Dataset &row);
};

// " (" birth " - " death ")" from Birth_Year and Death_Year.
QString calculateLifeDatesT(int birthYear, int deathYear);
QString calculateLifeDatesT(const Dataset &row);

QString calculateLifeDatesFull(const LifeDates &dates);
QString calculateLifeDatesFull(const Dataset &row);

} // namespace lineo
