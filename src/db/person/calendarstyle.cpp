/*
 * Turns a date role into the column to read, going through the Julian name and prefixing it with
 * "Gr_" when the style is Gregorian.
 */
#include "calendarstyle.h"

using namespace Qt::StringLiterals;

namespace lineo {

QString CalendarStyle::julianColumn(DateRole role)
{
    switch (role) {
    case DateRole::BirthYear: return u"Birth_Year"_s;
    case DateRole::BirthDate: return u"Birth_Date"_s;
    case DateRole::BirthBeforeYear: return u"Birth_Before_Year"_s;
    case DateRole::BirthBeforeDate: return u"Birth_Before_Date"_s;
    case DateRole::DeathYear: return u"Death_Year"_s;
    case DateRole::DeathDate: return u"Death_Date"_s;
    case DateRole::DeathBeforeYear: return u"Death_Before_Year"_s;
    case DateRole::DeathBeforeDate: return u"Death_Before_Date"_s;
    case DateRole::LastYear: return u"Last_Year"_s;
    case DateRole::LastDate: return u"Last_Date"_s;
    }
    return {};
}

QString CalendarStyle::column(DateRole role) const
{
    return column(julianColumn(role));
}

// The prefix is added unchecked, so pass the plain name: "Birth_year" becomes "Gr_Birth_year", but
// "Gr_Birth_Year" would get a second prefix.
QString CalendarStyle::column(const QString &julianColumn) const
{
    return isGregorian() ? u"Gr_"_s + julianColumn : julianColumn;
}

} // namespace lineo
