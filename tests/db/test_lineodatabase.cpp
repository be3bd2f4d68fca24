#include "db/sql/jetsql.h"
#include "db/connection/lineodatabase.h"
#include "db/jet/jetreader.h"
#include "db/jetwriter/lineofilebuilder.h"
#include "db/schema/schema.h"
#include "support/oracle.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString firstSurname(const LineoDatabase &db)
{
    auto copy = db.workingCopy();
    if (!copy)
        return {};
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(copy->handle(), "SELECT Surname FROM Names01 ORDER BY rowid", -1, &s, nullptr);
    QString out;
    if (sqlite3_step(s) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return out;
}

// Restores an environment variable when the test ends.
class EnvGuard
{
public:
    explicit EnvGuard(const char *name) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

class LineoDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("LINEO_CACHE_DIR", QFile::encodeName(m_dir.filePath(u"cache"_s)));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(u"config"_s)));
        qunsetenv("LINEO_DB_PASSWORD");
        m_oldCwd = QDir::currentPath();
        m_program = m_dir.filePath(u"program"_s);
        QDir().mkpath(m_program);
        ASSERT_TRUE(QDir::setCurrent(m_program));
    }
    void TearDown() override { QDir::setCurrent(m_oldCwd); }

    void writePersons(const QString &path, const QString &surname, const QString &password = {})
    {
        LineoFileBuilder b(path);
        if (!password.isEmpty())
            b.setPassword(password);
        b.setTableDates(u"Titles"_s, jet::toJetDate(2001, 1, 1), jet::toJetDate(2009, 9, 9));
        b.addRow(u"Names01"_s, QVariantMap{{u"Name_ID"_s, 1}, {u"Surname"_s, surname}, {u"Birth_Date"_s, QDate(1533, 8, 25)}});
        QString error;
        ASSERT_TRUE(b.finish(&error)) << error.toStdString();
    }

    EnvGuard m_cacheEnv{"LINEO_CACHE_DIR"};
    EnvGuard m_configEnv{"XDG_CONFIG_HOME"};
    EnvGuard m_passwordEnv{"LINEO_DB_PASSWORD"};
    QTemporaryDir m_dir;
    QString m_oldCwd;
    QString m_program;
};

TEST_F(LineoDatabaseTest, FailureMessageIsFixed)
{
    EXPECT_EQ(LineoDatabase::failureMessage(), u"Нет доступа или неверный формат базы данных!"_s);
}

TEST_F(LineoDatabaseTest, OpensLineoMdbOfTheWorkingDirectory)
{
    writePersons(m_program + u"/Lineo.mdb"_s, u"Рюрикович"_s);
    LineoDatabase db;
    EXPECT_EQ(db.fileName(), u"Lineo.mdb"_s);
    int opened = 0, closed = 0;
    QObject::connect(&db, &LineoDatabase::opened, &db, [&] { ++opened; });
    QObject::connect(&db, &LineoDatabase::closed, &db, [&] { ++closed; });
    QString error;
    ASSERT_TRUE(db.open(&error)) << error.toStdString();
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(firstSurname(db), u"Рюрикович"_s);
    EXPECT_EQ(db.workingCopy()->sourcePath(), QFileInfo(m_program + u"/Lineo.mdb"_s).canonicalFilePath());
    EXPECT_EQ(db.tableLastChanged(u"TITLES"_s), jet::toJetDate(2009, 9, 9));
    EXPECT_THROW(db.tableLastChanged(u"NoSuchTable"_s), SqlError);

    db.close();
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(db.workingCopy());
    EXPECT_THROW(db.tableLastChanged(u"Titles"_s), SqlError);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(LineoDatabaseTest, StartedElsewhereFindsNoDatabaseUnlessOneIsThere)
{
    writePersons(m_program + u"/Lineo.mdb"_s, u"Рюрикович"_s);
    const QString elsewhere = m_dir.filePath(u"elsewhere"_s);
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QDir::setCurrent(elsewhere));
    LineoDatabase db;
    QString error;
    EXPECT_FALSE(db.open(&error));
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(error.isEmpty());

    writePersons(elsewhere + u"/Lineo.mdb"_s, u"Гедиминович"_s);
    ASSERT_TRUE(db.open(&error)) << error.toStdString();
    EXPECT_EQ(firstSurname(db), u"Гедиминович"_s);
}

