#include "sourcedate.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace lineo::mksample {

namespace {

// Years the tables can hold: Jet dates start at 100, the year columns are 16-bit.
constexpr int MinYear = 100;
constexpr int MaxYear = 9999;

std::optional<CalendarDate> readLabel(const QString &text)
{
    static const QRegularExpression form(u"^(\\d{3,4})-(\\d{2})-(\\d{2})$"_s);
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return CalendarDate{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

} // namespace

SourceDate SourceDate::fromYear(int year)
{
    SourceDate d;
    d.m_present = true;
    d.m_year = year;
    d.m_text = QString::number(year);
    return d;
}

SourceDate SourceDate::fromJulian(const CalendarDate &julian)
{
    SourceDate d;
    d.m_present = true;
    d.m_hasDay = true;
    d.m_julian = julian;
    d.m_gregorian = JulianCalendar::toGregorian(julian);
    d.m_year = julian.year;
    d.m_text = isoText(julian);
    return d;
}

SourceDate SourceDate::parse(const QString &text, const SourcePos &pos, Diagnostics &diagnostics)
{
    SourceDate d;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return d;
    auto fail = [&](const QString &why) {
        diagnostics.add(pos, why);
        return SourceDate();
    };
    static const QRegularExpression yearForm(u"^\\d{1,4}$"_s);
    if (yearForm.match(t).hasMatch()) {
        const int year = t.toInt();
        if (year < 1 || year > MaxYear)
            return fail(u"year %1 out of range"_s.arg(t));
        d = fromYear(year);
        d.m_pos = pos;
        return d;
    }
    std::optional<CalendarDate> julian, gregorian;
    for (const QString &part : t.split(u'/')) {
        const QString p = part.trimmed();
        const bool isGregorian = p.startsWith(u"g:");
        const auto label = readLabel(isGregorian ? p.mid(2) : p);
        if (!label)
            return fail(u"\"%1\" is no date (YYYY, YYYY-MM-DD, g:YYYY-MM-DD, or both forms joined by \" / \")"_s
                            .arg(t));
        auto &slot = isGregorian ? gregorian : julian;
        if (slot)
            return fail(u"\"%1\" gives the same calendar twice"_s.arg(t));
        if (isGregorian ? !GregorianCalendar::isValid(*label) : !JulianCalendar::isValid(*label))
            return fail(u"%1 is no day of the %2 calendar"_s.arg(p, isGregorian ? u"Gregorian"_s : u"Julian"_s));
        if (label->year < MinYear || label->year > MaxYear)
            return fail(u"%1: a stored date needs a year from %2 to %3"_s.arg(p).arg(MinYear).arg(MaxYear));
        slot = label;
    }
    if (julian && gregorian && JulianCalendar::toGregorian(*julian) != *gregorian)
        return fail(u"%1 (Julian) and g:%2 are not the same day: the Julian date is g:%3"_s
                        .arg(isoText(*julian), isoText(*gregorian), isoText(JulianCalendar::toGregorian(*julian))));
    const CalendarDate j = julian ? *julian : JulianCalendar::fromGregorian(*gregorian);
    d = fromJulian(j);
    d.m_text = t;
    d.m_pos = pos;
    // The other calendar's label may fall outside the stored years (the Julian 0100-01-01
    // is g:0099-12-30).
    for (const CalendarDate &label : {d.m_julian, d.m_gregorian})
        if (label.year < MinYear || label.year > MaxYear)
            return fail(u"%1 is the day %2 in the other calendar: a stored date needs a year from %3 to %4"_s
                            .arg(t, isoText(label))
                            .arg(MinYear)
                            .arg(MaxYear));
    if (!storedDate(d.m_julian))
        return fail(u"the Julian date %1 has no stored form (the Gregorian calendar has no such day)"_s
                        .arg(isoText(d.m_julian)));
    if (!storedDate(d.m_gregorian))
        return fail(u"the Gregorian date %1 has no stored form"_s.arg(isoText(d.m_gregorian)));
    return d;
}

QDate SourceDate::julianStored() const
{
    return m_hasDay ? storedDate(m_julian).value_or(QDate()) : QDate();
}

QDate SourceDate::gregorianStored() const
{
    return m_hasDay ? storedDate(m_gregorian).value_or(QDate()) : QDate();
}

int SourceDate::compare(const SourceDate &a, const SourceDate &b)
{
    if (a.m_hasDay && b.m_hasDay) {
        const qint64 da = JulianCalendar::toJulianDay(a.m_julian), db = JulianCalendar::toJulianDay(b.m_julian);
        return da < db ? -1 : da > db ? 1 : 0;
    }
    const int ya = a.julianYear(), yb = b.julianYear();
    return ya < yb ? -1 : ya > yb ? 1 : 0;
}

bool SourceDate::sameAs(const SourceDate &other) const
{
    if (m_present != other.m_present)
        return false;
    if (!m_present)
        return true;
    if (m_hasDay != other.m_hasDay)
        return false;
    return m_hasDay ? m_julian == other.m_julian : m_year == other.m_year;
}

} // namespace lineo::mksample
