// Date texts in the dd.mm.yyyy form: writing and reading them back.
#include "db/dates/datetext.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

// A null date is written as an empty text, and a year below 1000 is padded with zeros to four
// digits, so 900 becomes 0900.
TEST(DateTextTest, WritesDayMonthAndFourDigitYear)
{
    struct Case { QDate date; const char16_t *text; };
    const Case cases[] = {
        {QDate(1868, 5, 6), u"06.05.1868"},
        {QDate(900, 1, 1), u"01.01.0900"},
        {QDate(100, 12, 31), u"31.12.0100"},
        {QDate(9999, 12, 31), u"31.12.9999"},
        {QDate(), u""},
    };
    // The ISO form is printed on failure because it names the input date apart from the text under
    // test.
    for (const Case &c : cases)
        EXPECT_EQ(shortDateText(c.date), QString::fromUtf16(c.text)) << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(dateTimeText(QDateTime(QDate(1917, 3, 15), QTime(14, 30, 5), Qt::UTC)), u"15.03.1917 14:30:05"_s);
}

TEST(DateTextTest, ReadsExactlyTwoTwoAndFourDigits)
{
    struct Case { const char16_t *text; QDate date; };
    const Case cases[] = {
        {u"06.05.1868", QDate(1868, 5, 6)},
        {u"29.02.2000", QDate(2000, 2, 29)},
        {u"01.02.0001", QDate(1, 2, 1)},
        {u"31.12.9999", QDate(9999, 12, 31)},
        {u"29.02.1900", QDate()},   // no such day
        {u"31.04.1990", QDate()},
        {u"00.01.1990", QDate()},
        {u"01.13.1990", QDate()},
        {u"01.02.0000", QDate()},   // no year 0
        {u"1.02.1990", QDate()},
        {u"01.2.1990", QDate()},
        {u"01.02.90", QDate()},
        {u"01.02.19900", QDate()},
        {u" 01.02.1990", QDate()},
        {u"01.02.1990 ", QDate()},
        {u"01-02-1990", QDate()},
        {u"01.02.-990", QDate()},
        {u"01.02.-0990", QDate()},  // QDate::fromString reads year -990: no stored date has one
        {u"+1.02.1990", QDate()},
        {u"  .  .    ", QDate()},   // an empty input mask
        {u"..", QDate()},
        {u"", QDate()},
        {u"\u0661\u0662.01.1990", QDate()},   // digits of another script
    };
    // A rejected text is expected as a null QDate, which compares equal to another null QDate, so
    // one comparison serves both outcomes.
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(parseShortDate(text), c.date) << text.toStdString();
    }
}

TEST(DateTextTest, ReadsBackWhatItWrites)
{
    // A step of 37 days is longer than a month, so each date falls in a later month than the one
    // before and the day of the month keeps shifting.
    for (QDate d(100, 1, 1); d.year() < 10000; d = d.addDays(37))
        ASSERT_EQ(parseShortDate(shortDateText(d)), d) << shortDateText(d).toStdString();
    // The loop may step over the last day of year 9999, so that upper end is checked separately.
    EXPECT_EQ(parseShortDate(shortDateText(QDate(9999, 12, 31))), QDate(9999, 12, 31));
}

// The form QDate::fromString reads as "dd.MM.yyyy", which the callers used before, but for its
// negative years.
TEST(DateTextTest, AgreesWithQtsReadingOfTheSameForm)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator rng(12);
    const char16_t alphabet[] = u"0123456789012345678901234567890123456789. -";
    // The subtraction leaves out the terminating NUL: 43 characters remain, 40 of them digits.
    const int letters = int(std::size(alphabet)) - 1;
    for (int n = 0; n < 50000; ++n) {
        QString text;
        // Lengths run from 8 to 11, on both sides of the valid 10.
        const int length = 8 + int(rng.bounded(4));
        // Positions 2 and 5 get a dot at least seven times in eight; purely random characters
        // would seldom have the right shape.
        for (int i = 0; i < length; ++i)
            text += QChar(i == 2 || i == 5 ? (rng.bounded(8) ? u'.' : alphabet[rng.bounded(letters)])
                                           : alphabet[rng.bounded(letters)]);
        const QDate qt = QDate::fromString(text, u"dd.MM.yyyy"_s);
        // A null QDate has year 0, so the test on the year turns both Qt's failures and its
        // negative years into a null date.
        ASSERT_EQ(parseShortDate(text), qt.year() > 0 ? qt : QDate()) << text.toStdString();
    }
}

} // namespace
