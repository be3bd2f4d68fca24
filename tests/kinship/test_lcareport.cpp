// The printed common-ancestor result: the person lines, the ancestors, the two paths with their
// row numbers, and the siblings' report whose paths are empty.
#include "lcasearchfixture.h"
#include "support/fixturedatabase.h"
#include "support/guiapplication.h"

#include "kinship/commonancestorsearch.h"
#include "kinship/lcareport.h"
#include "report/reportexport.h"

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

LcaPersonEntry entry(qint32 code, const QString &name1, const QString &name2, const QString &surname, const QString &nick,
                     std::optional<int> birth, std::optional<int> death)
{
    LcaPersonEntry e;
    e.code = code;
    e.name1 = name1;
    e.name2 = name2;
    e.surname = surname;
    e.nickName = nick;
    e.birthYear = birth;
    e.deathYear = death;
    e.dynasty = u"Рюриковичи"_s;
    return e;
}

TEST(LcaReport, PersonLines)
{
    const struct
    {
        LcaPersonEntry person;
        const char16_t *line;
    } cases[] = {
        {entry(1, u"Рюрик"_s, {}, u"Рюрикович"_s, u"Варяг"_s, 830, 879), u"Рюрик  Рюрикович (Варяг)(830-879)"},
        {entry(4, u"Олег"_s, u"Рюрикович"_s, u"Рюрикович"_s, {}, 880, 0), u"Олег Рюрикович Рюрикович(880-?)"},
        {entry(2, u"Ефанда"_s, {}, u"Урманская"_s, {}, 0, std::nullopt), u"Ефанда  Урманская(?-?)"},
        {entry(5, u"А"_s, u"Б"_s, u"В"_s, {}, 123456, -12345), u"А Б В(1234--123)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LcaReport::personLine(c.person), QString::fromUtf16(c.line));
}

class LcaReportTest : public FixtureDatabaseTest<LcaReportTest>
{
public:
    static void build(LineoFileBuilder &file) { writeLcaHouse(file); }
};

// Igor and Oleg are brothers: both parents are the ancestors, both paths print only their
// headings and titles.
TEST_F(LcaReportTest, SiblingsPrintEmptyPaths)
{
    CommonAncestorSearch search(&m_db);
    const LcaResult result = search.run(3, 4);
    ASSERT_EQ(result.outcome, LcaOutcome::Found);
    const report::PreparedReport r = LcaReport::prepare(*search.lookup(3), *search.lookup(4), result, u"Родные братья"_s);
    ASSERT_EQ(r.pageCount(), 1);
    const QString text = report::toText(r);
    const QString names = u"Имя,Отчество,Фамилия,(Прозвище),(Годы жизни)"_s;
    const QString expected =
        u"Персона 1\n"
        "Код\tДинастия\t"_s + names + u"\n"
        "3\tРюриковичи\tИгорь Рюрикович Рюрикович (Старый)(877-945)\n"
        "Персона 2\n"
        "Код\tДинастия\t"_s + names + u"\n"
        "4\tРюриковичи\tОлег Рюрикович Рюрикович(880-?)\n"
        "Родные братья\n"
        "Общие предки заданных персон\n\n"
        "Код\tИмя\tОтчество\tФамилия\tПрозвище\tДинастия\tг. р.\tг.см.\n\n"
        "1\tРюрик\tРюрикович\tВаряг\tРюриковичи\t830\t879\n\n"
        "2\tЕфанда\tУрманская\t900\n\n"
        "Дерево потомков от общих предков до Персоны1\tДерево потомков от общих предков до Персоны2\n"
        "Колено\tКод\tПерсона\tКолено\tКод\tПерсона\n\n"
        "Страница 1 из 1\n"_s;
    EXPECT_EQ(text.toStdString(), expected.toStdString());
}

// Second cousins: each path numbers its rows from 1, beside the other; a year 0 of an
// ancestor prints 0, in the person line "?".
TEST_F(LcaReportTest, PathsWithLineNumbersAndYears)
{
    CommonAncestorSearch search(&m_db);
    LcaResult result = search.run(9, 10);
    ASSERT_EQ(result.outcome, LcaOutcome::Found);
    ASSERT_GE(result.pathTbl1.size(), 2u);
    ASSERT_EQ(result.pathTbl2.size(), result.pathTbl1.size());
    result.resultTable.front().birthYear = 0;
    LcaPersonEntry p1 = *search.lookup(9);
    p1.birthYear = 0;
    const QString text = report::toText(LcaReport::prepare(p1, *search.lookup(10), result));
    EXPECT_TRUE(text.contains(u"9\tРюриковичи\tВладимир Святославич Рюрикович (Красное Солнышко)(?-1015)\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"1\tРюрик\tРюрикович\tВаряг\tРюриковичи\t0\t879\n"_s)) << text.toStdString();
    // Each path's rows (a row that wraps moves down the rows of its own path only).
    for (const auto *path : {&result.pathTbl1, &result.pathTbl2}) {
        for (int i = 0; i < int(path->size()); ++i) {
            const QString row = u"%1\t%2\t%3"_s.arg(i + 1).arg((*path)[size_t(i)].nameId).arg((*path)[size_t(i)].nameFull);
            EXPECT_TRUE(text.contains(row)) << row.toStdString() << text.toStdString();
        }
    }
    EXPECT_FALSE(text.contains(u"Степень"_s));
}

} // namespace
