// The common-ancestor search over a small written house: the person lookup, the filled
// result rows and path texts, the warnings and the elapsed-time text.
#include "kinship/commonancestorsearch.h"

#include "db/sql/jetsql.h"

#include "lcasearchfixture.h"
#include "support/fixturedatabase.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

class CommonAncestorSearchTest : public FixtureDatabaseTest<CommonAncestorSearchTest>
{
public:
    static void build(LineoFileBuilder &file) { writeLcaHouse(file); }
};

std::string s(const QString &text) { return text.toStdString(); }

TEST_F(CommonAncestorSearchTest, LookupFillsTheEntryFieldsAndThePersonText)
{
    CommonAncestorSearch search(&m_db);
    const std::optional<LcaPersonEntry> rurik = search.lookup(1);
    ASSERT_TRUE(rurik);
    EXPECT_EQ(rurik->code, 1);
    EXPECT_EQ(s(rurik->name1), "Рюрик");
    EXPECT_EQ(s(rurik->name2), "");
    EXPECT_EQ(s(rurik->surname), "Рюрикович");
    EXPECT_EQ(s(rurik->nickName), "Варяг");
    EXPECT_EQ(s(rurik->dynasty), "Рюриковичи");
    EXPECT_EQ(rurik->birthYear, 830);
    EXPECT_EQ(rurik->deathYear, 879);
    EXPECT_EQ(s(rurik->text), "Рюрик  Рюрикович (Варяг) (830 - 879)");

    // Dinasty 5 has no row in Dynasty; the birth year is missing; no nickname.
    const std::optional<LcaPersonEntry> efanda = search.lookup(2);
    ASSERT_TRUE(efanda);
    EXPECT_EQ(s(efanda->dynasty), "");
    EXPECT_EQ(efanda->birthYear, std::nullopt);
    EXPECT_EQ(efanda->deathYear, 900);
    EXPECT_EQ(s(efanda->text), "Ефанда  Урманская (? - 900)");

    const std::optional<LcaPersonEntry> olga = search.lookup(11);
    ASSERT_TRUE(olga);
    EXPECT_EQ(s(olga->dynasty), "");
    EXPECT_EQ(s(olga->text), "Ольга   (Святая) (? - 969)");

    for (const qint32 missing : {0, -3, 5, 99, 201})
        EXPECT_FALSE(search.lookup(missing)) << missing;
    EXPECT_EQ(s(CommonAncestorSearch::notFoundMessage()),
              "   Персона с таким номером отсутствует в данной версии базы\r                     Введите другой номер !");
}

TEST_F(CommonAncestorSearchTest, SecondCousinsGetBothGreatGrandparentsAndTheirLinesOfDescent)
{
    CommonAncestorSearch search(&m_db);
    const LcaResult r = search.run(9, 10);
    ASSERT_EQ(r.outcome, LcaOutcome::Found);
    EXPECT_EQ(s(r.warning), "");
    EXPECT_EQ(r.statistics, (LcaStatistics{3, 3, 8, 6}));

    ASSERT_EQ(r.resultTable.size(), 2u);
    const LcaAncestorRow &rurik = r.resultTable[0];
    EXPECT_EQ(rurik.nameId, 1);
    EXPECT_EQ(rurik.name1, u"Рюрик"_s);
    EXPECT_EQ(rurik.name2, QString());
    EXPECT_EQ(rurik.surname, u"Рюрикович"_s);
    EXPECT_EQ(rurik.nickName, u"Варяг"_s);
    EXPECT_EQ(rurik.dinasty, 1);
    EXPECT_EQ(rurik.birthYear, 830);
    EXPECT_EQ(rurik.deathYear, 879);
    EXPECT_EQ(rurik.dynasty, u"Рюриковичи"_s);
    const LcaAncestorRow &efanda = r.resultTable[1];
    EXPECT_EQ(efanda.nameId, 2);
    EXPECT_EQ(efanda.name1, u"Ефанда"_s);
    EXPECT_EQ(efanda.nickName, QString());
    EXPECT_EQ(efanda.dinasty, 5);
    EXPECT_EQ(efanda.birthYear, std::nullopt);
    EXPECT_EQ(efanda.deathYear, 900);
    EXPECT_EQ(efanda.dynasty, std::nullopt);

    ASSERT_EQ(r.pathTbl1.size(), 2u);
    EXPECT_EQ(r.pathTbl1[0].nameId, 3);
    EXPECT_EQ(s(r.pathTbl1[0].nameFull), "Игорь Рюрикович Рюрикович (Старый) (877 - 945)");
    EXPECT_EQ(r.pathTbl1[1].nameId, 7);
    EXPECT_EQ(s(r.pathTbl1[1].nameFull), "Святослав Игоревич Рюрикович (942 - 972)");
    ASSERT_EQ(r.pathTbl2.size(), 2u);
    EXPECT_EQ(r.pathTbl2[0].nameId, 4);
    EXPECT_EQ(s(r.pathTbl2[0].nameFull), "Олег Рюрикович Рюрикович (880 - ?)");
    EXPECT_EQ(r.pathTbl2[1].nameId, 8);
    EXPECT_EQ(s(r.pathTbl2[1].nameFull), "Глеб Олегович Рюрикович (? - ?)");

    EXPECT_EQ(s(r.elapsedText), s(CommonAncestorSearch::elapsedText(r.elapsedMs)));
}

