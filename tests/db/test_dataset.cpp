// Dataset operations over the family fixture (test_statements_fixture.h).
#include "test_statements_fixture.h"

#include "db/dataset/dataset.h"
#include "db/sql/jetsql.h"
#include "db/connection/lineodatabase.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

class DatasetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        qputenv("LINEO_CACHE_DIR", QDir(s_dir->path()).filePath(u"cache"_s).toUtf8());
        const QString error = writeFamilyFixture(path());
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString path() { return s_dir->filePath(u"family.mdb"_s); }

    void SetUp() override
    {
        m_db.setFileName(path());
        QString error;
        ASSERT_TRUE(m_db.open(&error)) << error.toStdString();
    }

    // The values of one column over all rows, from the first row on.
    static std::vector<QString> column(Dataset &ds, const QString &name)
    {
        std::vector<QString> v;
        for (ds.first(); !ds.eof(); ds.next())
            v.push_back(ds.asText(name));
        return v;
    }
    static std::vector<qint64> ids(Dataset &ds, const QString &name = u"Name_ID"_s)
    {
        std::vector<qint64> v;
        for (ds.first(); !ds.eof(); ds.next())
            v.push_back(ds.asInteger(name));
        return v;
    }

    static QTemporaryDir *s_dir;
    LineoDatabase m_db;
};

QTemporaryDir *DatasetTest::s_dir = nullptr;

using Ids = std::vector<qint64>;
using Texts = std::vector<QString>;

TEST_F(DatasetTest, TableOpensInStoredOrderWithColumnsByAnyCase)
{
    Dataset ds(&m_db);
    ds.openTable(u"names01"_s);
    EXPECT_TRUE(ds.isTable());
    EXPECT_EQ(ds.table(), u"Names01"_s);
    EXPECT_EQ(ds.recordCount(), 15);
    EXPECT_EQ(ds.fieldCount(), 40);
    EXPECT_EQ(ds.fieldIndex(u"NAME1"_s), 3);
    EXPECT_EQ(ds.fieldIndex(u"no_such"_s), -1);
    EXPECT_EQ(ids(ds), (Ids{3, 1, 2, 4, 6, 5, 7, 8, 10, 9, 11, 12, 14, 13, 15}));
}

struct SortCase
{
    const char *name;
    QString table, sort, filter, column;
    std::vector<QString> expected;
};

