// A statement dataset reopened with the same text keeps its prepared statement, and only
// then: new values, a new text, a prepare that failed, another working copy of the database.
#include "db/dataset/dataset.h"
#include "db/sql/jetsql.h"
#include "db/connection/lineodatabase.h"
#include "db/jetwriter/lineofilebuilder.h"
#include "db/workingcopy/workingcopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

struct Person
{
    int id;
    int father;
    QString name;
};

using Ids = std::vector<qint64>;

const QString ChildrenSql = u"select Name_ID from Names01 where Father_ID = :Father"_s;
const QString NameSql = u"select Name_ID from Names01 where Name1 like :Name"_s;

class DatasetStatementCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("LINEO_CACHE_DIR", m_dir.filePath(u"cache"_s).toUtf8());
        write(path(), {{1, 0, u"Иван"_s}, {2, 1, u"Иван"_s}, {3, 1, u"Пётр"_s}, {4, 2, u"Роман"_s},
                       {5, 2, u"Иоанн"_s}, {6, 3, u"Фёдор"_s}});
        open(m_db, path());
    }

    QString path() const { return m_dir.filePath(u"house.mdb"_s); }

    // A new file at `target` (a new inode, so that the working copy sees the change).
    static void write(const QString &target, const std::vector<Person> &persons)
    {
        const QString tmp = target + u".part"_s;
        {
            LineoFileBuilder file(tmp);
            for (const Person &p : persons)
                file.addRow(u"Names01"_s, QVariantMap{{u"Name_ID"_s, p.id}, {u"Father_ID"_s, p.father},
                                                      {u"Name1"_s, p.name}, {u"Sex"_s, 1}});
            QString error;
            ASSERT_TRUE(file.finish(&error)) << error.toStdString();
        }
        QFile::remove(target);
        ASSERT_TRUE(QFile::rename(tmp, target));
    }

    static void open(LineoDatabase &db, const QString &file)
    {
        db.setFileName(file);
        QString error;
        ASSERT_TRUE(db.open(&error)) << error.toStdString();
    }

    static Ids run(Dataset &ds, const QString &param, const QVariant &value)
    {
        ds.close();
        ds.setParam(param, value);
        ds.open();
        Ids ids;
        for (ds.first(); !ds.eof(); ds.next())
            ids.push_back(ds.asInteger(u"Name_ID"_s));
        return ids;
    }

    // The prepared statements of the database's connection whose text holds `needle`.
    static std::vector<sqlite3_stmt *> held(const LineoDatabase &db, const char *needle)
    {
        std::vector<sqlite3_stmt *> found;
        sqlite3 *handle = db.workingCopy()->handle();
        for (sqlite3_stmt *s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s))
            if (std::strstr(sqlite3_sql(s), needle))
                found.push_back(s);
        return found;
    }

    QTemporaryDir m_dir;
    LineoDatabase m_db;
};

TEST_F(DatasetStatementCacheTest, ReopenWithNewValuesReusesTheStatementAndGivesTheNewRows)
{
    Dataset ds(&m_db);
    ds.setSql(ChildrenSql);
    EXPECT_EQ(run(ds, u"Father"_s, 1), (Ids{2, 3}));
    const std::vector<sqlite3_stmt *> first = held(m_db, "Father_ID");
    ASSERT_EQ(first.size(), 1u);

    const struct { QVariant father; Ids ids; } cases[] = {
        {2, {4, 5}}, {qint64(3), {6}}, {4, {}}, {QVariant(), {}}, {u"2"_s, {4, 5}}, {2.0, {4, 5}}, {1, {2, 3}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run(ds, u"Father"_s, c.father), c.ids) << c.father.toString().toStdString();
        EXPECT_EQ(held(m_db, "Father_ID"), first);
    }
    // Rows and fields are those of the last run also when read by position.
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.valueAt(1, ds.fieldIndex(u"name_id"_s)).toLongLong(), 3);
}

TEST_F(DatasetStatementCacheTest, ChangedTextGivesItsOwnRows)
{
    Dataset ds(&m_db);
    ds.setSql(ChildrenSql);
    EXPECT_EQ(run(ds, u"Father"_s, 2), (Ids{4, 5}));
    ds.setSql(u"select Name_ID, Name1 from Names01 where Name_ID > :Father"_s);
    EXPECT_EQ(run(ds, u"Father"_s, 2), (Ids{3, 4, 5, 6}));
    EXPECT_EQ(ds.fieldCount(), 2);
    EXPECT_EQ(ds.fieldIndex(u"Name1"_s), 1);
    EXPECT_TRUE(held(m_db, "Father_ID").empty());
    ds.setSql(ChildrenSql);
    EXPECT_EQ(run(ds, u"Father"_s, 2), (Ids{4, 5}));
    EXPECT_EQ(ds.fieldCount(), 1);
    EXPECT_EQ(ds.fieldIndex(u"Name1"_s), -1);
}