TEST_F(CommonAncestorSearchTest, ACommonParentMissingFromNames01KeepsOnlyItsCode)
{
    CommonAncestorSearch search(&m_db);
    const LcaResult r = search.run(12, 13);
    ASSERT_EQ(r.outcome, LcaOutcome::Found);
    EXPECT_EQ(r.statistics, (LcaStatistics{1, 1, 1, 1}));
    ASSERT_EQ(r.resultTable.size(), 1u);
    const LcaAncestorRow &row = r.resultTable[0];
    EXPECT_EQ(row.nameId, 99);
    EXPECT_FALSE(row.name1 || row.name2 || row.surname || row.nickName || row.dinasty || row.birthYear
                 || row.deathYear || row.dynasty);
    EXPECT_TRUE(r.pathTbl1.empty());
    EXPECT_TRUE(r.pathTbl2.empty());
}

// A walk on the parent links never records a path row outside Names01 (a path row is a person
// whose parents were read), so the filling is given such a trace directly.
TEST_F(CommonAncestorSearchTest, APathRowMissingFromNames01KeepsItsCodeAndAnEmptyText)
{
    CommonAncestorSearch search(&m_db);
    LcaTrace trace;
    trace.outcome = LcaOutcome::Found;
    trace.ancestors = {1};
    trace.path1 = {3, 77, 7};
    const LcaResult r = search.describe(trace);
    ASSERT_EQ(r.pathTbl1.size(), 3u);
    EXPECT_EQ(r.pathTbl1[1].nameId, 77);
    EXPECT_EQ(s(r.pathTbl1[1].nameFull), "");
    EXPECT_EQ(s(r.pathTbl1[2].nameFull), "Святослав Игоревич Рюрикович (942 - 972)");
    EXPECT_TRUE(r.pathTbl2.empty());
}

TEST_F(CommonAncestorSearchTest, APersonWithoutParentsGivesTheNoneWarning)
{
    CommonAncestorSearch search(&m_db);
    const LcaResult r = search.run(9, 200);
    EXPECT_EQ(r.outcome, LcaOutcome::None);
    EXPECT_EQ(s(r.warning), "Данные об общих предках заданных персон ОТСУТСТВУЮТ !");
    EXPECT_EQ(r.statistics, (LcaStatistics{3, 1, 10, 1}));
    EXPECT_TRUE(r.resultTable.empty());
    EXPECT_TRUE(r.pathTbl1.empty() && r.pathTbl2.empty());
}