class TableSortTest : public DatasetTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(TableSortTest, SortsAndFilters)
{
    const SortCase &c = GetParam();
    Dataset ds(&m_db);
    ds.openTable(c.table, c.sort, c.filter);
    EXPECT_EQ(column(ds, c.column), c.expected);
    // The same order when a statement over the whole table is re-sorted.
    if (c.filter.isEmpty()) {
        Dataset st(&m_db);
        st.setSql(u"select * from "_s + c.table);
        st.open();
        st.sortBy(c.sort);
        EXPECT_EQ(column(st, c.column), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, TableSortTest, ::testing::Values(
    SortCase{"BirthYearDesc", u"Names01"_s, u"[Birth_Year] DESC"_s, {}, u"Name_ID"_s,
             {u"14"_s, u"13"_s, u"9"_s, u"15"_s, u"12"_s, u"11"_s, u"8"_s, u"5"_s, u"7"_s, u"4"_s, u"3"_s, u"10"_s,
              u"6"_s, u"2"_s, u"1"_s}},
    // Equal keys keep the stored order.
    SortCase{"StableOnEqualKeys", u"Names01"_s, u"[Dinasty]"_s, {}, u"Name_ID"_s,
             {u"2"_s, u"6"_s, u"8"_s, u"10"_s, u"3"_s, u"1"_s, u"4"_s, u"5"_s, u"7"_s, u"9"_s, u"12"_s, u"11"_s,
              u"14"_s, u"13"_s, u"15"_s}},
    // Russian alphabetical order, Ё with Е: Пётр before Предслава, Олег before Ольга.
    SortCase{"TextKeysInRussianOrder", u"Names01"_s, u"[Name1] ASC"_s, {}, u"Name1"_s,
             {u"Алёна"_s, u"Ефанда"_s, u"Игорь"_s, u"Мария"_s, u"Николай"_s, u"Олег"_s, u"Ольга"_s, u"Пётр"_s,
              u"Предслава"_s, u"Рогволод"_s, u"Рюрик"_s, u"Святополк"_s, u"Святослав"_s, u"Фёдор"_s, u"Ярослав"_s}},
    SortCase{"SeveralKeys", u"Names01"_s, u"[Sex] DESC, [name1]"_s, {}, u"Name1"_s,
             {u"Алёна"_s, u"Ефанда"_s, u"Мария"_s, u"Ольга"_s, u"Предслава"_s, u"Игорь"_s, u"Николай"_s, u"Олег"_s,
              u"Пётр"_s, u"Рогволод"_s, u"Рюрик"_s, u"Святополк"_s, u"Святослав"_s, u"Фёдор"_s, u"Ярослав"_s}},
    // Nulls first when ascending.
    SortCase{"NullsFirst", u"Names01"_s, u"[Death_Year], [Name_ID] DESC"_s, {}, u"Name_ID"_s,
             {u"12"_s, u"11"_s, u"6"_s, u"4"_s, u"2"_s, u"1"_s, u"7"_s, u"5"_s, u"10"_s, u"3"_s, u"8"_s, u"9"_s,
              u"15"_s, u"13"_s, u"14"_s}},
    SortCase{"Filter", u"ClassDeath"_s, {}, u"ID>0"_s, u"Reason"_s, {u"Болезнь"_s, u"Убит"_s}},
    SortCase{"FilterAndSort", u"Names01"_s, u"[Name_ID]"_s, u"Dinasty = 2 and Sex = 1"_s, u"Name_ID"_s,
             {u"11"_s, u"13"_s, u"14"_s}},
    SortCase{"FilterWithLike", u"Names01"_s, u"[Birth_Year] DESC"_s, u"Surname like \"рюр*\" or Nickname like 'св*'"_s,
             u"Name_ID"_s, {u"9"_s, u"8"_s, u"5"_s, u"3"_s, u"1"_s}}),
    [](const ::testing::TestParamInfo<SortCase> &info) { return std::string(info.param.name); });

TEST_F(DatasetTest, StatementParametersByNameAndPosition)
{
    Dataset ds(&m_db);
    ds.setSql(u"select n1.name_id from names01 n1 where (n1.name_id <> :id) and ((n1.father_id = :father) "
              "or (n1.mother_id = :father))"_s);
    EXPECT_EQ(ds.paramNames(), (QStringList{u"id"_s, u"father"_s}));
    EXPECT_EQ(ds.paramOccurrenceCount(), 3);
    EXPECT_THROW(ds.setParam(u"nobody"_s, 1), SqlError);
    EXPECT_THROW(ds.setParam(4, 1), SqlError);
    EXPECT_THROW(ds.setParam(0, 1), SqlError);

    ds.setParam(u"ID"_s, 5);      // any letter case
    EXPECT_THROW(ds.open(), SqlError); // :father unbound
    EXPECT_FALSE(ds.isOpen());

    ds.setParam(u"father"_s, 1);  // both occurrences
    ds.open();
    EXPECT_EQ(ids(ds, u"name_id"_s), (Ids{3, 4, 7}));

    // Occurrence 3 on its own: mother 8 instead of father 1.
    ds.setParam(3, 8);
    ds.open();
    EXPECT_EQ(ids(ds, u"NAME_ID"_s), (Ids{3, 4, 7, 9}));
    // A later binding by name takes every occurrence again.
    ds.setParam(u"father"_s, 5);
    ds.open();
    EXPECT_EQ(ids(ds, u"name_id"_s), (Ids{12}));

    // A new statement forgets the bindings.
    ds.setSql(u"select name_id from names01 where name_id = :id"_s);
    EXPECT_THROW(ds.open(), SqlError);
    ds.setParam(u"id"_s, QVariant(u"13"_s));
    ds.open();
    EXPECT_EQ(ids(ds, u"name_id"_s), (Ids{13}));
}

TEST_F(DatasetTest, MovesCountAndRecordNumbers)
{
    Dataset ds(&m_db);
    ds.setSql(u"select name_id from names01 where dinasty = 2"_s);
    EXPECT_THROW(ds.first(), SqlError);
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recordCount(), 0);
    ds.open();
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    ds.next();
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_FALSE(ds.bof());
    ds.next();
    ds.next();                      // past the last row: stays on it
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(ds.asInteger(u"name_id"_s), 13);
    ds.prior();
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.recNo(), 2);
    ds.first();
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
    ds.last();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.asInteger(u"name_id"_s), 13);
    EXPECT_TRUE(ds.moveTo(2));
    EXPECT_EQ(ds.asInteger(u"name_id"_s), 14);
    EXPECT_FALSE(ds.moveTo(4));
    EXPECT_FALSE(ds.moveTo(0));
    EXPECT_EQ(ds.recNo(), 2);

    ds.setSql(u"select name_id from names01 where dinasty = 77"_s);
    ds.open();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.eof());
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_TRUE(ds.asText(u"name_id"_s).isEmpty());
    ds.close();
    EXPECT_THROW(ds.next(), SqlError);
}

