#pragma once
// Dates as the program writes them whatever the machine's locale: dd.mm.yyyy (the Russian
// short date form), with " hh:mm:ss" for a date and time.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace lineo {

QString shortDateText(const QDate &date);
QString dateTimeText(const QDateTime &dateTime);

} // namespace lineo
