#include "datetext.h"

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

QString twoDigits(int n)
{
    return u"%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// The ASCII digits text[from, from + count) as a number; -1 when one is no digit.
int digits(QStringView text, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

} // namespace

QString shortDateText(const QDate &d)
{
    if (!d.isValid())
        return {};
    // Jet dates lie in the years 100 to 9999: four digits always hold the year.
    return twoDigits(d.day()) + u'.' + twoDigits(d.month()) + u'.' + u"%1"_s.arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString dateTimeText(const QDateTime &dt)
{
    const QTime t = dt.time();
    return shortDateText(dt.date()) + u' ' + twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + u':'
           + twoDigits(t.second());
}

QDate parseShortDate(QStringView text)
{
    if (text.size() != 10 || text[2] != u'.' || text[5] != u'.')
        return {};
    const int day = digits(text, 0, 2);
    const int month = digits(text, 3, 2);
    const int year = digits(text, 6, 4);
    if (day < 0 || month < 0 || year < 0 || !QDate::isValid(year, month, day))
        return {};
    return QDate(year, month, day);
}

} // namespace lineo