TEST_F(DatasetTest, LocateFindsTheFirstMatchInTheCurrentOrder)
{
    Dataset table(&m_db);
    table.openTable(u"Names01"_s);
    EXPECT_TRUE(table.locate(u"name_id"_s, 9));
    EXPECT_EQ(table.recNo(), 10);
    EXPECT_EQ(table.asText(u"Name1"_s), u"Святослав"_s);
    EXPECT_FALSE(table.locate(u"Name_ID"_s, 1000));
    EXPECT_EQ(table.recNo(), 10);         // unchanged
    EXPECT_THROW(table.locate(u"nothing"_s, 1), SqlError);
    // Text compares as Jet does, in any letter case; the first of several in order.
    EXPECT_TRUE(table.locate(u"Surname"_s, u"РЮРИКОВИЧ"_s));
    EXPECT_EQ(table.asInteger(u"Name_ID"_s), 3);
    table.sortBy(u"[Name_ID] DESC"_s);
    EXPECT_TRUE(table.locate(u"Surname"_s, u"рюрикович"_s));
    EXPECT_EQ(table.asInteger(u"Name_ID"_s), 9);
    EXPECT_TRUE(table.locate(u"Name_ID"_s, 2));
    EXPECT_EQ(table.recNo(), 14);

    Dataset st(&m_db);
    st.setSql(u"select name_id, name1, birth_date from names01"_s);
    st.open();
    EXPECT_TRUE(st.locate(u"NAME1"_s, u"фёдор"_s));
    EXPECT_EQ(st.asInteger(u"name_id"_s), 11);
    EXPECT_TRUE(st.locate(u"birth_date"_s, QDate(1672, 5, 30)));
    EXPECT_EQ(st.asInteger(u"name_id"_s), 13);
    EXPECT_FALSE(st.locate(u"name_id"_s, QVariant()));
}

