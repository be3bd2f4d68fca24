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

// Edge cases of the stored form as Access files and mdb-reader have it; the reader decodes
// and the writer encodes through these same functions.
TEST(JetText, DecodesEdgeCases)
{
    struct Case { const char *what; QByteArray bytes; QString text; };
    const Case cases[] = {
        {"plain, odd length: the last byte is dropped", QByteArray("a\0b", 3), QStringLiteral("a")},
        {"a single byte", QByteArray("x", 1), QString()},
        {"empty", QByteArray(), QString()},
        {"compressed header only", QByteArray("\xFF\xFE", 2), QString()},
        {"compressed, Latin-1 above 0x7F", QByteArray("\xFF\xFE\xE9\xFF", 4), QStringLiteral("\u00E9\u00FF")},
        {"two toggles in a row", QByteArray("\xFF\xFE" "a\0\0b", 6), QStringLiteral("ab")},
        {"plain segment cut after one byte", QByteArray("\xFF\xFE" "a\0\x16", 5), QStringLiteral("a")},
        {"plain segment only", QByteArray("\xFF\xFE\0\x16\x04\x17\x04", 7), QStringLiteral("ЖЗ")},
    };
    QString reused = QStringLiteral("a longer text left from the previous row");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeText(c.bytes.constData(), int(c.bytes.size())), c.text);
        decodeTextInto(reinterpret_cast<const uint8_t *>(c.bytes.constData()), int(c.bytes.size()), reused);
        EXPECT_EQ(reused, c.text);
    }
}

TEST(JetText, EncodesEdgeCases)
{
    struct Case { const char *what; QString text; bool allowCompression; QByteArray bytes; };
    const Case cases[] = {
        {"Latin-1 above 0x7F compresses", QStringLiteral("\u00E9\u00FF"), true, QByteArray("\xFF\xFE\xE9\xFF", 4)},
        {"a NUL would toggle: plain", QString::fromUtf16(u"a\0b", 3), true, QByteArray("a\0\0\0b\0", 6)},
        {"one character above 0xFF: all plain", QStringLiteral("aЖ"), true, QByteArray("a\0\x16\x04", 4)},
        {"compression not allowed", QStringLiteral("ab"), false, QByteArray("a\0b\0", 4)},
        {"empty, compression allowed", QString(), true, QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encodeText(c.text, c.allowCompression), c.bytes);
        // Appending keeps what is already there, in both buffer kinds.
        QByteArray array("xy", 2);
        appendEncodedText(array, c.text, c.allowCompression);
        EXPECT_EQ(array, QByteArray("xy", 2) + c.bytes);
        std::vector<uint8_t> vector{1, 2, 3};
        appendEncodedText(vector, c.text, c.allowCompression);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(vector.data()), qsizetype(vector.size())),
                  QByteArray("\1\2\3", 3) + c.bytes);
        EXPECT_EQ(decodeText(c.bytes.constData(), int(c.bytes.size())), c.text);
    }
}
