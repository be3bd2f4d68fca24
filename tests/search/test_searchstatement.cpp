// The search statement: built from the fixed fragments in their order, texts only as
// parameters, and run against a small family database.
#include "search/searchstatement.h"

#include "db/dataset/dataset.h"
#include "db/connection/lineodatabase.h"
#include "db/test_statements_fixture.h"
#include "support/oracle.h"
#include "support/statementtexts.h"
#include "searchrun.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

struct Case
{
    const char *name;
    std::function<void(SearchCriteria &)> fill;
    int hCal;
    QString criteria;        // the text after the base
    bool titles;             // ", Titles " in the FROM part
    SearchStatement::Parameters parameters;
    QList<qint64> found;     // Name_ID of the rows, in Name_ID order
};

const QString Single = u"Names01.First_In_Family = false and (Names01.father_id = 0 or Names01.father_id is null or "
                       "Names01.father_id > 1000000)"_s;

const std::vector<Case> &cases()
{
    static const std::vector<Case> c = {
        {"code", [](auto &s) { s.personCode = 9; }, 0, u"and (Names01.Name_id = 9) "_s, false, {}, {9}},
        {"surnamePrefix", [](auto &s) { s.surname = u"рюр"_s; }, 0, u"and (Names01.Surname LIKE :pSurname) "_s, false,
         {{u"pSurname"_s, u"рюр*"_s}}, {1, 3, 5, 9}},
        {"surnameWithQuotesAndWildcards", [](auto &s) { s.surname = u"\"Рюр' %_"_s; }, 0,
         u"and (Names01.Surname LIKE :pSurname) "_s, false, {{u"pSurname"_s, u"\"Рюр' %_*"_s}}, {}},
        {"asteriskStaysAWildcard", [](auto &s) { s.surname = u"*кин"_s; }, 0, u"and (Names01.Surname LIKE :pSurname) "_s,
         false, {{u"pSurname"_s, u"*кин*"_s}}, {10, 11}},
        {"namesInOrder",
         [](auto &s) {
             s.nickname = u"С"_s;
             s.name1 = u"О"_s;
             s.origin = u"П"_s;
             s.name2 = u""_s;
         },
         0, u"and (Names01.Name1 LIKE :pName1) and (Names01.Nickname LIKE :pNickname) and (Names01.Origin LIKE :pOrigin) "_s,
         false, {{u"pName1"_s, u"О*"_s}, {u"pNickname"_s, u"С*"_s}, {u"pOrigin"_s, u"П*"_s}}, {8}},
        {"dynastySexChildless",
         [](auto &s) {
             s.dynasty = 1;
             s.sex = 1;
             s.noChildren = 1;
         },
         0, u"and (Names01.Dinasty = 1) and (Names01.Sex = 1) and (Names01.NoChildren = true) "_s, false, {}, {7}},
        {"notChildless", [](auto &s) { s.noChildren = 2; s.sex = 2; }, 0,
         u"and (Names01.Sex = 2) and (Names01.NoChildren = false) "_s, false, {}, {2, 4, 6, 8, 12}},
        {"founder", [](auto &s) { s.founder = true; }, 0, u"and (Names01.First_In_Family = true) "_s, false, {}, {1, 13}},
        {"exceptFounder", [](auto &s) { s.founder = true; s.except = true; s.dynasty = 2; }, 0,
         u"and (Names01.Dinasty = 2) and not(Names01.First_In_Family = true) "_s, false, {}, {11, 14}},
        {"single", [](auto &s) { s.single = true; s.dynasty = 0; s.sex = 1; }, 0,
         u"and (Names01.Sex = 1) and ("_s + Single + u") "_s, false, {}, {10, 14}},
        {"exceptSingle", [](auto &s) { s.single = true; s.except = true; s.sex = 1; }, 0,
         u"and (Names01.Sex = 1) and (not("_s + Single + u")) "_s, false, {}, {1, 3, 5, 7, 9, 11, 13}},
        {"noteAndPhoto", [](auto &s) { s.note = true; s.photo = true; }, 0,
         u"and (Names01.Pr_Addinfo >0) and (Names01.Pr_Foto >0) "_s, false, {}, {1}},
        {"exceptNoteAndPhoto", [](auto &s) { s.note = true; s.photo = true; s.except = true; s.sex = 2; }, 0,
         u"and (Names01.Sex = 2) and ((Names01.Pr_Addinfo is null) OR (Names01.Pr_Addinfo <1)) and "
         "((Names01.Pr_Foto is null) OR (Names01.Pr_Foto <1)) "_s,
         false, {}, {2, 4, 6, 12}},
        {"yearsJulian",
         [](auto &s) {
             s.birthYear = {SearchCriteria::Greater, 880};
             s.deathYear = {SearchCriteria::Less, 950};
         },
         0, u"and (Names01.Birth_year > 880)and (Names01.Death_year < 950) "_s, false, {}, {5, 7}},
        {"yearsGregorian", [](auto &s) { s.birthYear = {SearchCriteria::Equal, 1868}; }, 1,
         u"and (Names01.Gr_Birth_year = 1868)"_s, false, {}, {14}},
        {"dates",
         [](auto &s) {
             s.birthDate = {SearchCriteria::Greater, QDate(1600, 1, 1)};
             s.deathDate = {SearchCriteria::Less, QDate(1900, 1, 1)};
         },
         0, u"and (Names01.Birth_date > :Start_Date)and (Names01.Death_date < :End_Date)"_s, false,
         {{u"Start_Date"_s, QDate(1600, 1, 1)}, {u"End_Date"_s, QDate(1900, 1, 1)}}, {13}},
        {"gregorianDate", [](auto &s) { s.deathDate = {SearchCriteria::Equal, QDate(1918, 7, 17)}; }, 1,
         u"and (Names01.Gr_Death_date = :End_Date)"_s, false, {{u"End_Date"_s, QDate(1918, 7, 17)}}, {14}},
        {"titleKindAlone", [](auto &s) { s.title = 1; }, 0, u"and (Names01.Name_id = Titles.Name_id and Titles.Title_id = 1) "_s,
         true, {}, {1, 3}},
        {"titleTextAlone", [](auto &s) { s.titleText = u"киев"_s; }, 0,
         u"and (Names01.Name_id = Titles.Name_id and Titles.Title_add LIKE :pTitle) "_s, true,
         {{u"pTitle"_s, u"*киев*"_s}}, {3, 9}},
        {"titleBoth", [](auto &s) { s.title = 2; s.titleText = u"Новгород"_s; }, 0,
         u"and (Names01.Name_id = Titles.Name_id and Titles.Title_id = 2 and Titles.Title_add LIKE :pTitle) "_s, true,
         {{u"pTitle"_s, u"*Новгород*"_s}}, {9}},
        {"personWithTwoMatchingTitlesTwice", [](auto &s) { s.titleText = u"ский"_s; s.personCode = 3; }, 0,
         u"and (Names01.Name_id = 3) and (Names01.Name_id = Titles.Name_id and Titles.Title_add LIKE :pTitle) "_s, true,
         {{u"pTitle"_s, u"*ский*"_s}}, {3, 3}},
        {"deathReasonLast", [](auto &s) { s.deathReason = u"убит"_s; s.title = 2; }, 0,
         u"and (Names01.Name_id = Titles.Name_id and Titles.Title_id = 2) and (Names01.Death_reason LIKE :pDeathReason) "_s,
         true, {{u"pDeathReason"_s, u"убит*"_s}}, {3, 9}},
    };
    return c;
}