TEST_F(DatasetTest, TypedReadsWithNullRules)
{
    Dataset ds(&m_db);
    ds.setSql(u"select * from names01 where name_id = :id"_s);
    ds.setParam(u"id"_s, 2);   // Ефанда: most columns null
    ds.open();
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_TRUE(ds.isNull(u"Surname"_s));
    EXPECT_EQ(ds.asText(u"Surname"_s), QString());
    EXPECT_EQ(ds.asInteger(u"Death_Year"_s), 0);
    EXPECT_EQ(ds.asInteger(u"Pr_AddInfo"_s), 0);
    EXPECT_TRUE(ds.isNull(u"Pr_AddInfo"_s));
    EXPECT_FALSE(ds.asBool(u"Koleno"_s));
    EXPECT_FALSE(ds.asDate(u"Birth_Date"_s).isValid());
    EXPECT_FALSE(ds.value(u"Birth_Date"_s).isValid());
    EXPECT_EQ(ds.asText(u"Death_Before_Date"_s), u"01.01.0900"_s);
    EXPECT_EQ(ds.asDate(u"Death_Before_Date"_s), QDate(900, 1, 1));
    EXPECT_THROW(ds.asText(u"Nope"_s), SqlError);

    ds.setParam(u"id"_s, 14);
    ds.open();
    EXPECT_EQ(ds.field(ds.fieldIndex(u"PrD"_s)).kind, Dataset::FieldKind::Bool);
    EXPECT_EQ(ds.field(ds.fieldIndex(u"Birth_Date"_s)).kind, Dataset::FieldKind::Date);
    EXPECT_EQ(ds.field(ds.fieldIndex(u"Name1"_s)).kind, Dataset::FieldKind::Text);
    EXPECT_EQ(ds.field(ds.fieldIndex(u"Sex"_s)).kind, Dataset::FieldKind::Integer);
    EXPECT_TRUE(ds.asBool(u"PrD"_s));
    EXPECT_EQ(ds.asInteger(u"PrD"_s), -1);       // Jet's yes
    EXPECT_EQ(ds.asInteger(u"NoChildren"_s), 0);
    EXPECT_EQ(ds.value(u"PrD"_s), QVariant(true));
    EXPECT_EQ(ds.asText(u"Name1"_s), u"Николай"_s);
    EXPECT_EQ(ds.asInteger(u"Birth_Year"_s), 1868);
    EXPECT_EQ(ds.value(u"Birth_Year"_s), QVariant(qint64(1868)));
    EXPECT_EQ(ds.asDate(u"Gr_Birth_Date"_s), QDate(1868, 5, 18));
    EXPECT_EQ(ds.asText(u"Birth_Date"_s), u"06.05.1868"_s);
    EXPECT_EQ(ds.asDateTime(u"Last_Date"_s), QDateTime(QDate(1917, 3, 15), QTime(14, 30), Qt::UTC));
    EXPECT_EQ(ds.asText(u"Last_Date"_s), u"15.03.1917 14:30:00"_s);

    // Dates before 1900 are negative Jet days.
    Dataset table(&m_db);
    table.openTable(u"Names01"_s);
    ASSERT_TRUE(table.locate(u"Name_ID"_s, 3));
    EXPECT_EQ(table.asDate(u"Death_Date"_s), QDate(945, 11, 1));
    EXPECT_EQ(table.value(u"Death_Date"_s), QVariant(QDate(945, 11, 1)));
    EXPECT_EQ(table.asText(u"Gr_Death_Date"_s), u"05.11.0945"_s);
    EXPECT_EQ(Dataset::dateFromJet(-1.25), QVariant(QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC)));
    EXPECT_DOUBLE_EQ(Dataset::jetFromDate(QDate(862, 1, 1)), -379119.0);

    // Bytes.
    Dataset fotos(&m_db);
    fotos.openTable(u"Fotos"_s, u"[Place] DESC"_s);
    EXPECT_EQ(fotos.field(fotos.fieldIndex(u"Foto"_s)).kind, Dataset::FieldKind::Bytes);
    EXPECT_EQ(fotos.asBytes(u"Foto"_s), QByteArray("foto-1-5"));
    EXPECT_EQ(fotos.value(u"foto"_s), QVariant(QByteArray("foto-1-5")));
    EXPECT_EQ(fotos.asText(u"Memos"_s), u"Пятый"_s);

    // Expression columns take their kind from the values.
    Dataset count(&m_db);
    count.setSql(u"Select Count(Name_ID)  From Names01"_s);
    count.open();
    EXPECT_EQ(count.field(0).kind, Dataset::FieldKind::Integer);
    EXPECT_EQ(count.asInteger(count.field(0).name), 15);
    count.setSql(u"select 5000000000 as big, -70000 as mid, 2.5 as r, \"x\" as t from Dynasty where Class_ID = 1"_s);
    count.open();
    EXPECT_EQ(count.asInteger(u"big"_s), 5000000000LL);
    EXPECT_EQ(count.asInteger(u"mid"_s), -70000);
    EXPECT_EQ(count.field(2).kind, Dataset::FieldKind::Real);
    EXPECT_DOUBLE_EQ(count.asDouble(u"r"_s), 2.5);
    EXPECT_EQ(count.asInteger(u"r"_s), 3);   // rounded, as an integer read of a real
    EXPECT_EQ(count.asText(u"r"_s), u"2.5"_s);
    EXPECT_EQ(count.asText(u"t"_s), u"x"_s);
}

TEST_F(DatasetTest, ResortGoesToTheFirstRowAndIsStable)
{
    Dataset ds(&m_db);
    ds.setSql(u"select name_id, name1, dinasty, sex from names01 where sex = 1"_s);
    ds.open();
    ds.last();
    int changes = 0;
    QObject::connect(&ds, &Dataset::currentRowChanged, &ds, [&changes] { ++changes; });
    ds.sortBy(u"[Dinasty] DESC"_s);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_TRUE(ds.bof());
    EXPECT_GE(changes, 1);
    // Within one dynasty the statement's order (stored order) is kept.
    EXPECT_EQ(ids(ds, u"name_id"_s), (Ids{15, 11, 14, 13, 3, 1, 5, 7, 9, 10}));
    ds.sortBy(u"[name1]"_s);
    EXPECT_EQ(column(ds, u"name1"_s), (Texts{u"Игорь"_s, u"Николай"_s, u"Олег"_s, u"Пётр"_s, u"Рогволод"_s,
                                              u"Рюрик"_s, u"Святополк"_s, u"Святослав"_s, u"Фёдор"_s, u"Ярослав"_s}));
    EXPECT_EQ(ds.sort(), u"[name1]"_s);
    EXPECT_THROW(ds.sortBy(u"[nothing]"_s), SqlError);
    EXPECT_THROW(ds.sortBy(u"[name1] SIDEWAYS"_s), SqlError);
    ds.close();
    EXPECT_THROW(ds.sortBy(u"[name1]"_s), SqlError);
}