TEST_F(LineoDatabaseTest, EveryKindOfBadFileFailsToOpen)
{
    const QString access = test::sharedDataDir() + u"/access/"_s;
    QByteArray real;
    {
        const QString tmp = m_dir.filePath(u"real.mdb"_s);
        writePersons(tmp, u"Романов"_s);
        real = fileBytes(tmp);
    }
    QByteArray random(64 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);

    const struct
    {
        const char *name;
        std::function<void(const QString &)> make; // writes Lineo.mdb, or not
        const char *password;
        bool sharedData = false; // copies a file of the shared data
    } cases[] = {
        {"missing", [](const QString &) {}, ""},
        {"empty", [](const QString &p) { writeBytes(p, {}); }, ""},
        {"random bytes", [&](const QString &p) { writeBytes(p, random); }, ""},
        {"text file", [](const QString &p) { writeBytes(p, "Standard Jet DB, but not really\n"); }, ""},
        {"real file cut to its header", [&](const QString &p) { writeBytes(p, real.left(4096)); }, ""},
        {"real file cut to two pages", [&](const QString &p) { writeBytes(p, real.left(8192)); }, ""},
        {"real file cut in the middle of a page", [&](const QString &p) { writeBytes(p, real.left(real.size() / 2 + 100)); }, ""},
        {"Jet 3 file", [&](const QString &p) { QFile::copy(access + u"V1997-test.mdb"_s, p); }, "", true},
        {"a folder", [](const QString &p) { QDir().mkpath(p); }, ""},
        {"protected file, no password", [&](const QString &p) { QFile::copy(access + u"password-V2000_with-password.mdb"_s, p); }, "", true},
        {"protected file, wrong password", [&](const QString &p) { QFile::copy(access + u"password-V2000_with-password.mdb"_s, p); }, "Password", true},
        {"protected file, longer password", [&](const QString &p) { QFile::copy(access + u"password-V2003_with-password.mdb"_s, p); }, "password1", true},
    };
    for (const auto &c : cases) {
        if (c.sharedData && !test::sharedDataMissing().empty())
            continue; // reported as skipped below
        SCOPED_TRACE(c.name);
        const QString path = m_program + u"/Lineo.mdb"_s;
        QFile::remove(path);
        QDir(path).removeRecursively();
        c.make(path);
        if (c.sharedData) {
            ASSERT_TRUE(QFileInfo::exists(path));
        }
        LineoDatabase db;
        db.setPassword(QString::fromUtf8(c.password));
        db.setReadOnly(true);
        QString error;
        EXPECT_FALSE(db.open(&error));
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(db.workingCopy());
        EXPECT_FALSE(error.isEmpty());
        if (*c.password) {
            EXPECT_FALSE(error.contains(QString::fromUtf8(c.password))) << error.toStdString();
        }
    }
    LINEO_SKIP_WITHOUT_SHARED_DATA();
}

