#include "datewriter.h"

#include "db/dates/juliancalendar.h"

#include <limits>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

namespace {

bool storableDate(const std::optional<QDate> &d)
{
    return d && d->year() >= 100 && d->year() <= 9999;
}

} // namespace

DateSlot DateSlot::of(const TableRow &row, const QString &stem)
{
    // Column names compare without regard to case: "Gr_End_Date" finds Gr_End_DAte.
    return {row.column(stem + u"_Year"_s), row.column(u"Gr_"_s + stem + u"_Year"_s), row.column(stem + u"_Date"_s),
            row.column(u"Gr_"_s + stem + u"_Date"_s)};
}

std::optional<GedcomDate> DateWriter::read(const DateSource &source)
{
    if (source.text.isEmpty())
        return std::nullopt;
    GedcomDate d = GedcomDate::parse(source.text);
    using F = GedcomDate::Form;
    switch (d.form()) {
    case F::Empty:
        return std::nullopt;
    case F::Unreadable:
        ++m_report.datesUnreadable;
        m_report.unreadableDates.push_back({source.line, source.record, source.tag, source.text, d.error()});
        return std::nullopt;
    case F::Exact:
        ++m_report.datesExact;
        break;
    case F::About:
    case F::Calculated:
    case F::Estimated:
    case F::Interpreted:
        ++m_report.datesApproximate;
        break;
    case F::Before:
    case F::After:
    case F::Between:
    case F::FromTo:
    case F::From:
    case F::To:
        ++m_report.datesBounds;
        break;
    }
    return d;
}

void DateWriter::listUnstored(const DateSource &source, const QString &reason)
{
    m_report.unstoredDates.push_back({source.line, source.record, source.tag, source.text, reason});
}

void DateWriter::readOnly(const DateSource &source, const QString &reason)
{
    if (read(source))
        listUnstored(source, reason);
}

bool DateWriter::writePoint(TableRow &row, const DateSlot &slot, const GedcomDate::Point &pt, QString *why)
{
    CalendarDate julian{pt.year, pt.month, pt.day}, gregorian = julian;
    if (pt.isFull()) {
        if (pt.calendar == GedcomDate::Calendar::Julian)
            gregorian = JulianCalendar::toGregorian(julian);
        else
            julian = JulianCalendar::fromGregorian(gregorian);
    }
    constexpr int Low = std::numeric_limits<qint16>::min(), High = std::numeric_limits<qint16>::max();
    if (julian.year < Low || julian.year > High || gregorian.year < Low || gregorian.year > High) {
        *why = u"год вне диапазона %1..%2"_s.arg(Low).arg(High);
        return false;
    }
    row.setInt(slot.year, julian.year);
    row.setInt(slot.grYear, gregorian.year);
    if (!pt.isFull())
        return true;
    const std::optional<QDate> jd = storedDate(julian), gd = storedDate(gregorian);
    if (storableDate(jd))
        row.setDate(slot.date, *jd);
    if (storableDate(gd))
        row.setDate(slot.grDate, *gd);
    if (!storableDate(jd) || !storableDate(gd)) {
        *why = u"дату нельзя хранить в файле Jet; записан только год"_s;
        return false;
    }
    return true;
}

void DateWriter::write(TableRow &row, const DateTargets &targets, const DateSource &source)
{
    const std::optional<GedcomDate> d = read(source);
    if (!d)
        return;
    using F = GedcomDate::Form;
    const DateSlot *first = nullptr, *second = nullptr;
    switch (d->form()) {
    case F::Exact: case F::About: case F::Calculated: case F::Estimated: case F::Interpreted:
        first = &targets.exact;
        break;
    case F::Before: case F::To:
        first = &targets.before;
        break;
    case F::After: case F::From:
        first = &targets.after;
        break;
    case F::Between: case F::FromTo:
        first = &targets.after;
        second = &targets.before;
        break;
    case F::Empty: case F::Unreadable:
        break;
    }
    const bool firstStored = first && first->exists(), secondStored = second && second->exists();
    if (!firstStored && !secondStored) {
        listUnstored(source, u"для такой даты нет столбца"_s);
        return;
    }
    QString why;
    bool whole = true;
    if (second && firstStored != secondStored) {
        // A range of which the row takes one bound only (a birth has no "after" columns).
        why = firstStored ? u"верхняя граница не записана: для неё нет столбца"_s
                          : u"нижняя граница не записана: для неё нет столбца"_s;
        whole = false;
    }
    if (firstStored)
        whole = writePoint(row, *first, d->first(), &why) && whole;
    if (secondStored)
        whole = writePoint(row, *second, d->second(), &why) && whole;
    if (!whole)
        listUnstored(source, why);
}

} // namespace lineo::gedcom