TEST_F(DatasetTest, DetailFollowsTheMaster)
{
    Dataset names(&m_db);
    names.openTable(u"Names01"_s);
    Dataset fotos(&m_db);
    fotos.setTable(u"Fotos"_s);
    fotos.setSort(u"[Place] DESC"_s);
    fotos.setMaster(&names, u"Name_ID"_s, u"Name_id"_s);
    fotos.open();

    EXPECT_EQ(ids(fotos, u"Place"_s), (Ids{2}));           // Игорь, the first row
    ASSERT_TRUE(names.locate(u"Name_ID"_s, 1));
    EXPECT_EQ(fotos.recordCount(), 3);
    EXPECT_EQ(fotos.recNo(), 1);
    EXPECT_EQ(fotos.asInteger(u"Place"_s), 5);             // the highest Place first
    EXPECT_EQ(ids(fotos, u"Place"_s), (Ids{5, 3, 1}));
    EXPECT_TRUE(fotos.locate(u"Place"_s, 1));
    EXPECT_FALSE(fotos.locate(u"Place"_s, 2));             // Игорь's picture is not in view
    names.next();                                          // Ефанда: no pictures
    EXPECT_TRUE(fotos.isEmpty());
    EXPECT_TRUE(fotos.eof());

    // A statement as detail of a statement.
    Dataset titles(&m_db);
    titles.setSql(u"select name_id, title_add from titles"_s);
    titles.setMaster(&names, u"Name_ID"_s, u"name_id"_s);
    titles.open();
    ASSERT_TRUE(names.locate(u"Name_ID"_s, 3));
    EXPECT_EQ(column(titles, u"title_add"_s), (Texts{u"Киевский"_s, u"Новгородский"_s}));

    names.close();
    EXPECT_TRUE(fotos.isEmpty());
    EXPECT_TRUE(titles.isEmpty());
    names.open();                                          // back on its first row
    EXPECT_EQ(ids(fotos, u"Place"_s), (Ids{2}));

    fotos.clearMaster();
    EXPECT_EQ(fotos.recordCount(), 4);
}

TEST_F(DatasetTest, LookupFieldTakesItsValueFromAnotherDataset)
{
    Dataset classes(&m_db);
    Dataset titles(&m_db);
    titles.setTable(u"Titles"_s);
    titles.addLookupField(u"ClassTitle"_s, u"Title_ID"_s, &classes, u"CLASS_ID"_s, u"SHORT_VALU"_s);
    titles.open();
    const int f = titles.fieldIndex(u"classtitle"_s);
    ASSERT_EQ(f, 3);
    EXPECT_TRUE(titles.field(f).lookup);
    EXPECT_TRUE(titles.isNull(u"ClassTitle"_s));           // source not open yet

    classes.openTable(u"ClassTitles"_s);
    EXPECT_EQ(column(titles, u"ClassTitle"_s),
              (Texts{u"Князь"_s, u"Великий князь"_s, u"Князь"_s, u"Император"_s, u"Великий князь"_s}));
    EXPECT_EQ(titles.textAt(3, f), u"Император"_s);

    // Filtering the source hides its rows from the lookup.
    classes.openTable(u"ClassTitles"_s, {}, u"CLASS_ID <> 2"_s);
    EXPECT_EQ(column(titles, u"ClassTitle"_s), (Texts{u"Князь"_s, QString(), u"Князь"_s, u"Император"_s, QString()}));

    // A statement may be sorted by its lookup field.
    Dataset places(&m_db);
    places.openTable(u"Events_Place"_s);
    Dataset events(&m_db);
    events.setSql(u"select Event_ID, Place_ID from Events where Name_ID_1 = 1"_s);
    events.addLookupField(u"Place"_s, u"Place_ID"_s, &places, u"ID"_s, u"Place"_s);
    events.setSort(u"[Place] DESC, [Event_ID]"_s);
    events.open();
    EXPECT_EQ(ids(events, u"Event_ID"_s), (Ids{10, 11, 15, 13, 18}));
    EXPECT_EQ(column(events, u"Place"_s), (Texts{u"Новгород"_s, u"Киев"_s, u"Киев"_s, QString(), QString()}));
}