// The translation of a LIKE depends on its pattern: a pure prefix uses the fold index, any
// other pattern does not. A new pattern is translated again, so that neither form is kept
// for the other.
TEST_F(DatasetStatementCacheTest, LikePatternChoosesItsOwnTranslation)
{
    Dataset ds(&m_db);
    ds.setSql(NameSql);
    const struct { QString pattern; bool indexed; Ids ids; } cases[] = {
        {u"Ив*"_s, true, {1, 2}}, {u"*ан"_s, false, {1, 2, 4}}, {u"И*"_s, true, {1, 2, 5}},
        {u"*н"_s, false, {1, 2, 4, 5}}, {u"Ив*"_s, true, {1, 2}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run(ds, u"Name"_s, c.pattern), c.ids) << c.pattern.toStdString();
        const std::vector<sqlite3_stmt *> statements = held(m_db, "Name1");
        ASSERT_EQ(statements.size(), 1u);
        EXPECT_EQ(std::strstr(sqlite3_sql(statements[0]), "jet_prefix_lo") != nullptr, c.indexed)
            << c.pattern.toStdString();
    }
}

TEST_F(DatasetStatementCacheTest, ReopenedDatabaseOnAChangedFileGivesTheNewCopysRows)
{
    Dataset ds(&m_db);
    ds.setSql(ChildrenSql);
    EXPECT_EQ(run(ds, u"Father"_s, 2), (Ids{4, 5}));
    std::weak_ptr<WorkingCopy> old = m_db.workingCopy();

    // Closed while the database moves on: the statement and the old copy go at once.
    ds.close();
    EXPECT_FALSE(old.expired());
    write(path(), {{1, 0, u"Иван"_s}, {7, 2, u"Олег"_s}, {8, 2, u"Глеб"_s}, {9, 2, u"Борис"_s}});
    open(m_db, path());
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(run(ds, u"Father"_s, 2), (Ids{7, 8, 9}));

    // Open while the database moves on: the dataset keeps its rows on its copy, and lets
    // the copy go at its next close.
    old = m_db.workingCopy();
    write(path(), {{10, 2, u"Ян"_s}});
    open(m_db, path());
    EXPECT_FALSE(old.expired());
    EXPECT_EQ(ds.recordCount(), 3);
    ds.close();
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(run(ds, u"Father"_s, 2), (Ids{10}));

    // A closed database releases the copy as well; the next open needs a database again.
    old = m_db.workingCopy();
    ds.close();
    m_db.close();
    EXPECT_TRUE(old.expired());
    EXPECT_THROW(run(ds, u"Father"_s, 2), SqlError);
    open(m_db, path());
    EXPECT_EQ(run(ds, u"Father"_s, 2), (Ids{10}));
}

TEST_F(DatasetStatementCacheTest, AnotherDatabaseGivesItsRows)
{
    const QString otherPath = m_dir.filePath(u"other.mdb"_s);
    write(otherPath, {{20, 2, u"Всеволод"_s}});
    auto other = std::make_unique<LineoDatabase>();
    open(*other, otherPath);

    Dataset ds(&m_db);
    ds.setSql(ChildrenSql);
    EXPECT_EQ(run(ds, u"Father"_s, 2), (Ids{4, 5}));
    ds.close();
    std::weak_ptr<WorkingCopy> first = m_db.workingCopy();
    ds.setDatabase(other.get());
    EXPECT_EQ(run(ds, u"Father"_s, 2), (Ids{20}));
    EXPECT_TRUE(held(m_db, "Father_ID").empty());
    ds.setDatabase(&m_db);
    EXPECT_EQ(run(ds, u"Father"_s, 2), (Ids{4, 5}));

    // A database destroyed under a closed dataset takes its copy with it.
    ds.setDatabase(other.get());
    EXPECT_EQ(run(ds, u"Father"_s, 2), (Ids{20}));
    std::weak_ptr<WorkingCopy> otherCopy = other->workingCopy();
    ds.close();
    other.reset();
    EXPECT_TRUE(otherCopy.expired());
    EXPECT_FALSE(first.expired());
}

TEST_F(DatasetStatementCacheTest, FailedPrepareIsNotCached)
{
    // A statement the engine refuses, after one that ran: the earlier one is not used for
    // it, nothing of it is kept, and the earlier one runs again afterwards.
    Dataset ds(&m_db);
    ds.setSql(ChildrenSql);
    EXPECT_EQ(run(ds, u"Father"_s, 0), (Ids{1}));
    // Nested deeper than SQLite's parser stack, not deeper than the translator's limit.
    QString deep = u"1"_s;
    for (int k = 0; k < 100; ++k)
        deep = u"1+("_s + deep + u')';
    ds.setSql(u"select Name_ID from Names01 where Father_ID = :Father and Name_ID = "_s + deep);
    for (int k = 0; k < 2; ++k) {
        EXPECT_THROW(run(ds, u"Father"_s, 0), SqlError);
        EXPECT_FALSE(ds.isOpen());
        EXPECT_TRUE(held(m_db, "Father_ID").empty());
    }
    ds.setSql(ChildrenSql);
    EXPECT_EQ(run(ds, u"Father"_s, 0), (Ids{1}));
}

} // namespace
