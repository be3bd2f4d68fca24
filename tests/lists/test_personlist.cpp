// The person lists and reference tables over a written database: statements, captions, order,
// the founders, the "Поиск" of the reigns window.
#include "listsfixture.h"
#include "support/fixturedatabase.h"

#include "lists/personlist.h"
#include "lists/referencetables.h"
#include "db/dataset/dataset.h"
#include "db/sql/jettext.h"

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

class PersonListTest : public FixtureDatabaseTest<PersonListTest>
{
public:
    static void build(LineoFileBuilder &file) { writeListsDatabase(file); }

protected:
    static QStringList column(const Dataset &ds, const QString &field)
    {
        QStringList values;
        const int f = ds.fieldIndex(field);
        for (int r = 0; r < ds.recordCount(); ++r)
            values << ds.textAt(r, f);
        return values;
    }
};

TEST(PersonList, StatementsCaptionsAndTitles)
{
    EXPECT_EQ(PersonList::statement(1, 42).toStdString(),
              "SELECT Names01.Name_ID, Names01.Father_ID, Names01.Name1,  Names01.Name2, Names01.Surname, "
              "Names01.NickName, Events.Place_ID, Events.Start_Year,Events.End_Year, Events.Start_Date, "
              "Events.End_Date FROM Events  INNER JOIN Names01 ON (Events.Name_ID_1=Names01.Name_ID) WHERE "
              "(Events.Event_Type = 3) AND (Events.Place_ID = 42)");
    EXPECT_EQ(PersonList::statement(2, -7).toStdString(),
              "SELECT Name_ID, Name1,  Name2, Surname, NickName, Dinasty, Birth_Year,Death_Year, Birth_Date, "
              "Death_Date, First_in_family FROM Names01 WHERE Dinasty = -7");
    EXPECT_EQ(PersonList::statement(3, 1000000).toStdString(),
              "SELECT Name_ID, Name1,  Name2, Surname, NickName, Dinasty, Birth_Year,Death_Year, Birth_Date, "
              "Death_Date FROM Names01 WHERE Death_ID = 1000000");

    const struct
    {
        QString name;
        int mode;
        QString caption;
    } captions[] = {
        {u"  Польша "_s, 1, u"Правители - Польша"_s},
        {u"Рюриковичи "_s, 2, u"Род/Динасия/Дом - Рюриковичи"_s},
        {u"\tУбит в бою"_s, 3, u"Причины смерти: Убит в бою"_s},
    };
    for (const auto &c : captions)
        EXPECT_EQ(PersonList::caption(c.name, c.mode), c.caption) << c.mode;

    const auto titles = [](int mode) {
        QStringList t;
        for (const PersonList::Column &c : PersonList::columns(mode))
            t << c.field + u'=' + c.title;
        return t.join(u", "_s);
    };
    EXPECT_EQ(titles(1), u"Name1=Имя, Name2=Отчество, Surname=Фамилия, NickName=Прозвище, Start_Year=Год|Начала, "
                         "End_Year=Год|Конца, Start_Date=Дата|Начала, End_Date=Дата|Конца"_s);
    for (int mode : {2, 3})
        EXPECT_EQ(titles(mode), u"Name1=Имя, Name2=Отчество, Surname=Фамилия, NickName=Прозвище, Birth_Year=Год|Рожд., "
                                "Death_Year=Год|Смерти, Birth_Date=Дата|Рожд., Death_Date=Дата|Смерти"_s);
    EXPECT_EQ(PersonList::countLabel(0), u"Всего персон :  0"_s);
    EXPECT_EQ(PersonList::sortText(u"Surname"_s, false), u"[Surname] DESC"_s);
}

