// links: lineo_jetformat
#include "db/jet/jetformat.h"

#include <gtest/gtest.h>

using namespace lineo::jet;

struct DateCase { int y, m, d, msec; double jet; };

class JetDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(JetDateTest, ConvertsBothWays)
{
    const DateCase c = GetParam();
    EXPECT_DOUBLE_EQ(toJetDate(c.y, c.m, c.d, c.msec), c.jet);
    const DateParts p = fromJetDate(c.jet);
    EXPECT_EQ(p.year, c.y);
    EXPECT_EQ(p.month, c.m);
    EXPECT_EQ(p.day, c.d);
    EXPECT_EQ(p.msecOfDay, c.msec);
}

INSTANTIATE_TEST_SUITE_P(Dates, JetDateTest, ::testing::Values(
    DateCase{1899, 12, 30, 0, 0.0},
    DateCase{1899, 12, 31, 0, 1.0},
    DateCase{1899, 12, 29, 21600000, -1.25},
    DateCase{1900, 1, 1, 0, 2.0},
    DateCase{1974, 9, 21, 0, 27293.0},
    DateCase{862, 1, 1, 0, -379119.0},
    DateCase{100, 1, 1, 0, -657434.0},
    DateCase{9999, 12, 31, 0, 2958465.0}));

TEST(JetText, CompressedAndPlainRoundTrip)
{
    const QString latin = QStringLiteral("Rurik");
    const QByteArray packed = encodeText(latin);
    ASSERT_EQ(packed.size(), latin.size() + 2);
    EXPECT_EQ(decodeText(packed.constData(), int(packed.size())), latin);

    const QString cyrillic = QStringLiteral("Рюрик Ёё");
    const QByteArray plain = encodeText(cyrillic);
    EXPECT_EQ(plain.size(), cyrillic.size() * 2);
    EXPECT_EQ(decodeText(plain.constData(), int(plain.size())), cyrillic);

    EXPECT_TRUE(encodeText(QString()).isEmpty());
}

TEST(JetText, DecodesMixedSegments)
{
    // "ab" compressed, then "Ж" as UCS-2, then "c" compressed again.
    const char bytes[] = {char(0xFF), char(0xFE), 'a', 'b', 0x00, 0x16, 0x04, 0x00, 'c'};
    EXPECT_EQ(decodeText(bytes, sizeof bytes), QStringLiteral("abЖc"));
}
