#pragma once
// A date as the sources write it: a year ("1054"), a Julian date ("1054-02-20"), a
// Gregorian one ("g:1729-05-02") or both ("1729-04-21 / g:1729-05-02"). Whichever form is
// written, both labels of the day are known afterwards; a year alone is the same year in
// both calendars.

#include "db/dates/juliancalendar.h"
#include "diagnostics.h"

#include <QDate>
#include <QString>
#include <optional>

namespace lineo::mksample {

class SourceDate
{
public:
    SourceDate() = default;

    // Reads a written date; an empty text gives an absent date. On a mistake the problem is
    // reported at pos and the date is absent.
    static SourceDate parse(const QString &text, const SourcePos &pos, Diagnostics &diagnostics);
    static SourceDate fromYear(int year);
    static SourceDate fromJulian(const CalendarDate &julian);

    bool isPresent() const { return m_present; }
    bool hasDay() const { return m_hasDay; }
    const SourcePos &pos() const { return m_pos; }
    QString text() const { return m_text; }

    int julianYear() const { return m_hasDay ? m_julian.year : m_year; }
    int gregorianYear() const { return m_hasDay ? m_gregorian.year : m_year; }
    const CalendarDate &julian() const { return m_julian; }
    const CalendarDate &gregorian() const { return m_gregorian; }
    // The stored forms of the labels (a date with a day only; checked at parse time).
    QDate julianStored() const;
    QDate gregorianStored() const;

    // Order of two present dates: by day when both have one, by Julian year otherwise
    // (0 when a year alone cannot tell them apart).
    static int compare(const SourceDate &a, const SourceDate &b);
    // Written alike: both absent, the same year alone, or the same day.
    bool sameAs(const SourceDate &other) const;

private:
    bool m_present = false;
    bool m_hasDay = false;
    int m_year = 0;
    CalendarDate m_julian;
    CalendarDate m_gregorian;
    SourcePos m_pos;
    QString m_text;
};

} // namespace lineo::mksample
