#include "datetext.h"

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

QString twoDigits(int n)
{
    return u"%1"_s.arg(n, 2, 10, QLatin1Char('0'));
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

} // namespace lineo