TEST_F(DatasetTest, RowChangeSignalAndSuspendedControls)
{
    Dataset master(&m_db);
    master.openTable(u"Names01"_s);
    Dataset detail(&m_db);
    detail.setTable(u"Fotos"_s);
    detail.setMaster(&master, u"Name_ID"_s, u"Name_id"_s);
    detail.open();

    int rows = 0, resets = 0, suspended = 0, resumed = 0;
    QObject::connect(&master, &Dataset::currentRowChanged, &master, [&] { ++rows; });
    QObject::connect(&master, &Dataset::reset, &master, [&] { ++resets; });
    QObject::connect(&master, &Dataset::suspended, &master, [&] { ++suspended; });
    QObject::connect(&master, &Dataset::resumed, &master, [&] { ++resumed; });

    master.next();
    EXPECT_EQ(rows, 1);
    master.moveTo(2);                 // no move, no signal
    EXPECT_EQ(rows, 1);
    master.first();
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(detail.recordCount(), 1);   // Игорь

    {
        Dataset::ControlsGuard outer(master);
        master.disableControls();     // nested
        EXPECT_TRUE(master.controlsDisabled());
        ASSERT_TRUE(master.locate(u"Name_ID"_s, 1));
        master.sortBy(u"[Name_ID]"_s);
        ASSERT_TRUE(master.locate(u"Name_ID"_s, 1));
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(resets, 0);
        EXPECT_EQ(detail.recordCount(), 1);   // the detail waits for the master
        master.enableControls();
        EXPECT_TRUE(master.controlsDisabled());
        EXPECT_EQ(resumed, 0);
    }
    EXPECT_FALSE(master.controlsDisabled());
    EXPECT_EQ(suspended, 1);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(resets, 1);             // what was held back, once
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(detail.recordCount(), 3);   // Рюрик's pictures now
    master.enableControls();          // unbalanced: ignored
    EXPECT_EQ(resumed, 1);
}

TEST_F(DatasetTest, TableLastChangedFromTheCatalog)
{
    Dataset ds(&m_db);
    ds.openTable(u"Names01"_s);
    EXPECT_EQ(ds.tableLastChanged(), QDateTime(QDate(2021, 3, 14), QTime(10, 0), Qt::UTC));
    Dataset st(&m_db);
    st.setSql(u"select * from names01"_s);
    EXPECT_THROW(st.tableLastChanged(), SqlError);
}

TEST_F(DatasetTest, ErrorsCarryAReadableText)
{
    const auto message = [](auto &&f) {
        try {
            f();
        } catch (const SqlError &e) {
            return e.message();
        }
        return QString();
    };
    // No database, or a closed one: a clear error, never a crash.
    Dataset none;
    none.setSql(u"select * from names01 where name_id = :id"_s);
    EXPECT_TRUE(message([&] { none.setParam(u"id"_s, 1); }).isEmpty());   // binding needs no database
    EXPECT_TRUE(message([&] { none.open(); }).contains(u"не открыта"_s));
    LineoDatabase closed;
    Dataset onClosed(&closed);
    EXPECT_TRUE(message([&] { onClosed.openTable(u"Names01"_s); }).contains(u"не открыта"_s));
    EXPECT_FALSE(onClosed.isOpen());

    Dataset ds(&m_db);
    EXPECT_TRUE(message([&] { ds.openTable(u"Nowhere"_s); }).contains(u"Nowhere"_s));
    ds.setSql(u"select frobnicate( from names01"_s);
    EXPECT_FALSE(message([&] { ds.open(); }).isEmpty());
    EXPECT_FALSE(ds.isOpen());
    EXPECT_FALSE(message([&] { Dataset t(&m_db); t.openTable(u"Names01"_s, u"[Nope]"_s); }).isEmpty());
    EXPECT_FALSE(message([&] { Dataset t(&m_db); t.openTable(u"Names01"_s, {}, u"Nope >"_s); }).isEmpty());

    // Nesting too deep for the translator or for SQLite's parser; a zero divisor.
    for (int depth : {120, 60000}) {
        ds.setSql(u"select "_s + u"- "_s.repeated(depth) + u"Name_ID from Names01"_s);
        EXPECT_TRUE(message([&] { ds.open(); }).startsWith(u"Запрос слишком сложен"_s)) << depth;
    }
    ds.setSql(u"select Name_ID \\ (Name_ID - 1) from Names01"_s);
    EXPECT_EQ(message([&] { ds.open(); }), u"Деление на ноль"_s);
}

