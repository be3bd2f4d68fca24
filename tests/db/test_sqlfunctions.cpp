// Jet text rules: folding, collation order, LIKE patterns, prefix bounds (C++ and SQLite side).

#include "db/sql/sqlfunctions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QStringList>
#include <algorithm>
#include <memory>
#include <random>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

struct DbCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

Db openMemory()
{
    sqlite3 *raw = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    Db db(raw);
    QString error;
    EXPECT_TRUE(registerJetFunctions(db.get(), &error)) << error.toStdString();
    return db;
}

// Evaluates a one-row, one-column expression; text parameters ?1, ?2.
QString scalar(sqlite3 *db, const char *sql, const QStringList &args = {})
{
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].isNull()) {
            sqlite3_bind_null(st, i + 1);
        } else {
            const QByteArray u = args[i].toUtf8();
            sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
    }
    EXPECT_EQ(sqlite3_step(st), SQLITE_ROW) << sqlite3_errmsg(db);
    QString out;
    if (sqlite3_column_type(st, 0) == SQLITE_NULL)
        out = u"NULL"_s;
    else
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

struct LikeCase
{
    const char16_t *text;
    const char16_t *pattern;
    bool match;
};

const LikeCase likeCases[] = {
    {u"рюрик", u"РЮР*", true},
    {u"Рюрикович", u"рюр*", true},
    {u"Ярослав", u"*СЛАВ", true},
    {u"ЁЛКА", u"ёлка", true},
    {u"Olga", u"oLGA", true},
    {u"abc", u"a?c", true},
    {u"ac", u"a?c", false},
    {u"абв", u"а?в", true},
    {u"a1c", u"a#c", true},
    {u"abc", u"a#c", false},
    {u"b", u"[abc]", true},
    {u"d", u"[abc]", false},
    {u"d", u"[!abc]", true},
    {u"a", u"[!abc]", false},
    {u"m", u"[a-z]", true},
    {u"M", u"[a-z]", true},
    {u"5", u"[a-z]", false},
    {u"Б", u"[а-я]", true},
    {u"x", u"[a-cx-z]", true},
    {u"-", u"[a-]", true},
    {u"a*b", u"a[*]b", true},
    {u"axb", u"a[*]b", false},
    {u"a?b", u"a[?]b", true},
    {u"axb", u"a[?]b", false},
    {u"a#b", u"a[#]b", true},
    {u"a1b", u"a[#]b", false},
    {u"a[b", u"a[[]b", true},
    {u"abc", u"[]abc", true},
    {u"a[b", u"a[b", true},
    {u"100%", u"100%", true},
    {u"100x", u"100%", false},
    {u"a_b", u"a_b", true},
    {u"axb", u"a_b", false},
    {u"", u"*", true},
    {u"", u"?", false},
    {u"abc", u"*", true},
    {u"abc", u"a*c*", true},
    {u"abcbc", u"*bc", true},
    {u"abcb", u"*bc", false},
    {u"aXbXc", u"*X*X*", true},
    {u"aXbc", u"*X*X*", false},
    {u"abc", u"ab", false},
    {u"ab", u"abc", false},
    {u"Киевский и Новгородский", u"*новгород*", true},
    // Ranges are taken in sort order, where ё sorts with е.
    {u"ё", u"[а-я]", true},
    {u"Ё", u"[а-я]", true},
    {u"Ёсиф", u"[е-ж]*", true},
    {u"ё", u"[е-е]", true},
    {u"е", u"[ё-ё]", true},
    {u"ё", u"[ж-я]", false},
    {u"ё", u"[!а-я]", false},
    // Е and Ё are one letter, in literals and in lists alike, whichever side holds which.
    {u"ё", u"[е]", true},
    {u"ё", u"[ё]", true},
    {u"Е", u"[ё]", true},
    {u"е", u"[!ё]", false},
    {u"Фёдор", u"Федор*", true},
    {u"Федор", u"Фёдор*", true},
    {u"ФЁДОР", u"федор", true},
    {u"федор", u"ФЁДОР", true},
    {u"Семён", u"семен*", true},
    {u"Алёна", u"Ал?на", true},
    {u"Фёдор", u"*ЕДОР", true},
    {u"Фидор", u"Фёдор", false},
    {u"Феодор", u"Федор*", false},
};

class LikeTest : public ::testing::TestWithParam<LikeCase>
{
};

TEST_P(LikeTest, CppAndSqlAgree)
{
    const LikeCase &c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    const QString pattern = QString::fromUtf16(c.pattern);
    EXPECT_EQ(jetLike(text, pattern), c.match) << text.toStdString() << " LIKE " << pattern.toStdString();
    Db db = openMemory();
    EXPECT_EQ(scalar(db.get(), "SELECT jet_like(?1, ?2)", {pattern, text}), c.match ? u"1"_s : u"0"_s);
}