TEST_F(LineoDatabaseTest, PasswordComesFromTheDeployment)
{
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    const QString path = m_program + u"/Lineo.mdb"_s;
    writePersons(path, u"Романов"_s, u"password"_s);
    const QString conf = m_dir.filePath(u"config/lineon/database.conf"_s);
    QDir().mkpath(QFileInfo(conf).path());

    const struct
    {
        const char *name;
        const char *env;      // null: unset
        const char *confText; // null: no file
        bool opens;
    } cases[] = {
        {"nothing", nullptr, nullptr, false},
        {"environment", "password", nullptr, true},
        {"wrong environment wins over a right file", "Zx9-secret", "[Database]\r\nPassword=password\r\n", false},
        {"file", nullptr, "[Database]\r\nPassword=password\r\n", true},
        {"file, other section", nullptr, "[Other]\r\nPassword=password\r\n", false},
        {"file, quoted and spaced", nullptr, "; deployment\n[database]\n  password = \"password\"  \n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.env)
            qputenv("LINEO_DB_PASSWORD", c.env);
        else
            qunsetenv("LINEO_DB_PASSWORD");
        QFile::remove(conf);
        if (c.confText)
            writeBytes(conf, c.confText);
        LineoDatabase db;
        QString error;
        EXPECT_EQ(db.open(&error), c.opens) << error.toStdString();
        if (c.env) {
            EXPECT_FALSE(error.contains(QString::fromUtf8(c.env))) << error.toStdString();
        }
    }
}

TEST_F(LineoDatabaseTest, ReopenLeavesCopiesInUseAlone)
{
    const QString path = m_program + u"/Lineo.mdb"_s;
    writePersons(path, u"Романов"_s);
    LineoDatabase db;
    ASSERT_TRUE(db.open());
    std::shared_ptr<WorkingCopy> held = db.workingCopy();

    // Activation again with the same file, then with a changed file.
    ASSERT_TRUE(db.open());
    EXPECT_TRUE(db.workingCopy()->fromCache());
    writePersons(path, u"Шуйский"_s);
    ASSERT_TRUE(db.open());
    EXPECT_FALSE(db.workingCopy()->fromCache());
    EXPECT_EQ(firstSurname(db), u"Шуйский"_s);

    // The dataset that kept the first copy still reads it.
    sqlite3_stmt *s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(held->handle(), "SELECT Surname FROM Names01", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0))), u"Романов"_s);
    sqlite3_finalize(s);

    // A failed activation closes the connection but not the held copy.
    QFile::remove(path);
    EXPECT_FALSE(db.open());
    EXPECT_FALSE(db.workingCopy());
    EXPECT_EQ(held->catalog().table(u"Names01"_s)->rowCount, 1);
}

TEST_F(LineoDatabaseTest, StatementsCannotWrite)
{
    writePersons(m_program + u"/Lineo.mdb"_s, u"Романов"_s);
    LineoDatabase db;
    ASSERT_TRUE(db.open());
    char *message = nullptr;
    EXPECT_NE(sqlite3_exec(db.workingCopy()->handle(), "DELETE FROM Names01", nullptr, nullptr, &message), SQLITE_OK);
    sqlite3_free(message);
    EXPECT_EQ(firstSurname(db), u"Романов"_s);
}

// Writes a Jet 4 file with the tables of the person database except `left out`.
void writeWithout(const QString &path, const QStringList &leftOut)
{
    jet::JetWriter writer(path);
    for (const schema::Table &t : schema::tables()) {
        if (leftOut.contains(t.name))
            continue;
        std::vector<jet::WriterColumn> columns;
        for (const schema::Column &c : t.columns)
            columns.push_back({c.name, c.type, c.maxChars, c.autoNumber, c.required});
        writer.addTable(t.name, columns);
    }
    QString error;
    ASSERT_TRUE(writer.finish(&error)) << error.toStdString();
}

TEST_F(LineoDatabaseTest, AJetFileWithoutThePersonTablesIsNoPersonDatabase)
{
    const QString path = m_program + u"/Lineo.mdb"_s;
    const struct
    {
        const char *name;
        std::function<void()> make;
        const char *missing; // a table the error names
    } cases[] = {
        {"a Jet file of other tables", [&] {
             jet::JetWriter writer(path);
             writer.addTable(u"Table1"_s, {{u"ID"_s, jet::ColumnType::Long}, {u"Text"_s, jet::ColumnType::Text, 50}});
             ASSERT_TRUE(writer.finish());
         }, "Names01"},
        {"no person table", [&] { writeWithout(path, {u"Names01"_s}); }, "Names01"},
        {"no classifiers", [&] { writeWithout(path, {u"Classifiers"_s}); }, "Classifiers"},
        {"only the person table", [&] {
             QStringList others;
             for (const schema::Table &t : schema::tables())
                 if (t.name != u"Names01"_s)
                     others << t.name;
             writeWithout(path, others);
         }, "Spouses"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        c.make();
        ASSERT_TRUE(QFileInfo::exists(path));
        LineoDatabase db;
        QString error;
        EXPECT_FALSE(db.open(&error));
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(db.workingCopy());
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.missing))) << error.toStdString();
    }
    // Every table there, even empty: a person database.
    QFile::remove(path);
    writeWithout(path, {});
    LineoDatabase db;
    QString error;
    EXPECT_TRUE(db.open(&error)) << error.toStdString();
}