TEST_F(DatasetTest, OpenDatasetKeepsItsCopyWhenTheDatabaseCloses)
{
    Dataset ds(&m_db);
    ds.openTable(u"Names01"_s);
    m_db.close();
    ASSERT_TRUE(ds.locate(u"Name_ID"_s, 13));
    EXPECT_EQ(ds.asText(u"Name1"_s), u"Пётр"_s);
    ds.close();
    EXPECT_THROW(ds.open(), SqlError);
}

// Rows are fetched in blocks: walking either way, jumping about and re-sorting a table much
// larger than one block reads every row exactly once and in order.
TEST_F(DatasetTest, LargeTableReadsTheSameRowsHoweverItIsWalked)
{
    const QString big = s_dir->filePath(u"big.mdb"_s);
    constexpr int N = 1000;
    {
        LineoFileBuilder b(big);
        // Stored in a shuffled order: Name_ID = (k * 7919) % N + 1 at stored position k.
        for (int k = 0; k < N; ++k) {
            const int id = (k * 7919) % N + 1;
            b.addRow(u"Names01"_s, QVariantMap{{u"Name_ID"_s, id}, {u"Birth_Year"_s, id % 10},
                                               {u"Name1"_s, u"Имя %1"_s.arg(id)}});
        }
        QString error;
        ASSERT_TRUE(b.finish(&error)) << error.toStdString();
    }
    LineoDatabase db;
    db.setFileName(big);
    QString error;
    ASSERT_TRUE(db.open(&error)) << error.toStdString();

    const auto storedId = [](int k) { return qint64((k * 7919) % N + 1); };
    Dataset ds(&db);
    ds.openTable(u"Names01"_s);
    ASSERT_EQ(ds.recordCount(), N);
    Ids forward = ids(ds), expected;
    for (int k = 0; k < N; ++k)
        expected.push_back(storedId(k));
    EXPECT_EQ(forward, expected);
    Ids backward;
    for (ds.last(); !ds.bof(); ds.prior())
        backward.push_back(ds.asInteger(u"Name_ID"_s));
    EXPECT_EQ(Ids(backward.rbegin(), backward.rend()), expected);
    for (int recNo : {500, 3, 999, 64, 65, 128, 1000, 1}) {
        ASSERT_TRUE(ds.moveTo(recNo));
        EXPECT_EQ(ds.asInteger(u"Name_ID"_s), storedId(recNo - 1)) << recNo;
        EXPECT_EQ(ds.asText(u"Name1"_s), u"Имя %1"_s.arg(storedId(recNo - 1)));
    }

    // Sorted: by Birth_Year (id % 10) descending, equal years in stored order.
    ds.sortBy(u"[Birth_Year] DESC"_s);
    expected.clear();
    for (int year = 9; year >= 0; --year)
        for (int k = 0; k < N; ++k)
            if (storedId(k) % 10 == year)
                expected.push_back(storedId(k));
    EXPECT_EQ(ids(ds), expected);
    backward.clear();
    for (ds.last(); !ds.bof(); ds.prior())
        backward.push_back(ds.asInteger(u"Name_ID"_s));
    EXPECT_EQ(Ids(backward.rbegin(), backward.rend()), expected);
    ASSERT_TRUE(ds.locate(u"Name_ID"_s, 500));
    EXPECT_EQ(ds.asInteger(u"Name_ID"_s), 500);
    EXPECT_EQ(ds.recNo(), int(std::find(expected.begin(), expected.end(), 500) - expected.begin()) + 1);
}

TEST_F(DatasetTest, ExpressionMixingIntegersAndRealsIsARealColumn)
{
    Dataset ds(&m_db);
    ds.setSql(u"SELECT Name_ID, IIf(Name_ID = 1, 1, Name_ID / 4) AS q, IIf(Name_ID = 1, Null, 2) AS n "
              "FROM Names01 WHERE Name_ID <= 3 ORDER BY Name_ID"_s);
    ds.open();
    EXPECT_EQ(ds.field(1).kind, Dataset::FieldKind::Real);
    EXPECT_EQ(ds.field(2).kind, Dataset::FieldKind::Integer);
    std::vector<double> q;
    for (ds.first(); !ds.eof(); ds.next())
        q.push_back(ds.value(u"q"_s).toDouble());
    EXPECT_EQ(q, (std::vector<double>{1, 0.5, 0.75}));
    EXPECT_EQ(column(ds, u"q"_s), (Texts{u"1"_s, u"0.5"_s, u"0.75"_s}));
}