INSTANTIATE_TEST_SUITE_P(Patterns, LikeTest, ::testing::ValuesIn(likeCases));

TEST(SqlFunctions, NullOperandsGiveNull)
{
    Db db = openMemory();
    EXPECT_EQ(scalar(db.get(), "SELECT jet_like(NULL, 'a')"), u"NULL"_s);
    EXPECT_EQ(scalar(db.get(), "SELECT jet_like('a', NULL)"), u"NULL"_s);
    EXPECT_EQ(scalar(db.get(), "SELECT jet_fold(NULL)"), u"NULL"_s);
    EXPECT_EQ(scalar(db.get(), "SELECT jet_ucase(NULL)"), u"NULL"_s);
}

TEST(SqlFunctions, FoldAndCaseFunctions)
{
    Db db = openMemory();
    EXPECT_EQ(jetFold(u"ЁЛКА Ёж Рюрик Olga"_s), u"елка еж рюрик olga"_s);
    EXPECT_EQ(scalar(db.get(), "SELECT jet_fold(?1)", {u"ЁЛКА Ёж Рюрик Olga"_s}), u"елка еж рюрик olga"_s);
    EXPECT_EQ(scalar(db.get(), "SELECT jet_ucase('ёжик Olga')"), u"ЁЖИК OLGA"_s);
    EXPECT_EQ(scalar(db.get(), "SELECT jet_lcase('ЁЖИК Olga')"), u"ёжик olga"_s);
}

// jet_fold takes a byte-level way for ASCII and basic Cyrillic; it must agree with the
// code-point way on every text, including the edges of the Cyrillic block, the letters just
// outside it and malformed UTF-8 that stops or changes in the middle of a letter.
TEST(SqlFunctions, FoldFastPathAgreesWithGeneralPath)
{
    QByteArray all; // every code point of U+0000..U+04FF
    for (char32_t c = 1; c < 0x500; ++c)
        all += QString::fromUcs4(&c, 1).toUtf8();
    const QByteArray cases[] = {
        QByteArray(),
        "Olga ZAZ az @[`{",
        u"ЁЛКА Ёж Рюрик Olga"_s.toUtf8(),
        u"ЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏ АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_s.toUtf8(),
        u"абвгдежзийклмнопрстуфхцчшщъыьэюя ѐёђѓєѕіїјљњћќѝўџ"_s.toUtf8(),
        u"ѠѡѢѣҐґӀӁ Рюрик"_s.toUtf8(),            // Cyrillic past U+045F, then the fast block again
        u"ÀÉÎßẞİı ΑΩσς Ωℵ ǅ Ⱥ 𐐀𐐨 Ёж"_s.toUtf8(), // other scripts, lengths that change on folding
        all,
        "\xD0",
        "\xD1",
        "A\xD0",
        "\xD0" "A",
        "\xD0\xD0\x90",
        "\xD1\xA0\xD1\x9F",
        "\xD0\xC0",
        "\x80\x81\xBF",
        "\xE0\xD0\x90",
        "\xF0\x90\x90",
        "\xFF\xFE Ё",
    };
    Db db = openMemory();
    auto sqlFold = [&](const QByteArray &bytes) {
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db.get(), "SELECT jet_fold(?1)", -1, &st, nullptr), SQLITE_OK);
        sqlite3_bind_text(st, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
        const QByteArray out(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
        sqlite3_finalize(st);
        return out;
    };
    auto check = [&](const QByteArray &bytes) {
        const QByteArray general = jetFoldUtf8(bytes, true);
        EXPECT_EQ(jetFoldUtf8(bytes), general) << bytes.toHex().toStdString();
        EXPECT_EQ(sqlFold(bytes), general) << bytes.toHex().toStdString();
        const QString text = QString::fromUtf8(bytes);
        if (text.toUtf8() == bytes) { // well-formed: the same as the fold of the QString
            EXPECT_EQ(jetFold(text).toUtf8(), general) << bytes.toHex().toStdString();
        }
    };
    for (const QByteArray &c : cases)
        check(c);

    // Random texts: mostly the bytes the fast path knows, with others thrown in.
    std::mt19937 random(20241221);
    const unsigned char pieces[] = {'A', 'z', ' ', '-', 0xD0, 0xD1, 0xD0, 0xD1, 0x80, 0x81, 0x8F, 0x90, 0x91,
                                    0x9F, 0xA0, 0xAF, 0xB0, 0xB5, 0xBF, 0xC3, 0xD2, 0xE2, 0xF0, 0xFF};
    for (int i = 0; i < 20000; ++i) {
        QByteArray bytes;
        const int length = int(random() % 12);
        for (int k = 0; k < length; ++k)
            bytes += char(pieces[random() % sizeof pieces]);
        check(bytes);
    }
    for (int i = 0; i < 5000; ++i) {
        QString text;
        const int length = int(random() % 10);
        for (int k = 0; k < length; ++k) {
            const unsigned kind = random() % 4;
            const char32_t c = kind == 0 ? char32_t(0x20 + random() % 0x60)
                             : kind == 1 ? char32_t(0x3F0 + random() % 0x90)
                             : kind == 2 ? char32_t(0x80 + random() % 0x2000)
                                         : char32_t(0x10000 + random() % 0x1000);
            text += QString::fromUcs4(&c, 1);
        }
        check(text.toUtf8());
    }
}

