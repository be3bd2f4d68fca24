#pragma once
// Dates as the program writes them whatever the machine's locale: dd.mm.yyyy (the Russian
// short date form), with " hh:mm:ss" for a date and time.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace lineo {

QString shortDateText(const QDate &date);
QString dateTimeText(const QDateTime &dateTime);

// The date written dd.mm.yyyy: two, two and four digits with nothing around them (an input
// mask's blanks are no digits). A null QDate when the text is not a valid date in that form.
QDate parseShortDate(QStringView text);

} // namespace lineo
