// The family list of a small written house against a document written out by hand.
#include "familylisthouse.h"
#include "support/fixturedatabase.h"

#include "db/jetwriter/lineofilebuilder.h"
#include "familylist/familylistbuilder.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

class FamilyListTest : public test::FixtureDatabaseTest<FamilyListTest>
{
public:
    static void build(LineoFileBuilder &file) { test::writeHouse(file); }

protected:
    QString build(const FamilyListRequest &request, std::vector<int> *progress = nullptr)
    {
        FamilyListBuilder builder(&m_db);
        if (progress)
            builder.setProgress([progress](int percent) { progress->push_back(percent); });
        const std::optional<QString> html = builder.build(request);
        EXPECT_TRUE(html.has_value());
        return html.value_or(QString());
    }
};

TEST_F(FamilyListTest, HouseOfThreeGenerationsMatchesTheHandWrittenDocument)
{
    EXPECT_EQ(build(ivan(3)).toStdString(),
              doc(Head + IvanGeneration + SecondGeneration + ThirdGeneration + End).toStdString());
}

TEST_F(FamilyListTest, GenerationsCountBoundsTheListAndALineWithoutSonsEndsIt)
{
    const struct
    {
        int generations;
        QStringList body;
        std::vector<int> progress;
    } cases[] = {
        {1, IvanGeneration, {}},
        {0, IvanGeneration, {}},
        {2, IvanGeneration + SecondGeneration, {100}},
        {3, IvanGeneration + SecondGeneration + ThirdGeneration, {67, 100}},
        {4, IvanGeneration + SecondGeneration + ThirdGeneration + FourthGeneration, {50, 75, 100}},
        // Peter has no sons: no fifth heading, and the bar stops at IV.
        {10, IvanGeneration + SecondGeneration + ThirdGeneration + FourthGeneration, {20, 30, 40}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.generations);
        std::vector<int> progress;
        EXPECT_EQ(build(ivan(c.generations), &progress).toStdString(), doc(Head + c.body + End).toStdString());
        EXPECT_EQ(progress, c.progress);
    }
}

TEST_F(FamilyListTest, ChosenWomanHasHerChildrenThroughTheMother)
{
    const QString html = build({20, 2, u"Захарьины"_s, u"Анастасия"_s});
    const QStringList expected = Head + QStringList{
        u"<b>Поколение I  </b>    (Династия:  Захарьины)<p>"_s,
        u"<b> 1. <a href=20>Анастасия  (Родился до 1532 - 1560)</a></b><br>"_s,
        u"<LI>Отец: Неизвестно<br>"_s,
        u"<LI>Мать: Неизвестно<br>"_s,
        u"<LI> Муж: <a href=1>Иван Васильевич Рюрикович (Грозный)  (1530 - 1584)</a><br>"_s,
        u"<LI> Дочь: <a href=3>Анна Ивановна Рюрикович  (1549 - ?)</a><br>"_s,
        u"<LI> Сын : <a href=2>Дмитрий Иванович Рюрикович  (1552 - 1553)</a><br>"_s,
        u"<LI> Сын : <a href=4>Фёдор Иванович Рюрикович (Блаженный)  (1557 - 1598)</a><br>"_s,
        u"<LI> Сын : <a href=5>Иван Иванович Рюрикович  (1554 - 1581)</a><br>"_s,
    } + SecondGeneration + End;
    EXPECT_EQ(html.toStdString(), doc(expected).toStdString());
}

TEST_F(FamilyListTest, GenerationOfFoundersOnlyKeepsItsHeadingAndEndsTheList)
{
    const QStringList expected = Head + QStringList{
        u"<b>Поколение I  </b>    (Династия:  )<p>"_s,
        u"<b> 1. <a href=40>Олег    (? - ?)</a></b><br>"_s,
        u"<LI>Отец: Неизвестно<br>"_s,
        u"<LI>Мать: Неизвестно<br>"_s,
        u"<LI> Сын : <a href=41>Игорь    (? - ?)</a><br>"_s,
        u"<p><b>Поколение II</b><p>"_s,
    } + End;
    EXPECT_EQ(build({40, 5, {}, u"Олег  "_s}).toStdString(), doc(expected).toStdString());
}

TEST_F(FamilyListTest, UnknownPersonGivesNoDocument)
{
    EXPECT_FALSE(FamilyListBuilder(&m_db).build({12345, 3, {}, {}}).has_value());
}

TEST(FamilyListRoman, Numerals)
{
    const std::pair<unsigned, const char *> cases[] = {
        {0, ""},    {1, "I"},     {4, "IV"},      {9, "IX"},     {14, "XIV"},
        {40, "XL"}, {90, "XC"},   {255, "CCLV"},  {400, "CD"},   {1994, "MCMXCIV"},
        {3999, "MMMCMXCIX"},      {4000, "MMMM"},
    };
    for (const auto &[n, text] : cases)
        EXPECT_EQ(FamilyListBuilder::roman(n).toStdString(), text) << n;
}

} // namespace
