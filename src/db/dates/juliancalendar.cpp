#include "juliancalendar.h"

namespace lineo {

namespace {

// Floor division, so that the formulas hold for years before 1 as well.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

int daysInMonth(int month, bool leap)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap ? 29 : days[month - 1];
}

bool gregorianLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

namespace JulianCalendar {

bool isLeapYear(int year)
{
    return floorDiv(year, 4) * 4 == year;
}

bool isValid(const CalendarDate &date)
{
    return date.month >= 1 && date.month <= 12 && date.day >= 1
        && date.day <= daysInMonth(date.month, isLeapYear(date.year));
}

qint64 toJulianDay(const CalendarDate &date)
{
    const qint64 a = floorDiv(14 - date.month, 12);
    const qint64 y = qint64(date.year) + 4800 - a;
    const qint64 m = date.month + 12 * a - 3;
    return date.day + floorDiv(153 * m + 2, 5) + 365 * y + floorDiv(y, 4) - 32083;
}

CalendarDate fromJulianDay(qint64 day)
{
    const qint64 c = day + 32082;
    const qint64 d = floorDiv(4 * c + 3, 1461);
    const qint64 e = c - floorDiv(1461 * d, 4);
    const qint64 m = floorDiv(5 * e + 2, 153);
    CalendarDate out;
    out.day = int(e - floorDiv(153 * m + 2, 5) + 1);
    out.month = int(m + 3 - 12 * floorDiv(m, 10));
    out.year = int(d - 4800 + floorDiv(m, 10));
    return out;
}

CalendarDate toGregorian(const CalendarDate &julian)
{
    return GregorianCalendar::fromJulianDay(toJulianDay(julian));
}

CalendarDate fromGregorian(const CalendarDate &gregorian)
{
    return fromJulianDay(GregorianCalendar::toJulianDay(gregorian));
}

} // namespace JulianCalendar

namespace GregorianCalendar {

bool isValid(const CalendarDate &date)
{
    return date.month >= 1 && date.month <= 12 && date.day >= 1
        && date.day <= daysInMonth(date.month, gregorianLeap(date.year));
}

qint64 toJulianDay(const CalendarDate &date)
{
    const qint64 a = floorDiv(14 - date.month, 12);
    const qint64 y = qint64(date.year) + 4800 - a;
    const qint64 m = date.month + 12 * a - 3;
    return date.day + floorDiv(153 * m + 2, 5) + 365 * y + floorDiv(y, 4) - floorDiv(y, 100)
        + floorDiv(y, 400) - 32045;
}

CalendarDate fromJulianDay(qint64 day)
{
    const qint64 a = day + 32044;
    const qint64 b = floorDiv(4 * a + 3, 146097);
    const qint64 c = a - floorDiv(146097 * b, 4);
    const qint64 d = floorDiv(4 * c + 3, 1461);
    const qint64 e = c - floorDiv(1461 * d, 4);
    const qint64 m = floorDiv(5 * e + 2, 153);
    CalendarDate out;
    out.day = int(e - floorDiv(153 * m + 2, 5) + 1);
    out.month = int(m + 3 - 12 * floorDiv(m, 10));
    out.year = int(100 * b + d - 4800 + floorDiv(m, 10));
    return out;
}

} // namespace GregorianCalendar

std::optional<QDate> storedDate(const CalendarDate &label)
{
    if (!GregorianCalendar::isValid(label))
        return std::nullopt;
    // QDate has no year 0: astronomical year y <= 0 is QDate year y - 1.
    const QDate date(label.year > 0 ? label.year : label.year - 1, label.month, label.day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

CalendarDate labelOf(const QDate &stored)
{
    const int y = stored.year();
    return {y > 0 ? y : y + 1, stored.month(), stored.day()};
}

QString isoText(const CalendarDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year, 4, 10, QLatin1Char('0'))
        .arg(date.month, 2, 10, QLatin1Char('0'))
        .arg(date.day, 2, 10, QLatin1Char('0'));
}

} // namespace lineo