TEST_F(PersonListTest, ListsStartByFirstNameAndOnlyDynastyFoundersAreBold)
{
    const struct
    {
        int mode;
        qint64 code;
        QStringList names;
        QList<bool> bold;
    } cases[] = {
        {1, 1, {u"Иван"_s, u"Рюрик"_s, u"Ярослав"_s}, {false, false, false}},   // the other event is no reign
        {1, 2, {}, {}},
        {1, 3, {u"Фёдор"_s}, {false}},
        {2, 1, {u"Иван"_s, u"Рюрик"_s, u"Фёдор"_s, u"Ярослав"_s}, {false, true, false, false}},
        {2, 2, {u"Михаил"_s}, {true}},
        {3, 2, {u"Иван"_s, u"Михаил"_s, u"Фёдор"_s}, {false, false, false}},
        {3, 3, {}, {}},
    };
    for (const auto &c : cases) {
        Dataset ds(&m_db);
        PersonList::open(ds, c.mode, c.code);
        EXPECT_EQ(column(ds, u"Name1"_s), c.names) << c.mode << "/" << c.code;
        QList<bool> bold;
        for (int r = 0; r < ds.recordCount(); ++r)
            bold << PersonList::isBold(ds, r, c.mode);
        EXPECT_EQ(bold, c.bold) << c.mode << "/" << c.code;
    }
}

TEST_F(PersonListTest, ReferenceTablesInTheirFirstOrder)
{
    Dataset states(&m_db);
    ReferenceTables::open(states, ReferenceTables::States);
    const QStringList names = column(states, u"Place"_s);
    ASSERT_EQ(names.size(), 4);
    for (int i = 1; i < names.size(); ++i)
        EXPECT_LE(jetCompare(names[i - 1], names[i]), 0) << names[i - 1].toStdString() << " / " << names[i].toStdString();
    EXPECT_LT(names.indexOf(u"англия"_s), names.indexOf(u"Ёмское княжество"_s)) << "case and ё do not change the order";

    Dataset dynasties(&m_db);
    ReferenceTables::open(dynasties, ReferenceTables::Dynasties);
    EXPECT_EQ(column(dynasties, u"Class_ID"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s}));

    Dataset causes(&m_db);
    ReferenceTables::open(causes, ReferenceTables::Causes);
    EXPECT_EQ(column(causes, u"ID"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s}));

    EXPECT_EQ(ReferenceTables::nameOf(&m_db, ReferenceTables::States, 2), u"  Польша "_s);
    EXPECT_EQ(ReferenceTables::nameOf(&m_db, ReferenceTables::Causes, -1), u"Неизвестно"_s);
    EXPECT_EQ(ReferenceTables::nameOf(&m_db, ReferenceTables::Dynasties, 9), std::nullopt);
}

// The first state at or after the text, in the order the table is read in.
TEST_F(PersonListTest, FindStateMovesToTheFirstNameAtOrAfterTheText)
{
    Dataset states(&m_db);
    ReferenceTables::open(states, ReferenceTables::States);
    const QStringList names = column(states, u"Place"_s);
    const auto rowOf = [&](const QString &name) { return int(names.indexOf(name)); };
    const struct
    {
        QString text;
        int row;
    } cases[] = {
        {QString(), 0},
        {u"Р"_s, rowOf(u"Русь"_s)},
        {u"рус"_s, rowOf(u"Русь"_s)},
        {u"Англия"_s, rowOf(u"англия"_s)},
        {u"Б"_s, rowOf(u"Ёмское княжество"_s)},
        {u"Емс"_s, rowOf(u"Ёмское княжество"_s)},
        {u"Я"_s, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReferenceTables::findState(states, c.text), c.row) << c.text.toStdString();
    // Every prefix of every name finds a row at or after it whose predecessor sorts before it.
    for (const QString &name : names)
        for (qsizetype n = 1; n <= name.size(); ++n) {
            const QString text = name.left(n);
            const int row = ReferenceTables::findState(states, text);
            ASSERT_GE(row, 0) << text.toStdString();
            EXPECT_GE(jetCompare(names[row], text), 0) << text.toStdString();
            if (row > 0) {
                EXPECT_LT(jetCompare(names[row - 1], text), 0) << text.toStdString();
            }
        }
}

} // namespace