class SearchStatementTest : public ::testing::TestWithParam<Case>
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        qputenv("LINEO_CACHE_DIR", s_dir->filePath(u"cache"_s).toUtf8());
        ASSERT_EQ(writeFamilyFixture(s_dir->filePath(u"Lineo.mdb"_s)), QString());
    }
    static void TearDownTestSuite() { delete s_dir; }

    static QList<qint64> run(const SearchStatement &s) { return runSearch(s_dir->filePath(u"Lineo.mdb"_s), s); }

    static inline QTemporaryDir *s_dir = nullptr;
};

TEST_P(SearchStatementTest, buildsTheFragmentsAndFindsThePersons)
{
    const Case &c = GetParam();
    SearchCriteria criteria;
    c.fill(criteria);
    const SearchStatement s = SearchStatement::build(criteria, c.hCal);
    EXPECT_TRUE(s.hasCriteria());
    EXPECT_EQ(s.text().toStdString(), search(c.criteria, c.titles).toStdString());
    EXPECT_EQ(s.parameters(), c.parameters);
    EXPECT_EQ(run(s), c.found);
}

INSTANTIATE_TEST_SUITE_P(Criteria, SearchStatementTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST_F(SearchStatementTest, noCriterionAsksForEveryone)
{
    SearchCriteria onlyExcept;
    onlyExcept.except = true;
    onlyExcept.surname.clear();
    EXPECT_FALSE(SearchStatement::build(onlyExcept, 0).hasCriteria());
    EXPECT_FALSE(SearchStatement::build(SearchCriteria{}, 1).hasCriteria());

    const SearchStatement all = SearchStatement::allPersons();
    EXPECT_EQ(all.text(), SearchColumns + u"FROM Names01, Dynasty WHERE (Names01.dinasty = Dynasty.class_id) "_s);
    // Every person whose dynasty has a row: all but the one of dynasty 99.
    EXPECT_EQ(run(all).size(), 14);
}

TEST(SearchStatementColumns, followTheCalendarStyle)
{
    EXPECT_EQ(SearchStatement::dateColumns(0), (QStringList{u"Birth_year"_s, u"Death_year"_s, u"Birth_date"_s, u"Death_date"_s}));
    EXPECT_EQ(SearchStatement::dateColumns(2),
              (QStringList{u"Gr_Birth_year"_s, u"Gr_Death_year"_s, u"Gr_Birth_date"_s, u"Gr_Death_date"_s}));
}

} // namespace