TEST_F(CommonAncestorSearchTest, AStopFromTheProgressEndsTheRunAndIsCleared)
{
    CommonAncestorSearch search(&m_db);
    int calls = 0;
    search.setProgress([&](const QString &elapsed, const LcaStatistics &) {
        ++calls;
        EXPECT_TRUE(elapsed.startsWith(u"Всего: "_s)) << s(elapsed);
        search.requestStop();
    });
    const LcaResult stopped = search.run(9, 200);
    EXPECT_EQ(stopped.outcome, LcaOutcome::Stopped);
    EXPECT_EQ(s(stopped.warning), "Поиск общих предков был остановлен ! ");
    EXPECT_GE(calls, 1);
    EXPECT_TRUE(stopped.resultTable.empty());

    // The request does not outlive its run; a stop asked for before a run ends that run.
    search.setProgress({});
    EXPECT_EQ(search.run(9, 10).outcome, LcaOutcome::Found);
    search.requestStop();
    EXPECT_EQ(search.run(9, 200).outcome, LcaOutcome::Stopped);
    EXPECT_EQ(search.run(9, 200).outcome, LcaOutcome::None);
}

TEST_F(CommonAncestorSearchTest, ReopenedDatabaseIsReadAgain)
{
    CommonAncestorSearch search(&m_db);
    EXPECT_EQ(search.run(9, 10).outcome, LcaOutcome::Found);
    ASSERT_TRUE(m_db.open());
    const LcaResult r = search.run(9, 10);
    EXPECT_EQ(r.outcome, LcaOutcome::Found);
    ASSERT_EQ(r.pathTbl2.size(), 2u);
    EXPECT_EQ(s(r.pathTbl2[1].nameFull), "Глеб Олегович Рюрикович (? - ?)");
    EXPECT_TRUE(search.lookup(1));
    m_db.close();
    EXPECT_THROW(search.run(9, 10), SqlError);
}

// Hundredths rounded half up on the exact millisecond value.
TEST(CommonAncestorSearchText, ElapsedTextHasTwoDecimalsAndAPointInAnyLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct
    {
        qint64 ms;
        const char *text;
    } cases[] = {
        {0, "Всего: 0.00  cек."},       {4, "Всего: 0.00  cек."},         {5, "Всего: 0.01  cек."},
        {3250, "Всего: 3.25  cек."},    {61005, "Всего: 61.01  cек."},    {61004, "Всего: 61.00  cек."},
        {1000, "Всего: 1.00  cек."},    {99995, "Всего: 100.00  cек."},   {1234567, "Всего: 1234.57  cек."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(CommonAncestorSearch::elapsedText(c.ms)), c.text) << c.ms;
    QLocale::setDefault(saved);
    // The c of "cек." is Latin, the rest Cyrillic.
    const QString t = CommonAncestorSearch::elapsedText(0);
    EXPECT_EQ(t.right(4).at(0), QChar(u'c'));
    EXPECT_EQ(t.right(3), u"\u0435\u043a."_s);
}

TEST(CommonAncestorSearchText, PathTextIsCutAt250Characters)
{
    const QString caption = QString(240, u'Я') + u" Иванович"_s;
    const QString dates = u" (1500 - 1550)"_s;
    const QString whole = caption + dates;
    ASSERT_GT(whole.size(), 250);
    EXPECT_EQ(CommonAncestorSearch::pathText(caption, dates), whole.left(250));
    EXPECT_EQ(CommonAncestorSearch::pathText(u"Иван  "_s, dates), u"Иван   (1500 - 1550)"_s);
    const QString exact(250, u'ж');
    EXPECT_EQ(CommonAncestorSearch::pathText(exact.left(240), exact.left(10)), exact);
}

TEST(CommonAncestorSearchText, Messages)
{
    EXPECT_EQ(s(CommonAncestorSearch::missingPersonMessage(1)), "Задайте 1-ю персону!");
    EXPECT_EQ(s(CommonAncestorSearch::missingPersonMessage(2)), "Задайте 2-ю персону!");
    EXPECT_EQ(s(CommonAncestorSearch::stoppedWarning()), "Поиск общих предков был остановлен ! ");
    EXPECT_EQ(s(CommonAncestorSearch::noneWarning()), "Данные об общих предках заданных персон ОТСУТСТВУЮТ !");
}

} // namespace