TEST_F(DatasetTest, InvalidDateParameterIsNull)
{
    Dataset ds(&m_db);
    ds.setSql(u"select count(*) as c from names01 where Birth_Date = :d or (:d is null and Name_ID = 1)"_s);
    for (const QVariant &v : {QVariant(QDate()), QVariant(QDateTime())}) {
        ds.setParam(u"d"_s, v);
        ds.open();
        EXPECT_EQ(ds.asInteger(u"c"_s), 1) << v.typeName();
    }
}

// A text read as a date: dd.mm.yyyy exactly, or the ISO form; blanks around it do not count.
TEST_F(DatasetTest, TextReadsAsADateInTheShortOrTheIsoForm)
{
    struct Case { const char16_t *text; QDate date; };
    const Case cases[] = {
        {u"06.05.1868", QDate(1868, 5, 6)},
        {u" 06.05.1868 ", QDate(1868, 5, 6)},
        {u"01.01.0900", QDate(900, 1, 1)},
        {u"1868-05-06", QDate(1868, 5, 6)},
        {u"6.5.1868", QDate()},
        {u"31.02.1868", QDate()},
        {u"06.05.68", QDate()},
        {u"  .  .    ", QDate()},
    };
    Dataset ds(&m_db);
    ds.setSql(u"select :t as t from Names01 where Name_ID = 1"_s);
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        ds.setParam(u"t"_s, text);
        ds.open();
        EXPECT_EQ(ds.asDate(u"t"_s), c.date) << text.toStdString();
        EXPECT_EQ(ds.asDateTime(u"t"_s).isValid(), c.date.isValid()) << text.toStdString();
    }
}

// Lookup fields, locate and = share one equality: case-insensitive, Ё apart from Е, a text
// that reads as a number equal to that number.
TEST_F(DatasetTest, LookupAndLocateShareTheEqualityOfComparisons)
{
    const QString one = u" from Dynasty where Class_ID = 1"_s;
    Dataset source(&m_db);
    source.setSql(u"select 'ФЕДОР' as k, 1 as v"_s + one + u" union all select 'фЁдор', 2"_s + one
                  + u" union all select '5', 3"_s + one + u" union all select 7, 4"_s + one
                  + u" union all select 5, 5"_s + one);
    source.open();
    ASSERT_EQ(source.recordCount(), 5);

    Dataset keys(&m_db);
    keys.setSql(u"select 1 as n, 'Фёдор' as k"_s + one + u" union all select 2, 'федор'"_s + one
                + u" union all select 3, 5"_s + one + u" union all select 4, ' 7 '"_s + one
                + u" union all select 5, 'пётр'"_s + one + u" union all select 6, '5.0'"_s + one);
    keys.addLookupField(u"v"_s, u"k"_s, &source, u"k"_s, u"v"_s);
    keys.open();
    EXPECT_EQ(column(keys, u"v"_s), (Texts{u"2"_s, u"1"_s, u"3"_s, u"4"_s, QString(), u"5"_s}));

    struct Case { QVariant key; int v; };
    for (const Case &c : {Case{u"Фёдор"_s, 2}, Case{u"федор"_s, 1}, Case{qint64(5), 3}, Case{u"7"_s, 4},
                          Case{u"5.0"_s, 5}, Case{5.0, 3}}) {
        ASSERT_TRUE(source.locate(u"k"_s, c.key)) << c.key.toString().toStdString();
        EXPECT_EQ(source.asInteger(u"v"_s), c.v) << c.key.toString().toStdString();
    }
    EXPECT_FALSE(source.locate(u"k"_s, u"пётр"_s));

    // The same rule as = in a statement and as a keyed locate on a table.
    Dataset eq(&m_db);
    eq.setSql(u"select Name_ID from Names01 where Name1 = 'ФЁДОР' or Name1 = 'петр'"_s);
    eq.open();
    EXPECT_EQ(ids(eq), (Ids{11}));
    Dataset table(&m_db);
    table.openTable(u"Names01"_s);
    EXPECT_FALSE(table.locate(u"Name1"_s, u"Петр"_s));
    EXPECT_TRUE(table.locate(u"Name1"_s, u"пЁтр"_s));
    EXPECT_TRUE(table.locate(u"Name_ID"_s, u" 13"_s));
    EXPECT_EQ(table.asText(u"Name1"_s), u"Пётр"_s);
}

} // namespace