// A FIFO, a device or any other file that is not a regular file fails to open at once; the
// open never waits for a writer.
TEST_F(LineoDatabaseTest, OnlyARegularFileIsOpened)
{
    const QString path = m_program + u"/Lineo.mdb"_s;
    const QByteArray native = QFile::encodeName(path);
    const QString fifo = m_dir.filePath(u"fifo"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct
    {
        const char *name;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(native.constData(), 0600), 0); }},
        {"a link to a FIFO", [&] { ASSERT_TRUE(QFile::link(fifo, path)); }},
        {"a link to a device", [&] { ASSERT_TRUE(QFile::link(u"/dev/zero"_s, path)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        c.make();
        // Should the open wait on a FIFO after all, a writer comes after five seconds and ends
        // the wait, so that the test fails instead of hanging.
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::thread rescuer([&] {
            std::unique_lock lock(mutex);
            if (done.wait_for(lock, std::chrono::seconds(5), [&] { return finished; }))
                return;
            for (const QString &f : {path, fifo}) {
                const int w = ::open(QFile::encodeName(f).constData(), O_WRONLY | O_NONBLOCK);
                if (w >= 0)
                    ::close(w);
            }
        });
        QElapsedTimer clock;
        clock.start();
        LineoDatabase db;
        QString error;
        const bool opened = db.open(&error);
        const qint64 elapsed = clock.elapsed();
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_all();
        rescuer.join();
        EXPECT_FALSE(opened);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_LT(elapsed, 5000) << "the open waited on the file";
    }
}

// A declared row count that differs from the rows read (Access can leave it stale) opens the
// file and tells the reader once, naming the table and both counts.
TEST_F(LineoDatabaseTest, AStaleRowCountOpensWithAWarningToldOnce)
{
    const QString path = m_program + u"/Lineo.mdb"_s;
    writePersons(path, u"Романов"_s);
    {
        jet::OpenError e;
        const auto reader = jet::JetReader::open(path, {}, &e);
        ASSERT_TRUE(reader);
        const qint64 at = qint64(reader->table(u"Names01"_s)->defPage) * jet::PageSize + 16;
        QByteArray bytes = fileBytes(path);
        jet::writeU32(reinterpret_cast<uint8_t *>(bytes.data()) + at, 37);
        writeBytes(path, bytes);
    }
    const QString expected = u"В таблице «Names01» прочитано записей: 1, а в описании таблицы указано: 37."_s;
    LineoDatabase db;
    QStringList told;
    QObject::connect(&db, &LineoDatabase::warningsFound, &db, [&](const QStringList &w) { told += w; });
    for (int activation = 0; activation < 3; ++activation) {
        SCOPED_TRACE(activation);
        QString error;
        ASSERT_TRUE(db.open(&error)) << error.toStdString();
        EXPECT_EQ(db.warnings(), QStringList{expected});
        EXPECT_EQ(firstSurname(db), u"Романов"_s);
    }
    EXPECT_EQ(told, QStringList{expected});
    db.close();
    EXPECT_TRUE(db.warnings().isEmpty());

    // lineo-cli answers as usual and says it on stderr.
    QByteArray out, err;
    EXPECT_EQ(test::runProgram(test::cliPath(), {u"info"_s}, &out, &err, m_program), 0) << err.toStdString();
    EXPECT_TRUE(out.startsWith("Версия базы персон - 1\n")) << out.toStdString();
    EXPECT_EQ(QString::fromUtf8(err), expected + u'\n');

    // A file whose counts agree has nothing to tell.
    writePersons(path, u"Романов"_s);
    ASSERT_TRUE(db.open());
    EXPECT_TRUE(db.warnings().isEmpty());
}

} // namespace
