// Julian and Gregorian labels of one day, and how a label is stored as a date.
#include "db/dates/juliancalendar.h"

#include <gtest/gtest.h>

using namespace lineo;

namespace {

struct Pair
{
    CalendarDate julian;
    CalendarDate gregorian;
};

// Known correspondences, around the century days where the difference grows.
const Pair pairs[] = {
    {{1054, 2, 20}, {1054, 2, 26}},   // Ярослав Мудрый
    {{1582, 10, 5}, {1582, 10, 15}},  // the Gregorian reform
    {{1699, 12, 25}, {1700, 1, 4}},   // a Gregorian year ahead of the Julian one
    {{1700, 2, 18}, {1700, 2, 28}},
    {{1700, 2, 29}, {1700, 3, 11}},   // a Julian-only leap day
    {{1700, 3, 1}, {1700, 3, 12}},
    {{1918, 1, 31}, {1918, 2, 13}},
    {{1918, 2, 1}, {1918, 2, 14}},
    {{862, 1, 1}, {862, 1, 5}},
    {{200, 3, 1}, {200, 3, 1}},       // the one century where the calendars agree
    {{1, 1, 1}, {0, 12, 30}},
};

TEST(JulianCalendar, convertsBothWays)
{
    for (const Pair &p : pairs) {
        SCOPED_TRACE(isoText(p.julian).toStdString());
        EXPECT_TRUE(JulianCalendar::isValid(p.julian));
        EXPECT_TRUE(GregorianCalendar::isValid(p.gregorian));
        EXPECT_EQ(JulianCalendar::toGregorian(p.julian), p.gregorian);
        EXPECT_EQ(JulianCalendar::fromGregorian(p.gregorian), p.julian);
        EXPECT_EQ(JulianCalendar::fromJulianDay(JulianCalendar::toJulianDay(p.julian)), p.julian);
    }
}

TEST(JulianCalendar, gregorianDayNumbersAreQDates)
{
    for (int y : {-500, 1, 988, 1600, 1900, 2024}) {
        const CalendarDate date{y, 3, 1};
        const auto stored = storedDate(date);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->toJulianDay(), GregorianCalendar::toJulianDay(date));
        EXPECT_EQ(labelOf(*stored), date);
    }
}

TEST(JulianCalendar, validity)
{
    EXPECT_TRUE(JulianCalendar::isValid({1100, 2, 29}));
    EXPECT_FALSE(GregorianCalendar::isValid({1100, 2, 29}));
    EXPECT_FALSE(storedDate({1100, 2, 29}));  // Jet days are Gregorian: no such label
    EXPECT_TRUE(storedDate({1200, 2, 29}));
    EXPECT_FALSE(JulianCalendar::isValid({1100, 2, 30}));
    EXPECT_FALSE(JulianCalendar::isValid({1100, 13, 1}));
    EXPECT_FALSE(JulianCalendar::isValid({1100, 4, 31}));
}

} // namespace