namespace {

// lineo-cli search: the same builder, criteria as options.
TEST_F(SearchStatementTest, commandLineBuildsTheSameStatement)
{
    const QString db = s_dir->filePath(u"Lineo.mdb"_s);
    auto cli = [&](const QStringList &args, QString *out, QString *err = nullptr) {
        QByteArray o, e;
        const int rc = runProgram(cliPath(), QStringList{u"search"_s, u"--db"_s, db} + args, &o, &e);
        *out = QString::fromUtf8(o);
        if (err)
            *err = QString::fromUtf8(e);
        return rc;
    };
    QString out, err;
    ASSERT_EQ(cli({u"--title"_s, u"2"_s, u"--death-reason"_s, u"убит"_s, u"--sql"_s}, &out), 0);
    SearchCriteria c;
    c.title = 2;
    c.deathReason = u"убит"_s;
    EXPECT_EQ(out, SearchStatement::build(c, 0).text() + u"\n:pDeathReason\tубит*\n"_s);

    ASSERT_EQ(cli({u"--surname"_s, u"рюр"_s, u"--birth-year"_s, u">:880"_s, u"--hcal"_s, u"1"_s}, &out, &err), 0) << err.toStdString();
    QStringList ids;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts).mid(1))
        ids << line.section(u'\t', 0, 0);
    EXPECT_EQ(ids, (QStringList{u"5"_s, u"9"_s}));
    EXPECT_EQ(err, u"Найдено 2 персон\n"_s);

    EXPECT_EQ(cli({}, &out, &err), 1) << "no criterion without --all";
    EXPECT_TRUE(err.contains(u"--all"_s));
    ASSERT_EQ(cli({u"--all"_s}, &out, &err), 0);
    EXPECT_EQ(err, u"Найдено 14 персон\n"_s);
    for (const QStringList &bad : {QStringList{u"--birth-year"_s, u"1900"_s}, QStringList{u"--sex"_s, u"3"_s},
                                   QStringList{u"--founder"_s, u"--single"_s}, QStringList{u"--death-date"_s, u"=:31.02.1900"_s},
                                   QStringList{u"--unknown"_s}})
        EXPECT_EQ(cli(bad, &out, &err), 1) << bad.join(u' ').toStdString();
}

} // namespace
