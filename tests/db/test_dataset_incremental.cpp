// Incremental fetch of statement rows: the first rows at open, the rest from the event loop,
// compared with a plain open of the same statement; the operations that need the whole result
// during a fetch, close and a re-open of the database meanwhile, and the model's row inserts.
#include "db/dataset/dataset.h"
#include "db/dataset/datasetmodel.h"
#include "db/connection/lineodatabase.h"
#include "db/jetwriter/lineofilebuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

constexpr int N = 3000;
constexpr int FirstRows = 7;

// Stored in a shuffled order: Name_ID = (k * 7919) % N + 1 at stored position k.
qint64 storedId(int k)
{
    return qint64((k * 7919) % N + 1);
}

class IncrementalTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_dataset_incremental";
            static char *argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        qputenv("LINEO_CACHE_DIR", QDir(s_dir->path()).filePath(u"cache"_s).toUtf8());
        LineoFileBuilder b(path());
        for (int k = 0; k < N; ++k) {
            const qint64 id = storedId(k);
            QVariantMap row{{u"Name_ID"_s, id}, {u"Birth_Year"_s, id % 10}, {u"Name1"_s, u"Имя %1"_s.arg(id)},
                            {u"Father_ID"_s, id > 1 ? QVariant(id / 2) : QVariant()}};
            if (id % 3 == 0)
                row.insert(u"Surname"_s, u"Фамилия %1"_s.arg(id % 7));
            b.addRow(u"Names01"_s, row);
        }
        QString error;
        ASSERT_TRUE(b.finish(&error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString path() { return s_dir->filePath(u"many.mdb"_s); }

    void SetUp() override
    {
        m_db.setFileName(path());
        QString error;
        ASSERT_TRUE(m_db.open(&error)) << error.toStdString();
    }

    // Every cell as text and every field's kind, by position.
    static std::vector<QString> cells(const Dataset &ds)
    {
        std::vector<QString> out;
        for (int f = 0; f < ds.fieldCount(); ++f)
            out.push_back(ds.field(f).name + u':' + QString::number(int(ds.field(f).kind)));
        for (int r = 0; r < ds.recordCount(); ++r)
            for (int f = 0; f < ds.fieldCount(); ++f)
                out.push_back(ds.textAt(r, f));
        return out;
    }

    static bool waitForFinish(Dataset &ds)
    {
        QElapsedTimer t;
        t.start();
        while (ds.isFetching() && t.elapsed() < 20000)
            QCoreApplication::processEvents();
        return !ds.isFetching();
    }

    static QTemporaryDir *s_dir;
    LineoDatabase m_db;
};

QTemporaryDir *IncrementalTest::s_dir = nullptr;

struct StatementCase
{
    const char *name;
    QString sql;
    QVariantMap params;
};

class IncrementalStatementTest : public IncrementalTest, public ::testing::WithParamInterface<StatementCase> {};

// The rows arrive in order, each once, in contiguous chunks after the first rows, and end as
// the plain open has them, with the same field kinds (also when a later row decides a kind).
TEST_P(IncrementalStatementTest, ArrivesInOrderAndCompletelyAsAPlainOpen)
{
    const StatementCase &c = GetParam();
    Dataset plain(&m_db);
    plain.setSql(c.sql);
    for (auto it = c.params.begin(); it != c.params.end(); ++it)
        plain.setParam(it.key(), it.value());
    plain.open();

    Dataset ds(&m_db);
    ds.setIncrementalFetch(FirstRows);
    ds.setSql(c.sql);
    for (auto it = c.params.begin(); it != c.params.end(); ++it)
        ds.setParam(it.key(), it.value());
    QSignalSpy fetched(&ds, &Dataset::rowsFetched);
    QSignalSpy finished(&ds, &Dataset::fetchFinished);
    QSignalSpy resets(&ds, &Dataset::reset);
    ds.open();
    ASSERT_TRUE(ds.isOpen());
    EXPECT_EQ(ds.recordCount(), std::min(FirstRows, plain.recordCount()));
    EXPECT_EQ(ds.isFetching(), plain.recordCount() > FirstRows);
    EXPECT_EQ(ds.recNo(), plain.recordCount() ? 1 : 0);
    ASSERT_TRUE(waitForFinish(ds));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(resets.count(), 1);   // the open only
    int next = std::min(FirstRows, plain.recordCount());
    for (const QList<QVariant> &signal : fetched) {
        EXPECT_EQ(signal.at(0).toInt(), next);
        EXPECT_GT(signal.at(1).toInt(), 0);
        next += signal.at(1).toInt();
    }
    EXPECT_EQ(next, plain.recordCount());
    EXPECT_EQ(cells(ds), cells(plain));
    EXPECT_EQ(ds.recNo(), plain.recordCount() ? 1 : 0);
    if (std::string(c.name) == "CrossJoin") {
        ASSERT_EQ(ds.recordCount(), N * 20);
        for (int r = 0; r < ds.recordCount(); r += 997)
            ASSERT_EQ(ds.valueAt(r, 0).toLongLong() * 100 + ds.valueAt(r, 1).toLongLong(),
                      qint64(r / 20 + 1) * 100 + r % 20 + 1) << r;
    }
    EXPECT_TRUE(ds.fetchError().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Statements, IncrementalStatementTest, ::testing::Values(
    StatementCase{"AllInStoredOrder", u"SELECT Name_ID, Name1, Surname, Birth_Year FROM Names01"_s, {}},
    StatementCase{"OrderedWithParameter",
                  u"SELECT Name_ID, Name1 FROM Names01 WHERE Name1 LIKE :p ORDER BY Name_ID DESC"_s,
                  {{u"p"_s, u"Имя 1*"_s}}},
    // The kinds of the expressions are decided by rows long after the first ones.
    StatementCase{"LateKinds",
                  u"SELECT Name_ID, IIf(Name_ID > 2900, Name_ID / 4, 1) AS q, IIf(Name_ID < 2990, Null, Name1) AS t "
                  "FROM Names01 ORDER BY Name_ID"_s, {}},
    // Sixty thousand rows: past the first segment of stored rows.
    StatementCase{"CrossJoin",
                  u"SELECT a.Name_ID AS x, b.Name_ID AS y FROM Names01 a, Names01 b WHERE b.Name_ID <= 20 "
                  "ORDER BY a.Name_ID, b.Name_ID"_s, {}},
    StatementCase{"FewRows", u"SELECT Name_ID FROM Names01 WHERE Name_ID < 5 ORDER BY Name_ID"_s, {}},
    StatementCase{"NoRows", u"SELECT Name_ID FROM Names01 WHERE Name_ID < 0"_s, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// What needs the whole result reads the rest first and then does what it does on it.
TEST_F(IncrementalTest, LastSortLocateAndMovesDuringTheFetchSeeTheWholeResult)
{
    const QString sql = u"SELECT Name_ID, Birth_Year, Name1 FROM Names01"_s;
    const auto start = [&](Dataset &ds) {
        ds.setIncrementalFetch(FirstRows);
        ds.setSql(sql);
        ds.open();
        ASSERT_TRUE(ds.isFetching());
        ASSERT_EQ(ds.recordCount(), FirstRows);
    };
    const int idField = 0;
    {
        Dataset ds(&m_db);
        start(ds);
        QSignalSpy finished(&ds, &Dataset::fetchFinished);
        ds.last();
        EXPECT_FALSE(ds.isFetching());
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(ds.recNo(), N);
        EXPECT_EQ(ds.asInteger(u"Name_ID"_s), storedId(N - 1));
    }
    {
        Dataset ds(&m_db);
        start(ds);
        ds.sortBy(u"[Name_ID] DESC"_s);
        ASSERT_EQ(ds.recordCount(), N);
        for (int r = 0; r < N; ++r)
            ASSERT_EQ(ds.valueAt(r, idField).toLongLong(), N - r);
    }
    {
        Dataset ds(&m_db);
        start(ds);
        // A person in the rows already read does not need the rest.
        ASSERT_TRUE(ds.locate(u"Name_ID"_s, storedId(3)));
        EXPECT_EQ(ds.recNo(), 4);
        EXPECT_TRUE(ds.isFetching());
        ASSERT_TRUE(ds.locate(u"Name1"_s, u"имя %1"_s.arg(storedId(2500))));
        EXPECT_EQ(ds.recNo(), 2501);
        EXPECT_FALSE(ds.isFetching());
        EXPECT_FALSE(ds.locate(u"Name_ID"_s, N + 1));
        EXPECT_EQ(ds.recNo(), 2501);
    }
    {
        Dataset ds(&m_db);
        start(ds);
        ASSERT_TRUE(ds.moveTo(2000));
        EXPECT_EQ(ds.asInteger(u"Name_ID"_s), storedId(1999));
        EXPECT_EQ(ds.recordCount(), N);
    }
    {
        Dataset ds(&m_db);
        start(ds);
        // Walking past the rows read reads on.
        std::vector<qint64> walked;
        for (ds.first(); !ds.eof(); ds.next())
            walked.push_back(ds.asInteger(u"Name_ID"_s));
        ASSERT_EQ(int(walked.size()), N);
        for (int k = 0; k < N; ++k)
            ASSERT_EQ(walked[size_t(k)], storedId(k));
    }
}

// A sort set before the open holds the rows back until all are read, then shows them sorted.
TEST_F(IncrementalTest, SortedResultShowsOnlyWhenComplete)
{
    Dataset ds(&m_db);
    ds.setIncrementalFetch(FirstRows);
    ds.setSql(u"SELECT Name_ID, Birth_Year FROM Names01"_s);
    ds.setSort(u"[Birth_Year] DESC, [Name_ID]"_s);
    QSignalSpy fetched(&ds, &Dataset::rowsFetched);
    ds.open();
    EXPECT_TRUE(ds.isFetching());
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_EQ(ds.recNo(), 0);
    QSignalSpy resets(&ds, &Dataset::reset);
    ASSERT_TRUE(waitForFinish(ds));
    EXPECT_EQ(fetched.count(), 0);
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(ds.recordCount(), N);
    EXPECT_EQ(ds.recNo(), 1);
    qint64 previousYear = 10, previousId = 0;
    for (int r = 0; r < N; ++r) {
        const qint64 year = ds.valueAt(r, 1).toLongLong(), id = ds.valueAt(r, 0).toLongLong();
        ASSERT_TRUE(year < previousYear || (year == previousYear && id > previousId)) << r;
        previousYear = year;
        previousId = id;
    }
}

TEST_F(IncrementalTest, CloseStopsTheFetchAndTheNextOpenStartsAgain)
{
    Dataset ds(&m_db);
    ds.setIncrementalFetch(FirstRows);
    ds.setSql(u"SELECT Name_ID FROM Names01"_s);
    QSignalSpy fetched(&ds, &Dataset::rowsFetched);
    QSignalSpy finished(&ds, &Dataset::fetchFinished);
    ds.open();
    ASSERT_TRUE(ds.isFetching());
    ds.close();
    EXPECT_FALSE(ds.isFetching());
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(fetched.count(), 0);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(ds.recordCount(), 0);
    ds.open();
    ASSERT_TRUE(waitForFinish(ds));
    EXPECT_EQ(ds.recordCount(), N);
    EXPECT_EQ(finished.count(), 1);
    // An open during a fetch starts over as well.
    ds.open();
    ASSERT_TRUE(ds.isFetching());
    ds.open();
    ASSERT_TRUE(waitForFinish(ds));
    EXPECT_EQ(ds.recordCount(), N);
    EXPECT_EQ(finished.count(), 2);
}

// The dataset keeps the working copy it opened with: closing and opening the database
// meanwhile changes nothing in its rows.
TEST_F(IncrementalTest, ReopeningTheDatabaseDuringTheFetchLeavesItWhole)
{
    Dataset plain(&m_db);
    plain.setSql(u"SELECT Name_ID, Name1 FROM Names01 ORDER BY Name1"_s);
    plain.open();

    Dataset ds(&m_db);
    ds.setIncrementalFetch(FirstRows);
    ds.setSql(plain.sql());
    ds.open();
    ASSERT_TRUE(ds.isFetching());
    m_db.close();
    QCoreApplication::processEvents();
    QString error;
    ASSERT_TRUE(m_db.open(&error)) << error.toStdString();
    Dataset other(&m_db);
    other.setSql(u"SELECT count(*) AS c FROM Names01"_s);
    other.open();
    EXPECT_EQ(other.asInteger(u"c"_s), N);
    ASSERT_TRUE(waitForFinish(ds));
    EXPECT_EQ(cells(ds), cells(plain));
}

// A detail statement fetched incrementally shows only the master's rows as they arrive.
TEST_F(IncrementalTest, DetailFiltersTheArrivingRows)
{
    Dataset master(&m_db);
    master.setSql(u"SELECT Name_ID FROM Names01 WHERE Name_ID IN (40, 1234) ORDER BY Name_ID"_s);
    master.open();
    Dataset ds(&m_db);
    ds.setIncrementalFetch(FirstRows);
    ds.setSql(u"SELECT Name_ID, Father_ID FROM Names01"_s);
    ds.setMaster(&master, u"Name_ID"_s, u"Father_ID"_s);
    const auto children = [&] {
        std::vector<qint64> v;
        for (int r = 0; r < ds.recordCount(); ++r)
            v.push_back(ds.valueAt(r, 0).toLongLong());
        std::sort(v.begin(), v.end());
        return v;
    };
    ds.open();
    ASSERT_TRUE(ds.isFetching());
    master.next();      // to 1234 while rows still arrive
    ASSERT_TRUE(waitForFinish(ds));
    EXPECT_EQ(children(), (std::vector<qint64>{2468, 2469}));
    master.first();
    EXPECT_EQ(children(), (std::vector<qint64>{80, 81}));
}

// The model appends the arriving rows without a reset; the current row stays where the
// reader put it.
TEST_F(IncrementalTest, ModelInsertsTheArrivingRowsAndKeepsTheCurrentRow)
{
    Dataset ds(&m_db);
    ds.setIncrementalFetch(FirstRows);
    ds.setSql(u"SELECT Name_ID, Name1 FROM Names01"_s);
    DatasetModel model(&ds);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    ds.open();
    ASSERT_EQ(model.rowCount(), FirstRows);
    EXPECT_EQ(resets.count(), 1);
    ASSERT_TRUE(model.setCurrentRow(4));
    ASSERT_TRUE(waitForFinish(ds));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), N);
    int next = FirstRows;
    for (const QList<QVariant> &signal : inserted) {
        EXPECT_EQ(signal.at(1).toInt(), next);
        next = signal.at(2).toInt() + 1;
    }
    EXPECT_EQ(next, N);
    EXPECT_EQ(model.currentRow(), 4);
    EXPECT_EQ(model.index(N - 1, 0).data(Qt::EditRole).toLongLong(), storedId(N - 1));

    // While the controls are disabled nothing is inserted; they reset the model when resumed.
    ds.open();
    resets.clear();
    inserted.clear();
    {
        Dataset::ControlsGuard guard(ds);
        ASSERT_TRUE(waitForFinish(ds));
        EXPECT_EQ(inserted.count(), 0);
        EXPECT_EQ(model.rowCount(), FirstRows);
    }
    EXPECT_GE(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), N);
}

} // namespace
