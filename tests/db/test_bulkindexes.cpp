// Indexes written in bulk into a closed database file must be the indexes SQLite would build:
// the file passes SQLite's integrity check and every index holds its entries in SQLite's order.
#include "db/sql/sqlfunctions.h"
#include "db/sql/sqliteutil.h"
#include "db/workingcopy/bulkindexes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>

using namespace lineo;
using namespace Qt::StringLiterals;
using import::BulkIndexes;
using import::IndexPlan;

namespace {

sqlite::Connection openFile(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite::Connection c(db);
    QString error;
    EXPECT_TRUE(registerJetFunctions(db, &error)) << error.toStdString();
    return c;
}

void exec(sqlite3 *db, const QString &sql)
{
    QString error;
    ASSERT_TRUE(sqlite::exec(db, sql, &error)) << error.toStdString();
}

std::vector<qint64> rowids(sqlite3 *db, const QString &sql)
{
    QString error;
    sqlite::Statement s = sqlite::prepare(db, sql.toUtf8(), &error);
    EXPECT_TRUE(s) << error.toStdString();
    std::vector<qint64> out;
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        out.push_back(sqlite3_column_int64(s.get(), 0));
    return out;
}

QString text(sqlite3 *db, const QString &sql)
{
    QString out;
    QString error;
    sqlite::Statement s = sqlite::prepare(db, sql.toUtf8(), &error);
    EXPECT_TRUE(s) << error.toStdString();
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        out += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 0))) + u'\n';
    return out;
}

std::vector<IndexPlan> plansOf(const QString &table)
{
    return {
        {u"ix_code"_s, u"CREATE INDEX \"ix_code\" ON \"%1\"(\"Code\")"_s.arg(table), u"Code"_s, false},
        {u"fx_name"_s, u"CREATE INDEX \"fx_name\" ON \"%1\"(jet_fold(\"Name\")) WHERE jet_fold(\"Name\") IS NOT NULL"_s.arg(table),
         u"Name"_s, true},
        {u"ix_id"_s, u"CREATE INDEX \"ix_id\" ON \"%1\"(\"Id\")"_s.arg(table), u"Id"_s, false},
    };
}

// Builds the indexes of table T the way the import does: pages appended to the closed file,
// the schema entered on a new connection.
void buildInBulk(const QString &path)
{
    QString error;
    BulkIndexes bulk(u"T"_s, plansOf(u"T"_s));
    ASSERT_TRUE(bulk.write(path, &error)) << error.toStdString();
    sqlite::Connection db = openFile(path);
    ASSERT_TRUE(bulk.enterIntoSchema(db.get(), &error)) << error.toStdString();
}

// Every index holds the rows SQLite's own sort gives, in that order.
void expectSound(const QString &path)
{
    sqlite::Connection db = openFile(path);
    EXPECT_EQ(text(db.get(), u"PRAGMA integrity_check"_s), u"ok\n"_s);
    EXPECT_EQ(rowids(db.get(), u"SELECT rowid FROM T INDEXED BY ix_code ORDER BY Code"_s),
              rowids(db.get(), u"SELECT rowid FROM T NOT INDEXED ORDER BY Code, rowid"_s));
    EXPECT_EQ(rowids(db.get(), u"SELECT rowid FROM T INDEXED BY ix_id ORDER BY Id"_s),
              rowids(db.get(), u"SELECT rowid FROM T NOT INDEXED ORDER BY Id, rowid"_s));
    EXPECT_EQ(rowids(db.get(), u"SELECT rowid FROM T INDEXED BY fx_name WHERE jet_fold(Name) IS NOT NULL ORDER BY jet_fold(Name)"_s),
              rowids(db.get(), u"SELECT rowid FROM T NOT INDEXED WHERE jet_fold(Name) IS NOT NULL ORDER BY jet_fold(Name), rowid"_s));
    // Lookups through the indexes find what a scan finds.
    for (const char *where : {"Code = 1", "Code = -129", "Code IS NULL", "Id = 777", "jet_fold(Name) >= 'ел' AND jet_fold(Name) < 'ем'"}) {
        const QString w = QString::fromLatin1(where);
        EXPECT_EQ(rowids(db.get(), u"SELECT rowid FROM T WHERE %1 ORDER BY rowid"_s.arg(w)),
                  rowids(db.get(), u"SELECT rowid FROM T NOT INDEXED WHERE %1 ORDER BY rowid"_s.arg(w)))
            << where;
    }
}

class BulkIndexesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(u"t.sqlite"_s);
    }
    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(BulkIndexesTest, KeysOfEveryKindAndSizeAreWhereSqliteLooksForThem)
{
    {
        sqlite::Connection db = openFile(m_path);
        exec(db.get(), u"CREATE TABLE T (Id INTEGER, Code INTEGER, Name TEXT)"_s);
        exec(db.get(), u"BEGIN"_s);
        QString error;
        sqlite::Statement insert = sqlite::prepare(db.get(), "INSERT INTO T VALUES (?1, ?2, ?3)", &error);
        ASSERT_TRUE(insert);
        // Every integer size of the record format, the two that take no bytes, and null.
        const qint64 codes[] = {0, 1, -1, 2, 127, 128, -128, -129, 32767, 32768, -32768, -32769, 8388607, 8388608,
                                -8388608, -8388609, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
        // Texts that fold alike, prefixes of each other, and entries on both sides of the
        // size that spills into overflow pages, up to chains of several pages.
        const QString names[] = {u""_s, u"a"_s, u"A"_s, u"ab"_s, u"Ёлка"_s, u"елка"_s, u"Елена"_s, u"ß"_s, u"ǅ"_s,
                                 u"Романов"_s, u"РОМАНОВ"_s, u"日本"_s};
        const int longSizes[] = {990, 1002, 1003, 1010, 2000, 4093, 4096, 9000, 30000};
        // Enough rows to be read in several parts, whose equal texts must come together.
        constexpr int Rows = 110000;
        for (int i = 1; i <= Rows; ++i) {
            sqlite3_bind_int64(insert.get(), 1, i % 3 == 0 ? i : Rows + 1 - i);
            if (i % 19 == 0)
                sqlite3_bind_null(insert.get(), 2);
            else
                sqlite3_bind_int64(insert.get(), 2, codes[i % std::size(codes)]);
            QByteArray name;
            if (i % 53 == 0)
                name = QByteArray(longSizes[(i / 53) % std::size(longSizes)], char('a' + i % 3)) + QByteArray::number(i % 5000);
            else if (i % 5 != 0)
                name = (names[i % std::size(names)] + QString::number(i % 300)).toUtf8();
            if (i % 5 == 0)
                sqlite3_bind_null(insert.get(), 3);
            else
                sqlite3_bind_text(insert.get(), 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(insert.get()), SQLITE_DONE);
            sqlite3_reset(insert.get());
        }
        insert.reset();
        exec(db.get(), u"COMMIT"_s);
    }
    buildInBulk(m_path);
    expectSound(m_path);
    sqlite::Connection db = openFile(m_path);
    // Three levels and overflow chains: every part of the layout was written.
    EXPECT_EQ(text(db.get(), u"SELECT max(length(path)) >= 9, sum(pagetype = 'overflow') > 0 FROM dbstat WHERE name = 'fx_name'"_s),
              u"1\n"_s);
    EXPECT_EQ(text(db.get(), u"SELECT sum(pagetype = 'overflow') FROM dbstat WHERE name = 'fx_name'"_s).toInt() > 0, true);
    EXPECT_EQ(text(db.get(), u"SELECT count(*) FROM T INDEXED BY fx_name WHERE jet_fold(Name) IS NOT NULL"_s), u"88000\n"_s);
}

TEST_F(BulkIndexesTest, AnEmptyTableGetsEmptyIndexes)
{
    {
        sqlite::Connection db = openFile(m_path);
        exec(db.get(), u"CREATE TABLE T (Id INTEGER, Code INTEGER, Name TEXT)"_s);
    }
    buildInBulk(m_path);
    expectSound(m_path);
    sqlite::Connection db = openFile(m_path);
    exec(db.get(), u"INSERT INTO T VALUES (1, 2, 'Пётр')"_s);
    EXPECT_EQ(rowids(db.get(), u"SELECT rowid FROM T WHERE jet_fold(Name) >= 'пе' AND jet_fold(Name) < 'пж'"_s),
              std::vector<qint64>{1});
}

TEST_F(BulkIndexesTest, AValueThatIsNoCodeIsRefused)
{
    {
        sqlite::Connection db = openFile(m_path);
        exec(db.get(), u"CREATE TABLE T (Id INTEGER, Code INTEGER, Name TEXT); INSERT INTO T VALUES (1, 4294967296, 'x')"_s);
    }
    BulkIndexes bulk(u"T"_s, plansOf(u"T"_s));
    QString error;
    EXPECT_FALSE(bulk.write(m_path, &error));
    EXPECT_TRUE(error.contains(u"Code"_s)) << error.toStdString();
}

TEST(BulkIndexPages, TheLockBytePageIsNeverTaken)
{
    // 4096-byte pages: the lock bytes at 1 GiB are on page 262145.
    EXPECT_EQ(BulkIndexes::appendedPage(100, 4096, 0), 100u);
    EXPECT_EQ(BulkIndexes::appendedPage(262140, 4096, 4), 262144u);
    EXPECT_EQ(BulkIndexes::appendedPage(262140, 4096, 5), 262146u);
    EXPECT_EQ(BulkIndexes::appendedPage(262145, 4096, 0), 262146u);
    EXPECT_EQ(BulkIndexes::appendedPage(262146, 4096, 0), 262146u); // a file beyond it already has it
    EXPECT_EQ(BulkIndexes::appendedPage(300000, 4096, 7), 300007u);
    EXPECT_EQ(BulkIndexes::appendedPage(16380, 65536, 10), 16391u);
}

} // namespace