// Expected ascending order; neighbours joined by '=' compare equal.
const char16_t *const orderedTexts[] = {
    u"",
    u"1",
    u"Z",
    u"а",
    u"Анастасия",
    u"анна=АННА=Анна",
    u"Аннабель",
    u"аннамария",
    u"Анна'мария",
    u"Анна-Мария=АННА-МАРИЯ",
    u"Аннет",
    u"Владимир",
    u"Евдокия",
    u"елка",
    u"ёлка=ЁЛКА",
    u"ель",
    u"Ёсиф",
    u"Ефим",
    u"Игорь",
    u"рюрик=Рюрик=РЮРИК",
    u"Рюрикович",
    u"Ярополк",
};

TEST(SqlFunctions, CollationIsRussianOrderCaseInsensitive)
{
    std::vector<std::vector<QString>> groups;
    for (const char16_t *g : orderedTexts)
        groups.push_back([&] {
            std::vector<QString> v;
            for (const QString &s : QString::fromUtf16(g).split(u'='))
                v.push_back(s);
            return v;
        }());
    Db db = openMemory();
    for (size_t i = 0; i < groups.size(); ++i) {
        for (size_t j = 0; j < groups.size(); ++j) {
            for (const QString &a : groups[i]) {
                for (const QString &b : groups[j]) {
                    const int want = i < j ? -1 : i > j ? 1 : 0;
                    const int got = jetCompare(a, b);
                    EXPECT_EQ((got > 0) - (got < 0), want) << a.toStdString() << " vs " << b.toStdString();
                    const QString sqlCmp = scalar(db.get(), "SELECT (?1 = ?2 COLLATE JET) || (?1 < ?2 COLLATE JET)", {a, b});
                    EXPECT_EQ(sqlCmp, want == 0 ? u"10"_s : want < 0 ? u"01"_s : u"00"_s)
                        << a.toStdString() << " vs " << b.toStdString();
                }
            }
        }
    }
}

TEST(SqlFunctions, EqualityKeyIsTheCollationsEquality)
{
    const QStringList texts = {u"Фёдор"_s, u"ФЁДОР"_s, u"федор"_s, u"Федор"_s, u"Анна-Мария"_s, u"аннамария"_s,
                               u"АННА-МАРИЯ"_s, u"co-op"_s, u"coop"_s, u"Olga"_s, u"oLGA"_s, u""_s, u"5"_s, u" 5"_s};
    for (const QString &a : texts)
        for (const QString &b : texts)
            EXPECT_EQ(jetEqualityKey(a) == jetEqualityKey(b), jetCompare(a, b) == 0)
                << a.toStdString() << " / " << b.toStdString();
}

TEST(SqlFunctions, PrefixBoundsCoverExactlyTheFoldedPrefix)
{
    const QString texts[] = {u"Рюрик"_s, u"рюрикович"_s, u"РЮС"_s, u"Рюр"_s, u"Рю"_s, u"Ёлка"_s, u"елка"_s,
                             u"Ель"_s, u"ж"_s, u"Олег"_s, u"Ольга"_s, u""_s, u"олд"_s};
    const QString patterns[] = {u"рюр*"_s, u"Ё*"_s, u"е*"_s, u"ЕЛ*"_s, u"Оль*а"_s, u"*"_s, u"?юр*"_s, u"Рю"_s};
    Db db = openMemory();
    for (const QString &p : patterns) {
        const QString prefix = jetLikePrefix(p);
        EXPECT_EQ(scalar(db.get(), "SELECT jet_prefix_lo(?1)", {p}), prefix);
        for (const QString &t : texts) {
            const bool want = jetFold(t).startsWith(prefix);
            const QString got = scalar(
                db.get(), "SELECT jet_fold(?1) >= jet_prefix_lo(?2) AND jet_fold(?1) < jet_prefix_hi(?2)", {t, p});
            EXPECT_EQ(got, want ? u"1"_s : u"0"_s) << t.toStdString() << " / " << p.toStdString();
            if (jetLike(t, p)) { // a match always lies inside the bounds
                EXPECT_TRUE(want) << t.toStdString() << " / " << p.toStdString();
            }
            if (p.endsWith(u'*') && prefix.size() == p.size() - 1) { // a pure prefix: the bounds are the match
                EXPECT_EQ(jetLike(t, p), want) << t.toStdString() << " / " << p.toStdString();
            }
        }
    }
    EXPECT_EQ(jetLikePrefix(u"РЮр*ик"_s), u"рюр"_s);
    EXPECT_EQ(jetLikePrefix(u"Ёл?"_s), u"ел"_s);
    EXPECT_EQ(jetPrefixUpperBound(u"рюр"_s), u"рюс"_s);
    EXPECT_EQ(jetPrefixUpperBound(QString()), QString());
}

