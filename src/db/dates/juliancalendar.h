#pragma once
// Julian and Gregorian calendar dates and the conversion between them, through the Julian
// day number. A stored date is the label of a day (year, month, day) as a Jet date holds it;
// the Julian columns hold the Julian label, the Gr_ columns the (proleptic) Gregorian one.
// Years are astronomical: 1 is AD 1, 0 is 1 BC.

#include <QDate>
#include <QString>
#include <optional>

namespace lineo {

struct CalendarDate
{
    int year = 0;
    int month = 0;
    int day = 0;

    friend bool operator==(const CalendarDate &, const CalendarDate &) = default;
};

namespace JulianCalendar {

bool isLeapYear(int year);
bool isValid(const CalendarDate &date);       // a real day of the Julian calendar
qint64 toJulianDay(const CalendarDate &date); // for a valid date
CalendarDate fromJulianDay(qint64 day);

// The same day in the other calendar.
CalendarDate toGregorian(const CalendarDate &julian);
CalendarDate fromGregorian(const CalendarDate &gregorian);

} // namespace JulianCalendar

namespace GregorianCalendar {

bool isValid(const CalendarDate &date);       // a real day of the proleptic Gregorian calendar
qint64 toJulianDay(const CalendarDate &date);
CalendarDate fromJulianDay(qint64 day);

} // namespace GregorianCalendar

// The QDate that stores a label. Jet dates count proleptic Gregorian days, so a Julian label
// that the Gregorian calendar lacks (29 February of 1100, 1300, ...) cannot be stored: empty.
std::optional<QDate> storedDate(const CalendarDate &label);
CalendarDate labelOf(const QDate &stored);

// "YYYY-MM-DD", years below 1000 with leading zeros.
QString isoText(const CalendarDate &date);

} // namespace lineo