TEST(SqlFunctions, FoldCanBackAnExpressionIndex)
{
    Db db = openMemory();
    char *err = nullptr;
    ASSERT_EQ(sqlite3_exec(db.get(),
                           "CREATE TABLE t(s TEXT COLLATE JET); CREATE INDEX t_fold ON t(jet_fold(s));"
                           "INSERT INTO t VALUES ('Рюрик'), ('Ёлка'), (NULL);",
                           nullptr, nullptr, &err),
              SQLITE_OK)
        << err;
    EXPECT_EQ(scalar(db.get(), "SELECT count(*) FROM t WHERE jet_fold(s) >= 'ел' AND jet_fold(s) < 'ем'"), u"1"_s);
}

TEST(SqlFunctions, JetValueFunctions)
{
    Db db = openMemory();
    const struct
    {
        const char *sql;
        const char16_t *want;
    } cases[] = {
        {"SELECT jet_concat(NULL, 'a', 2, 1.5, 3.0)", u"a21.53"},
        {"SELECT jet_concat(NULL, NULL)", u"NULL"},
        {"SELECT jet_right('Рюрикович', 3)", u"вич"},
        {"SELECT jet_right('аб', 5)", u"аб"},
        {"SELECT jet_right('аб', 0)", u""},
        {"SELECT jet_year(36540.0) || '-' || jet_month(36540.0) || '-' || jet_day(36540.0)", u"2000-1-15"},
        {"SELECT jet_int(-1.5) || ' ' || jet_fix(-1.5)", u"-2.0 -1.0"},
        {"SELECT jet_cint(2.5) || ' ' || jet_cint(3.5)", u"2 4"},
        {"SELECT jet_cint(32767.4) || ' ' || jet_cint(-32768.5) || ' ' || jet_cint(-32768)", u"32767 -32768 -32768"},
        {"SELECT jet_clng(40000) || ' ' || jet_clng(2147483647.4) || ' ' || jet_clng(-2147483648.5)",
         u"40000 2147483647 -2147483648"},
        {"SELECT jet_cint(NULL) IS NULL AND jet_clng('x') IS NULL", u"1"},
        {"SELECT jet_val(' 12 3abc')", u"123"},
        {"SELECT jet_instr('Рюрикович', 'РИК')", u"3"},
        {"SELECT jet_cstr(2.0)", u"2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scalar(db.get(), c.sql), QString::fromUtf16(c.want)) << c.sql;
    sqlite3_exec(db.get(), "CREATE TABLE g(k INTEGER, v TEXT); INSERT INTO g VALUES (1,'a'),(1,NULL),(1,'c');",
                 nullptr, nullptr, nullptr);
    EXPECT_EQ(scalar(db.get(), "SELECT jet_first(v) || jet_last(coalesce(v, '-')) FROM g"), u"ac"_s);
    EXPECT_EQ(scalar(db.get(), "SELECT jet_last(v) IS NULL FROM g WHERE k = 2"), u"1"_s);
}

// Outside the type's range CInt and CLng stop the statement as Jet's overflow does, never
// wrapping or saturating.
TEST(SqlFunctions, ConversionsOutsideTheRangeOverflow)
{
    Db db = openMemory();
    for (const char *sql : {"SELECT jet_cint(40000)", "SELECT jet_cint(32767.5)", "SELECT jet_cint(-32769)",
                            "SELECT jet_cint(1e300)", "SELECT jet_cint(-1e300)", "SELECT jet_cint(9223372036854775807)",
                            "SELECT jet_clng(2147483648)", "SELECT jet_clng(-2147483648.6)", "SELECT jet_clng(1e300)",
                            "SELECT jet_clng(' 3e10 ')"}) {
        SCOPED_TRACE(sql);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.get(), sql, -1, &st, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(st), SQLITE_ERROR);
        EXPECT_STREQ(sqlite3_errmsg(db.get()), "Переполнение");
        sqlite3_finalize(st);
    }
}

} // namespace
