/*
 * Tests the SQLite working copy that WorkingCopy::open makes of a Jet file, and the cache it is
 * kept in. Most tests write a Jet file into a temporary folder, open it, and let
 * expectCopyMatchesFile compare the copy with a fresh read of the same file by JetReader. The
 * cache tests then change the source, damage the cached files, age them or open from several
 * processes, and look at fromCache() to see whether the next open imported again. All of them
 * reach the cache through the environment variable LINEO_CACHE_DIR, which the fixture points at a
 * folder of its own before the first open.
 */
#include "db/jet/jetreader.h"
#include "db/jetwriter/lineofilebuilder.h"
#include "db/sql/sqlfunctions.h"
#include "db/sql/sqliteutil.h"
#include "db/workingcopy/cachelock.h"
#include "db/workingcopy/workingcopy.h"
#include "db/workingcopy/workingcopybuilder.h"
#include "gen/persongenerator.h"
#include "support/oracle.h"

#include <QDate>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <functional>
#include <thread>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lineo;
using namespace Qt::StringLiterals;
using jet::ColumnType;
using jet::OpenError;
using jet::Value;

// GoogleTest finds PrintTo through the namespace of the argument's type. QString is global, so
// this one has to stand outside the unnamed namespace below.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A file that cannot be opened reads as empty, the same as a file of no bytes.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT in a helper leaves the helper and not the test that called it: the failure is
// recorded, but the test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// When stat fails the struct keeps its zeros, so a missing file seems to date from 1970 and fails
// any check for a recent time.
struct timespec mtimeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

// Zero stands for a missing file; a caller that compares inodes should first rule it out.
quint64 inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

double jetDate(int y, int m, int d) { return jet::toJetDate(y, m, d); }

// One stored SQLite value, as the tests compare them.
struct Stored
{
    // Just the member that fits the type is filled and the others keep their defaults, which is
    // what lets operator== compare all of them.
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // text (UTF-8) or blob

    // The type counts as well as the value: the integer 1 and the real 1.0 are different here,
    // though SQL calls them equal. That is how a wrong column affinity shows up.
    bool operator==(const Stored &o) const
    {
        return type == o.type && integer == o.integer && real == o.real && bytes == o.bytes;
    }
    static Stored null() { return {}; }
    static Stored i(qint64 v) { return {SQLITE_INTEGER, v, 0, {}}; }
    static Stored r(double v) { return {SQLITE_FLOAT, 0, v, {}}; }
    static Stored t(const QString &v) { return {SQLITE_TEXT, 0, 0, v.toUtf8()}; }
    static Stored b(const QByteArray &v) { return {SQLITE_BLOB, 0, 0, v}; }
};

// In the same namespace as Stored, so that GoogleTest finds it and prints a readable value in
// place of raw bytes.
void PrintTo(const Stored &s, std::ostream *os)
{
    switch (s.type) {
    case SQLITE_NULL: *os << "NULL"; break;
    case SQLITE_INTEGER: *os << "int " << s.integer; break;
    case SQLITE_FLOAT: *os << "real " << s.real; break;
    case SQLITE_TEXT: *os << "text \"" << s.bytes.toStdString() << '"'; break;
    default: *os << "blob " << s.bytes.toHex().toStdString(); break;
    }
}

Stored column(sqlite3_stmt *s, int i)
{
    Stored v;
    // The type is asked for first, because reading a column as another type can convert it, and
    // its type is undefined after that.
    v.type = sqlite3_column_type(s, i);
    switch (v.type) {
    case SQLITE_INTEGER: v.integer = sqlite3_column_int64(s, i); break;
    case SQLITE_FLOAT: v.real = sqlite3_column_double(s, i); break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // The pointer is fetched before the length, the order SQLite asks for. QByteArray copies
        // the bytes with their explicit length, so zero bytes inside survive and the next step may
        // reuse SQLite's buffer.
        const void *p = v.type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_column_text(s, i)) : sqlite3_column_blob(s, i);
        v.bytes = QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(s, i));
        break;
    }
    default: break;
    }
    return v;
}

// Rows of a query, every column.
std::vector<std::vector<Stored>> query(sqlite3 *db, const QString &sql)
{
    std::vector<std::vector<Stored>> rows;
    sqlite3_stmt *s = nullptr;
    // Bad SQL is recorded as a failure and gives no rows, so the caller's comparison usually fails
    // as well.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db);
        return rows;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::vector<Stored> row;
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            row.push_back(column(s, i));
        rows.push_back(std::move(row));
    }
    // The loop also ends on an error. Without this check a query that broke off halfway would look
    // like one with fewer rows.
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(s);
    return rows;
}

QStringList declaredTypes(sqlite3 *db, const QString &table)
{
    QStringList out;
    sqlite3_stmt *s = nullptr;
    // The statement is prepared but not run: the declared types are known after preparing. On an
    // error the single entry "error" comes back, which matches no list of real types.
    const QString sql = QStringLiteral("SELECT * FROM \"%1\" LIMIT 0").arg(table);
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
        return {QStringLiteral("error")};
    for (int i = 0; i < sqlite3_column_count(s); ++i)
        out << QString::fromUtf8(sqlite3_column_decltype(s, i));
    sqlite3_finalize(s);
    return out;
}

// A number in a column of NUMERIC affinity (DATETIME, CURRENCY, NUMERIC): SQLite keeps a
// whole value as an integer, which reads back as the same double.
Stored numeric(double v)
{
    // The limit of 9.0e15 lies just below 2^53, so every whole double that passes converts to an
    // integer exactly. The date 9 June 1672 is a whole day number and is expected as an integer,
    // while a time of noon adds 0.5 and stays real.
    if (v == std::floor(v) && std::fabs(v) < 9.0e15)
        return Stored::i(qint64(v));
    return Stored::r(v);
}

// What the working copy must hold for a value the Jet reader returns.
Stored expectedFor(ColumnType type, const Value &v)
{
    // The column type settles it here whatever kind the value has: true is stored as -1, as Jet
    // has it, not as 1.
    if (type == ColumnType::Bool)
        return Stored::i(v.boolean ? -1 : 0);
    // SQLite gives a column declared DOUBLE the REAL affinity, which stores the whole number 2 as
    // 2.0. For these columns an integer from the reader is therefore expected as a real.
    const bool realAffinity = type == ColumnType::Float || type == ColumnType::Double;
    switch (v.kind) {
    case Value::Kind::Null: return Stored::null();
    case Value::Kind::Bool: return Stored::i(v.boolean ? -1 : 0);
    case Value::Kind::Int: return realAffinity ? Stored::r(double(v.integer)) : Stored::i(v.integer);
    case Value::Kind::Double:
    case Value::Kind::Date: return realAffinity ? Stored::r(v.real) : numeric(v.real);
    case Value::Kind::Text: return Stored::t(v.text);
    case Value::Kind::Bytes: return Stored::b(v.bytes);
    }
    return {};
}

// The declared name matters beyond display, as SQLite derives the affinity of the column from it:
// INTEGER and DOUBLE get their own, DATETIME and CURRENCY fall to NUMERIC, which is the case
// numeric() covers. Several Jet types share one name, so the name alone does not give the type
// back; the catalog keeps it.
QString expectedDecltype(ColumnType type)
{
    switch (type) {
    case ColumnType::Bool: return QStringLiteral("BOOLEAN");
    case ColumnType::Byte:
    case ColumnType::Short:
    case ColumnType::Long: return QStringLiteral("INTEGER");
    case ColumnType::Money: return QStringLiteral("CURRENCY");
    case ColumnType::Float:
    case ColumnType::Double: return QStringLiteral("DOUBLE");
    case ColumnType::DateTime: return QStringLiteral("DATETIME");
    case ColumnType::Text: return QStringLiteral("TEXT");
    case ColumnType::Memo: return QStringLiteral("LONGTEXT");
    case ColumnType::Binary: return QStringLiteral("VARBINARY");
    case ColumnType::OLE: return QStringLiteral("LONGBINARY");
    case ColumnType::Guid: return QStringLiteral("GUID");
    case ColumnType::Numeric: return QStringLiteral("NUMERIC");
    }
    return {};
}

// Every table of the copy against a fresh scan of the Jet file: same tables in catalog order,
// same columns and declared types, same rows in stored order.
void expectCopyMatchesFile(const WorkingCopy &copy, const QString &mdb, const QString &password = {})
{
    OpenError e;
    QString detail;
    // The file is opened anew and apart from the copy, so the expected values come from the source
    // and not from anything the import kept.
    auto reader = jet::JetReader::open(mdb, password, &e, &detail);
    ASSERT_TRUE(reader) << detail.toStdString();
    const QStringList names = reader->tableNames();
    // A fatal check, since the loop below uses one index for both lists.
    ASSERT_EQ(copy.catalog().tables.size(), size_t(names.size()));
    for (int t = 0; t < names.size(); ++t) {
        const jet::TableDef *def = reader->table(names[t]);
        const SqlTable &table = copy.catalog().tables[size_t(t)];
        SCOPED_TRACE(names[t].toStdString());
        EXPECT_EQ(table.name, def->name);
        EXPECT_EQ(table.dateCreate, def->dateCreate);
        EXPECT_EQ(table.dateUpdate, def->dateUpdate);
        ASSERT_EQ(table.columns.size(), def->columns.size());
        QStringList types;
        for (size_t c = 0; c < def->columns.size(); ++c) {
            EXPECT_EQ(table.columns[c].name, def->columns[c].name);
            EXPECT_EQ(table.columns[c].type, def->columns[c].type);
            types << expectedDecltype(def->columns[c].type);
        }
        // The table is asked for by its bare name, so it does not matter whether the main file or
        // a side part of the copy holds it.
        EXPECT_EQ(declaredTypes(copy.handle(), def->name), types);

        std::vector<std::vector<Stored>> expected;
        reader->scan(*def, [&](const std::vector<Value> &row) {
            std::vector<Stored> r;
            for (size_t c = 0; c < row.size(); ++c)
                r.push_back(expectedFor(def->columns[c].type, row[c]));
            expected.push_back(std::move(r));
            return true;
        });
        // The rowid carries the stored order of the Jet file. Without ORDER BY SQLite promises no
        // order, and the comparison row by row would mean nothing.
        const auto rows = query(copy.handle(), QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(def->name));
        EXPECT_EQ(table.rowCount, qint64(expected.size()));
        // Fatal, because the loop below indexes both lists with the same r.
        ASSERT_EQ(rows.size(), expected.size());
        for (size_t r = 0; r < rows.size(); ++r)
            ASSERT_EQ(rows[r], expected[r]) << "row " << r;
        // With the row count already checked, a minimum of 1 and a maximum of n leave no gap: n
        // different whole numbers between 1 and n must be all of them. An empty table gives two
        // nulls here and is left out.
        const auto rowids = query(copy.handle(), QStringLiteral("SELECT min(rowid), max(rowid) FROM \"%1\"").arg(def->name));
        if (!expected.empty()) {
            EXPECT_EQ(rowids[0], (std::vector<Stored>{Stored::i(1), Stored::i(qint64(expected.size()))}));
        }
    }
    // The main file's indexes are written in bulk, not by SQLite: SQLite must find them sound.
    EXPECT_EQ(query(copy.handle(), QStringLiteral("PRAGMA main.integrity_check")),
              (std::vector<std::vector<Stored>>{{Stored::t(u"ok"_s)}}));
}

// Gives each test its own folder, cache and source path. The helpers are public because lambdas in
// ChangedSourceIsImportedAgain call writePersons through a WorkingCopyTest pointer, which
// protected access would not allow.
class WorkingCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_cache = m_dir.filePath(QStringLiteral("cache"));
        // Has to be set before the first open of a test. The folder itself is not created here, so
        // the first open starts without one.
        qputenv("LINEO_CACHE_DIR", QFile::encodeName(m_cache));
        m_mdb = m_dir.filePath(QStringLiteral("Lineo.mdb"));
    }
    // The variable belongs to the whole process; left set, it would point later tests at a folder
    // that is gone.
    void TearDown() override { qunsetenv("LINEO_CACHE_DIR"); }

public:
    // A small person database; `variant` changes a few values so that files differ.
    void writePersons(const QString &path, int variant = 0, const QString &password = {})
    {
        LineoFileBuilder b(path);
        if (!password.isEmpty())
            b.setPassword(password);
        // Whole days are the integer part and the time is the fraction, so + 0.5 means noon.
        b.setTableDates(QStringLiteral("Names01"), jetDate(2003, 5, 17), jetDate(2011, 2, 3) + 0.5);
        // Stored order deliberately not in code order.
        const int codes[] = {7, 3, 11, 1, 5};
        // Each code carries a case of its own: 7 has a nickname, 3 the letter Ё, 11 the flag
        // NoChildren, 1 no father, and 5 an empty surname, which must not turn into null.
        for (int code : codes) {
            // Birth_Year is the value that follows variant: 0 gives 1672 and 3 gives 1675. Row
            // count and the other values stay the same, so files of different variants differ very
            // little.
            QVariantMap p{
                {QStringLiteral("Name_ID"), code},
                {QStringLiteral("Name1"), code == 3 ? QStringLiteral("Ёлка") : QStringLiteral("Пётр")},
                {QStringLiteral("Surname"), code == 5 ? u""_s : QStringLiteral("Романов")},
                {QStringLiteral("Sex"), code % 2 + 1},
                {QStringLiteral("Dinasty"), 2},
                {QStringLiteral("Birth_Year"), 1672 + variant},
                {QStringLiteral("Birth_Date"), QDate(1672, 6, 9)},
                {QStringLiteral("Gr_Birth_Date"), QDate(1672, 6, 19)},
                {QStringLiteral("Death_Date"), QDate(1725, 2, 8)},
                {QStringLiteral("NoChildren"), code == 11},
                {QStringLiteral("Father_ID"), code == 1 ? QVariant() : QVariant(1)},
            };
            // The other four rows do not name NickName at all, and the tests expect null for them.
            if (code == 7)
                p.insert(QStringLiteral("NickName"), QStringLiteral("Великий"));
            b.addRow(QStringLiteral("Names01"), p);
        }
        b.addRow(QStringLiteral("Dynasty"), QVariantMap{{QStringLiteral("Class_ID"), 0}});
        b.addRow(QStringLiteral("Dynasty"), QVariantMap{{QStringLiteral("Class_ID"), 2}, {QStringLiteral("Short_Value"), QStringLiteral("Романовы")}});
        b.addRow(QStringLiteral("Spouses"), QVariantMap{{QStringLiteral("Own_ID"), 7}, {QStringLiteral("Spouse_ID"), 3},
                                                         {QStringLiteral("Start_Date"), QDate(1712, 2, 19)}, {QStringLiteral("Morg"), true}});
        // The text between the quotes has 12 bytes, so a length of 13 takes in the closing zero
        // byte as well. The picture thus checks that a blob is not cut at a zero.
        b.addRow(QStringLiteral("Fotos"), QVariantMap{{QStringLiteral("Name_id"), 7}, {QStringLiteral("Place"), 1},
                                                       {QStringLiteral("Foto"), QByteArray("\xFF\xD8\xFF\xE0 picture", 13)},
                                                       {QStringLiteral("Memos"), QStringLiteral("Портрет")}});
        QString error;
        ASSERT_TRUE(b.finish(&error)) << error.toStdString();
    }

    // A failed open is recorded here but still returns null, so the caller needs an ASSERT of its
    // own before using the copy.
    std::shared_ptr<WorkingCopy> open(const QString &path, const QString &password = {})
    {
        OpenError e = OpenError::None;
        QString detail;
        auto copy = WorkingCopy::open(path, password, &e, &detail);
        EXPECT_TRUE(copy) << detail.toStdString();
        EXPECT_EQ(e, OpenError::None);
        return copy;
    }

protected:
    QTemporaryDir m_dir;
    QString m_cache;
    QString m_mdb;
};

TEST_F(WorkingCopyTest, PersonDatabaseHasEveryTableWithItsTypesAndValues)
{
    writePersons(m_mdb);
    auto copy = open(m_mdb);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->fromCache());
    // The fixture fills just four tables. The rest of the schema must appear too, though without
    // rows.
    for (const schema::Table &t : schema::tables())
        EXPECT_TRUE(copy->catalog().table(t.name)) << t.name.toStdString();
    expectCopyMatchesFile(*copy, m_mdb);
}

TEST_F(WorkingCopyTest, ValuesAreStoredInTheirJetForm)
{
    writePersons(m_mdb);
    auto copy = open(m_mdb);
    ASSERT_TRUE(copy);
    const auto rows = query(copy->handle(), QStringLiteral(
        "SELECT Name_ID, Name1, Surname, NickName, Birth_Date, Gr_Birth_Date, NoChildren, Father_ID "
        "FROM Names01 ORDER BY rowid"));
    ASSERT_EQ(rows.size(), 5u);
    using S = Stored;
    // Both dates are whole days, so they are expected as integers in a DATETIME column.
    const S born = numeric(jetDate(1672, 6, 9));
    const S bornGr = numeric(jetDate(1672, 6, 19));
    const std::vector<std::vector<S>> expected = {
        {S::i(7), S::t(u"Пётр"_s), S::t(u"Романов"_s), S::t(u"Великий"_s), born, bornGr, S::i(0), S::i(1)},
        {S::i(3), S::t(u"Ёлка"_s), S::t(u"Романов"_s), S::null(), born, bornGr, S::i(0), S::i(1)},
        {S::i(11), S::t(u"Пётр"_s), S::t(u"Романов"_s), S::null(), born, bornGr, S::i(-1), S::i(1)},
        {S::i(1), S::t(u"Пётр"_s), S::t(u"Романов"_s), S::null(), born, bornGr, S::i(0), S::null()},
        {S::i(5), S::t(u"Пётр"_s), S::t(u""_s), S::null(), born, bornGr, S::i(0), S::i(1)},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_LT(jetDate(1672, 6, 9), -80000.0); // a date well before 1900 is a negative day number

    EXPECT_EQ(query(copy->handle(), QStringLiteral("SELECT Foto, Memos, Place FROM Fotos")),
              (std::vector<std::vector<S>>{{S::b(QByteArray("\xFF\xD8\xFF\xE0 picture", 13)), S::t(u"Портрет"_s), S::i(1)}}));
    // writePersons sets Morg but not PrDel: a true flag comes back as -1 and a number not given as
    // null, not 0.
    EXPECT_EQ(query(copy->handle(), QStringLiteral("SELECT Morg, PrDel FROM Spouses")),
              (std::vector<std::vector<S>>{{S::i(-1), S::null()}}));

    // Lower case on purpose: the catalog finds a table whatever the case of its name.
    const SqlTable *names = copy->catalog().table(QStringLiteral("names01"));
    ASSERT_TRUE(names);
    EXPECT_EQ(names->dateCreate, jetDate(2003, 5, 17));
    EXPECT_EQ(names->dateUpdate, jetDate(2011, 2, 3) + 0.5);
    EXPECT_EQ(names->rowCount, 5);
    // The copy keeps tables of its own under this prefix. They must not show up among the user's
    // tables.
    for (const SqlTable &t : copy->catalog().tables)
        EXPECT_FALSE(t.name.startsWith(QLatin1String("__lineo"))) << t.name.toStdString();
}

TEST_F(WorkingCopyTest, PrefixAndCodeIndexesExistAndAreUsed)
{
    // Enough varied rows for the planner's statistics to make the indexes worth using.
    {
        LineoFileBuilder b(m_mdb);
        const QString surnames[] = {u"Романов"_s, u"Рюрикович"_s, u"Голицын"_s, u"Ёлкин"_s, u"Шуйский"_s};
        // The divisors spread the values. Over 400 rows, i % 80 leaves 5 persons for each dynasty,
        // while Sex has 200 for each of its two values and each surname stem 80. An index on a
        // column with few rows per value is worth using; one on Sex is not.
        for (int i = 1; i <= 400; ++i) {
            b.addRow(u"Names01"_s, QVariantMap{{u"Name_ID"_s, i}, {u"Father_ID"_s, i / 2}, {u"Mother_ID"_s, 1000 + i / 2},
                                               {u"Surname"_s, QString(surnames[i % 5] + QString::number(i))},
                                               {u"Name1"_s, QStringLiteral("Имя%1").arg(i)},
                                               {u"NickName"_s, QStringLiteral("Прозвище%1").arg(i)},
                                               {u"Dinasty"_s, i % 80}, {u"Sex"_s, i % 2 + 1}, {u"Death_ID"_s, i % 60}});
            b.addRow(u"Spouses"_s, QVariantMap{{u"Own_ID"_s, i}, {u"Spouse_ID"_s, 401 + i}});
            b.addRow(u"Events"_s, QVariantMap{{u"Event_ID"_s, i}, {u"Name_ID_1"_s, i}, {u"Event_Type"_s, i % 40}, {u"Place_ID"_s, i % 90}});
            b.addRow(u"Titles"_s, QVariantMap{{u"Name_ID"_s, i}, {u"Title_ID"_s, i % 70}});
            b.addRow(u"Fotos"_s, QVariantMap{{u"Name_id"_s, i}, {u"Place"_s, i}});
            b.addRow(u"Classifiers"_s, QVariantMap{{u"Class_Type"_s, i % 50}, {u"Class_ID"_s, i}});
        }
        QString error;
        ASSERT_TRUE(b.finish(&error)) << error.toStdString();
    }
    auto copy = open(m_mdb);
    ASSERT_TRUE(copy);
    const SqlTable *names = copy->catalog().table(QStringLiteral("Names01"));
    ASSERT_TRUE(names);
    // foldIndexed marks the columns that a prefix search can serve from an index. Exactly the four
    // name columns of Names01 are expected, and the loop after this requires that no other table
    // has one.
    QStringList folded;
    for (const SqlColumn &c : names->columns)
        if (c.foldIndexed)
            folded << c.name;
    EXPECT_EQ(folded, (QStringList{u"Name1"_s, u"Name2"_s, u"Surname"_s, u"NickName"_s}));
    for (const SqlTable &t : copy->catalog().tables) {
        if (t.name == QLatin1String("Names01"))
            continue;
        for (const SqlColumn &c : t.columns)
            EXPECT_FALSE(c.foldIndexed) << t.name.toStdString() << "." << c.name.toStdString();
    }

    // A prefix search is written as a range whose upper end has the last letter replaced by the
    // next one: from 'ром' up to but not including 'рон' covers whatever starts with "ром". The
    // expression must be jet_fold(column), as SQLite uses an index on an expression only when the
    // query repeats that expression.
    const char *const statements[] = {
        "SELECT * FROM Names01 WHERE jet_fold(Surname) >= 'ром' AND jet_fold(Surname) < 'рон'",
        // Not through the index on Sex, which narrows little.
        "SELECT * FROM Names01 WHERE Sex = 1 AND jet_fold(Surname) >= 'ром' AND jet_fold(Surname) < 'рон'",
        "SELECT * FROM Names01 WHERE jet_fold(NickName) >= 'прозвище1' AND jet_fold(NickName) < 'прозвище2'",
        "SELECT * FROM Names01 WHERE Name_ID = 5",
        "SELECT * FROM Names01 WHERE Father_ID = 1",
        "SELECT * FROM Names01 WHERE Mother_ID = 1001",
        "SELECT * FROM Names01 WHERE Dinasty = 2",
        "SELECT * FROM Names01 WHERE Death_ID = 2",
        "SELECT * FROM Spouses WHERE Own_ID = 3",
        "SELECT * FROM Spouses WHERE Spouse_ID = 403",
        "SELECT * FROM Events WHERE Name_ID_1 = 3",
        "SELECT * FROM Events WHERE Event_Type = 3",
        "SELECT * FROM Events WHERE Place_ID = 3",
        "SELECT * FROM Titles WHERE Name_ID = 3",
        "SELECT * FROM Titles WHERE Title_ID = 3",
        "SELECT * FROM Fotos WHERE Name_id = 3",
        "SELECT * FROM Classifiers WHERE Class_Type = 4",
    };
    for (const char *sql : statements) {
        const auto rows = query(copy->handle(), QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromUtf8(sql));
        QString plan;
        // The last column of EXPLAIN QUERY PLAN is the readable step, the others are numbers.
        for (const auto &r : rows)
            plan += QString::fromUtf8(r.back().bytes) + u'\n';
        EXPECT_TRUE(plan.contains(QLatin1String("USING INDEX"))) << sql << "\n" << plan.toStdString();
        // A search through an index on Sex would name the column in the plan, as in (Sex=?), so
        // its absence shows that the planner chose another index.
        EXPECT_FALSE(plan.contains(QLatin1String("Sex"))) << sql << "\n" << plan.toStdString();
    }
    // The prefix index finds what the folding says, Ё and letter case included.
    const QString lo = jetFold(u"ЕЛК"_s);
    const auto hits = query(copy->handle(), QStringLiteral(
        "SELECT count(*) FROM Names01 WHERE jet_fold(Surname) >= '%1' AND jet_fold(Surname) < '%2'")
        .arg(lo, jetFold(u"елл"_s)));
    EXPECT_EQ(hits, (std::vector<std::vector<Stored>>{{Stored::i(80)}}));
}

TEST_F(WorkingCopyTest, RealAccessFilesAreCopiedAsTheReaderReadsThem)
{
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    const QString dir = test::sharedDataDir() + QStringLiteral("/access/");
    const struct
    {
        const char *file;
        const char *password;
    } files[] = {
        {"V2000-test.mdb", ""}, {"V2003-test.mdb", ""}, {"V2000-numeric.mdb", ""}, {"V2003-numeric.mdb", ""},
        {"V2000-empty.mdb", ""}, {"password-V2000_no-password.mdb", ""},
        {"password-V2000_with-password.mdb", "password"}, {"password-V2003_with-password.mdb", "password"},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.file);
        const QString path = dir + QString::fromUtf8(f.file);
        // The password goes both to the copy and to the comparison, which opens the file a second
        // time. An empty one is passed for files without a password.
        auto copy = open(path, QString::fromUtf8(f.password));
        ASSERT_TRUE(copy);
        expectCopyMatchesFile(*copy, path, QString::fromUtf8(f.password));
    }
}

TEST_F(WorkingCopyTest, LargeFileIsImportedInOrderThroughParallelParts)
{
    // Big enough for the person table to be imported in slices on several threads.
    gen::GeneratorOptions options;
    options.persons = 150000;
    options.seed = 7;
    gen::PersonGenerator generator(options);
    QString error;
    ASSERT_TRUE(generator.write(m_mdb, &error)) << error.toStdString();
    auto copy = open(m_mdb);
    ASSERT_TRUE(copy);
    expectCopyMatchesFile(*copy, m_mdb);
    EXPECT_EQ(copy->catalog().table(u"Names01"_s)->rowCount, 150000);
    // The generated persons are numbered in stored order, so rowid and Name_ID must agree in each
    // row. A slice put in the wrong place would break that even if no row were lost.
    EXPECT_EQ(query(copy->handle(), u"SELECT count(*) FROM Names01 WHERE rowid <> Name_ID"_s),
              (std::vector<std::vector<Stored>>{{Stored::i(0)}}));
}

// An import counts its work up to the whole, and stops when asked at any point of it: no file
// of the copy is left in the cache, and the next open imports again and keeps its copy.
TEST_F(WorkingCopyTest, CancelledImportLeavesNothingAndTheNextOpenImports)
{
    gen::GeneratorOptions options;
    options.persons = 150000; // the person table comes in slices
    options.seed = 5;
    QString error;
    ASSERT_TRUE(gen::PersonGenerator(options).write(m_mdb, &error)) << error.toStdString();
    // Listed beforehand, as the temporary folder is shared with other programs. The check is that
    // the import adds nothing, not that the folder is empty.
    const QStringList before = QDir::temp().entryList({u"lineon-*"_s}, QDir::Files | QDir::Hidden);

    // The share of the work done when the cancel comes: at once, in the rows, in the indexes.
    for (const double at : {0.0, 0.2, 0.5, 0.8}) {
        SCOPED_TRACE(at);
        // A cached copy would be opened without an import, and there would be nothing to cancel.
        QDir(m_cache).removeRecursively();
        ImportProgress progress;
        std::atomic<bool> finished{false};
        double lastSeen = 0;
        bool backwards = false;
        // Runs beside the open, which blocks this thread. It polls the progress, notes whether the
        // fraction ever falls, and cancels once the wanted share is reached.
        std::thread watcher([&] {
            while (!finished.load()) {
                const double f = progress.fraction();
                backwards = backwards || f < lastSeen;
                lastSeen = f;
                // For a share of 0.0 the fraction alone would be enough at once, even before the
                // import starts. Waiting for importing() makes the cancel land inside it.
                if (progress.importing() && f >= at) {
                    progress.cancel();
                    return;
                }
                std::this_thread::yield();
            }
        });
        OpenError e = OpenError::None;
        QString detail;
        auto copy = WorkingCopy::open(m_mdb, {}, &e, &detail, &progress);
        // Lets the watcher leave its loop if the open returned before the share was reached.
        // lastSeen and backwards are plain variables, so they may be read only after the join.
        finished = true;
        watcher.join();
        EXPECT_FALSE(copy);
        EXPECT_TRUE(progress.cancelled());
        EXPECT_FALSE(backwards);
        // No file at all may remain, hidden ones included, so a lock file or a half-written part
        // fails here as well.
        EXPECT_EQ(QDir(m_cache).entryList(QDir::Files | QDir::Hidden), QStringList()) << detail.toStdString();
        EXPECT_EQ(QDir::temp().entryList({u"lineon-*"_s}, QDir::Files | QDir::Hidden), before);
    }

    ImportProgress progress;
    auto copy = WorkingCopy::open(m_mdb, {}, nullptr, nullptr, &progress);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->fromCache());
    EXPECT_EQ(copy->catalog().table(u"Names01"_s)->rowCount, 150000);
    EXPECT_DOUBLE_EQ(progress.fraction(), 1.0);
    copy.reset();
    ImportProgress again;
    copy = WorkingCopy::open(m_mdb, {}, nullptr, nullptr, &again);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->fromCache());
    // An open from the cache leaves the progress untouched: there is no import to count.
    EXPECT_FALSE(again.importing());

    // Cancelled before it starts, an open of a cached copy does not wait for anything.
    copy.reset();
    ImportProgress early;
    early.cancel();
    copy = WorkingCopy::open(m_mdb, {}, nullptr, nullptr, &early);
    EXPECT_TRUE(copy && copy->fromCache());
}

// A copy built into a connection in memory goes on serving statements, long ones too, after the
// progress it was built with is cancelled or gone.
TEST_F(WorkingCopyTest, ACopyInMemoryOutlivesItsProgress)
{
    writePersons(m_mdb);
    OpenError e = OpenError::None;
    auto reader = jet::JetReader::open(m_mdb, {}, &e);
    ASSERT_TRUE(reader);
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    sqlite::Connection memory(raw);
    SqlCatalog catalog;
    QString error;
    {
        // The inner block ends the life of the progress while the connection lives on. A callback
        // left on the connection would point at a dead object when the last query runs.
        ImportProgress progress;
        ASSERT_TRUE(WorkingCopyBuilder::build(*reader, {}, raw, {}, &catalog, &error, nullptr, &progress)) << error.toStdString();
        EXPECT_DOUBLE_EQ(progress.fraction(), 1.0);
        progress.cancel();
        // Counts to 100000 inside SQLite, long enough that a callback still tied to the cancelled
        // progress would get the chance to interrupt the statement.
        EXPECT_EQ(query(raw, u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) "
                             u"SELECT count(*) FROM c"_s),
                  (std::vector<std::vector<Stored>>{{Stored::i(100000)}}));
    }
    EXPECT_EQ(query(raw, u"SELECT count(*) FROM Names01"_s), (std::vector<std::vector<Stored>>{{Stored::i(5)}}));
}

// The lock of a cached copy: shared among readers, exclusive for one writer, never for good.
TEST(CacheLock, SharedAmongReadersExclusiveForOne)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("0123456789abcdef0123456789abcdef.sqlite"));
    const QString path = CacheLock::lockPathFor(copy);
    // The suffix .sqlite is replaced by .lock, not followed by it.
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("0123456789abcdef0123456789abcdef.lock"));
    // Two locks on one path within one process. They have to exclude each other just as two
    // processes would, and the rest of this test depends on that.
    CacheLock a(path), b(path);
    ASSERT_TRUE(a.acquire(CacheLock::Shared, 0));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_TRUE(b.tryAcquire(CacheLock::Shared));
    b.release();
    EXPECT_FALSE(b.tryAcquire(CacheLock::Exclusive));
    EXPECT_FALSE(b.isHeld());
    // A wait that ends without the lock ends in time.
    QElapsedTimer clock;
    clock.start();
    // The lower bound shows that it waited for its 100 ms, the upper one that it did not hang. The
    // upper is generous so that a busy machine does not fail the test.
    EXPECT_FALSE(b.acquire(CacheLock::Exclusive, 100));
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_LT(clock.elapsed(), 5000);
    // A change from shared to exclusive waits for the other reader, not for itself.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        b.release();
    });
    ASSERT_TRUE(b.acquire(CacheLock::Shared, 0));
    // a already holds the lock shared and asks for it alone. It can succeed only once b lets go,
    // about 50 ms after the thread started.
    EXPECT_TRUE(a.acquire(CacheLock::Exclusive, 5000));
    // Joined before b is used again, so that two threads do not touch the same object at once.
    releaser.join();
    EXPECT_FALSE(b.tryAcquire(CacheLock::Shared));

    // A lock file removed under its holder: whoever waited locks the file now there, so two
    // holders never guard the same copy with different files.
    std::thread remover([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The file is removed while the lock is still held, and released after that. A waiter that
        // then gets the lock holds a file no longer reachable by its name, and has to notice it
        // and lock the one now at the path.
        a.removeFile();
        a.release();
    });
    EXPECT_TRUE(b.acquire(CacheLock::Exclusive, 5000));
    remover.join();
    EXPECT_TRUE(QFileInfo::exists(path));
    // Shows that b holds the file that a newcomer finds under this path. Had b kept the removed
    // one, a would get its lock here.
    EXPECT_FALSE(a.tryAcquire(CacheLock::Shared));
    b.release();
    EXPECT_TRUE(a.tryAcquire(CacheLock::Exclusive));

    // A wait for a lock held elsewhere ends as soon as it is told to stop.
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop = true;
    });
    // a holds the lock alone since the line above, so b cannot get it. With a limit of 60 seconds,
    // an end within 5 can come only from the stop flag.
    clock.restart();
    EXPECT_FALSE(b.acquire(CacheLock::Shared, 60000, &stop));
    EXPECT_LT(clock.elapsed(), 5000);
    stopper.join();
    EXPECT_FALSE(b.isHeld());
}

// Names of the files created in a folder while `run` runs.
QStringList filesCreatedDuring(const QString &folder, const std::function<void()> &run)
{
    // Nonblocking, so the read loop below ends with an error once the queue is empty, where a
    // blocking read would wait for more.
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(fd, 0);
    // The watch must exist before run() starts; the kernel queues the events until they are read.
    // IN_CREATE reports files made in the folder, not those renamed into it, so a finished copy
    // moved into place is not counted a second time.
    EXPECT_GE(::inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_CREATE), 0);
    run();
    QStringList names;
    // The buffer is read as inotify_event records and must be aligned for them.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        for (char *p = buffer; p < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            if (event->len)
                names << QFile::decodeName(event->name);
            // The records vary in length: a fixed head and then len bytes of name with its
            // padding. Stepping by the head alone would land inside a name.
            p += sizeof(inotify_event) + event->len;
        }
    }
    ::close(fd);
    return names;
}

// Processes that open one file on a cold cache at once: one builds the copy, the others wait
// for it and use it; none takes another's half-installed files for damage and removes them.
TEST_F(WorkingCopyTest, ConcurrentFirstOpensShareOneBuild)
{
    gen::GeneratorOptions options;
    options.persons = 5000;
    options.seed = 3;
    QString error;
    ASSERT_TRUE(gen::PersonGenerator(options).write(m_mdb, &error)) << error.toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LINEO_CACHE_DIR"), m_cache);
    constexpr int Processes = 8;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QDir(m_cache).removeRecursively();
        // The watch needs an existing folder, and the line before has just removed it.
        ASSERT_TRUE(QDir().mkpath(m_cache));
        std::vector<QByteArray> outputs;
        const QStringList created = filesCreatedDuring(m_cache, [&] {
            std::vector<std::unique_ptr<QProcess>> processes;
            // All processes are started before the first is waited for, so that their opens
            // overlap. Waiting inside this loop would run them one after another.
            for (int i = 0; i < Processes; ++i) {
                processes.push_back(std::make_unique<QProcess>());
                processes.back()->setProcessEnvironment(env);
                processes.back()->start(test::cliPath(), {QStringLiteral("info"), QStringLiteral("--db"), m_mdb});
            }
            for (auto &p : processes) {
                EXPECT_TRUE(p->waitForFinished(120000));
                EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
                outputs.push_back(p->readAllStandardOutput());
            }
        });
        // Whoever built the copy and whoever waited for it must print the same.
        for (const QByteArray &out : outputs)
            EXPECT_EQ(out, outputs.front());
        EXPECT_FALSE(outputs.front().isEmpty());
        // A build writes its main file as <copy>.build-<pid>-<random> (its parts add a suffix).
        const QStringList builds = created.filter(QRegularExpression(QStringLiteral("\\.build-\\d+-[0-9a-f]+$")));
        EXPECT_EQ(builds.size(), 1) << builds.join(u' ').toStdString();
        // The copy they left is whole, and nothing else is.
        auto copy = open(m_mdb);
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->fromCache());
        EXPECT_TRUE(QDir(m_cache).entryList({QStringLiteral("*.build-*")}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

// A file cut short while its first open imports it (a copy over it, a full disk): the open
// fails as for a damaged file, never dies, and leaves nothing in the cache.
TEST_F(WorkingCopyTest, AFileCutShortDuringTheImportFailsAndLeavesNothing)
{
    gen::GeneratorOptions options;
    options.persons = 100000;
    options.seed = 11;
    const QString whole = m_dir.filePath(QStringLiteral("whole.mdb"));
    QString error;
    ASSERT_TRUE(gen::PersonGenerator(options).write(whole, &error)) << error.toStdString();
    const qint64 size = QFileInfo(whole).size();
    // The delays aim at different moments of the import, from its very start to possibly after its
    // end. Where the cut lands depends on the machine, so both outcomes are accepted below.
    for (const int delayMs : {0, 20, 60, 150}) {
        SCOPED_TRACE(delayMs);
        QDir(m_cache).removeRecursively();
        QFile::remove(m_mdb);
        ASSERT_TRUE(QFile::copy(whole, m_mdb));
        OpenError e = OpenError::None;
        QString detail;
        std::shared_ptr<WorkingCopy> copy;
        // The thread writes copy, e and detail, and this one reads them only after the join.
        std::thread opener([&] { copy = WorkingCopy::open(m_mdb, {}, &e, &detail); });
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        // Worked out from left to right: a third of the size, rounded down to whole pages. The
        // file is therefore short but not cut within a page.
        ASSERT_TRUE(QFile::resize(m_mdb, size / 3 / jet::PageSize * jet::PageSize));
        opener.join();
        if (copy) {
            // Imported before the cut: a whole copy of the whole file.
            expectCopyMatchesFile(*copy, whole);
            continue;
        }
        // Either kind is accepted, as it depends on what the reader was doing when the pages went
        // away.
        EXPECT_TRUE(e == OpenError::Corrupt || e == OpenError::Missing) << detail.toStdString();
        EXPECT_EQ(QDir(m_cache).entryList(QDir::Files | QDir::Hidden), QStringList()) << detail.toStdString();
    }
}

TEST_F(WorkingCopyTest, SecondOpenUsesTheCache)
{
    writePersons(m_mdb);
    auto first = open(m_mdb);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->fromCache());
    const QString cacheFile = first->cacheFile();
    EXPECT_EQ(cacheFile, WorkingCopy::cacheFileFor(m_mdb));
    EXPECT_TRUE(cacheFile.startsWith(m_cache));
    // A copy built again is a new file and would normally have another inode, so an unchanged one
    // shows that the second open left the file alone.
    const quint64 inode = inodeOf(cacheFile);
    ASSERT_NE(inode, 0u);

    auto second = open(m_mdb);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->fromCache());
    EXPECT_EQ(inodeOf(cacheFile), inode);
    expectCopyMatchesFile(*second, m_mdb);
    // Only the copy's files are left in the cache folder: its lock, the main file and its side
    // parts, each readable by its owner only.
    QStringList expected{QFileInfo(CacheLock::lockPathFor(cacheFile)).fileName(), QFileInfo(cacheFile).fileName()};
    // The parts count from 1 without gaps, so the first missing number ends the list. The names
    // are put together in the order in which entryList sorts them: .lock, .sqlite, .sqlite.1 and
    // so on.
    for (int part = 1; QFileInfo::exists(WorkingCopyBuilder::partPath(cacheFile, part)); ++part)
        expected.push_back(QFileInfo(WorkingCopyBuilder::partPath(cacheFile, part)).fileName());
    EXPECT_GT(expected.size(), 1);
    EXPECT_EQ(QDir(m_cache).entryList(QDir::Files | QDir::Hidden), expected);
    for (const QString &name : expected)
        EXPECT_EQ(QFileInfo(QDir(m_cache).filePath(name)).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0)
            << name.toStdString();
}

TEST_F(WorkingCopyTest, ChangedSourceIsImportedAgain)
{
    // Each case changes the Jet file in another way; the copy must follow.
    const struct
    {
        const char *name;
        std::function<void(WorkingCopyTest *, const QString &)> change;
    } cases[] = {
        {"rewritten", [](WorkingCopyTest *t, const QString &p) { t->writePersons(p, 1); }},
        {"rewritten with the old mtime", [](WorkingCopyTest *t, const QString &p) {
             // The old time is read before the rewrite and put back after it, so the modification
             // time alone cannot reveal this change.
             const struct timespec before = mtimeOf(p);
             t->writePersons(p, 2);
             const struct timespec times[2] = {before, before};
             ::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, 0);
         }},
        {"replaced by another file", [](WorkingCopyTest *t, const QString &p) {
             // The new file is written beside the old one and renamed over it, so the path stays
             // the same but leads to a different file.
             const QString other = p + QStringLiteral(".new");
             t->writePersons(other, 3);
             ::rename(QFile::encodeName(other).constData(), QFile::encodeName(p).constData());
         }},
        {"touched only", [](WorkingCopyTest *, const QString &p) {
             // Sets the modification time and leaves the access time as it is. The contents do not
             // change, and still a new import is expected: the copy is tied to the state of the
             // file, not to a comparison of its contents.
             const struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
             ::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, 0);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Back to variant 0, so that each case starts from the year 1672 whatever the one before
        // it did.
        writePersons(m_mdb);
        ASSERT_TRUE(open(m_mdb));
        // The first open may import; the second must come from the cache. Without that proof the
        // import expected after the change would show nothing.
        auto warm = open(m_mdb);
        ASSERT_TRUE(warm);
        ASSERT_TRUE(warm->fromCache());
        c.change(this, m_mdb);
        auto again = open(m_mdb);
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->fromCache());
        expectCopyMatchesFile(*again, m_mdb);
        // The copy opened before keeps answering from what it had.
        EXPECT_EQ(query(warm->handle(), QStringLiteral("SELECT Birth_Year FROM Names01 LIMIT 1")),
                  (std::vector<std::vector<Stored>>{{Stored::i(1672)}}));
        auto last = open(m_mdb);
        ASSERT_TRUE(last);
        EXPECT_TRUE(last->fromCache());
    }
}

// The file of a copy (its main file or a side part) that holds a table.
QString fileHolding(const QString &cacheFile, const char *table)
{
    // Part 0 stands for the main file, and the side parts run from 1 up to and including MaxParts.
    // A number without a file is passed over, so the search does not stop at a gap.
    for (int part = 0; part <= WorkingCopyBuilder::MaxParts; ++part) {
        const QString file = part ? WorkingCopyBuilder::partPath(cacheFile, part) : cacheFile;
        if (!QFileInfo::exists(file))
            continue;
        sqlite3 *db = nullptr;
        // Read only, so that looking for the table cannot change the copy under test.
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE name = ?1", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC);
        const bool found = sqlite3_step(s) == SQLITE_ROW;
        sqlite3_finalize(s);
        sqlite3_close(db);
        if (found)
            return file;
    }
    ADD_FAILURE() << "no file of the copy holds " << table;
    return cacheFile;
}

TEST_F(WorkingCopyTest, DamagedCacheIsRebuilt)
{
    // Changes a cached file as a plain SQLite database, behind the back of the working copy. The
    // file stays a valid database, so only the checks of its contents can find the damage.
    auto sqlOn = [](const QString &file, const char *sql) {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        char *err = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    };
    const QString part1 = u".1"_s;
    // Damage of the main file, and of a side part (the file holding Spouses, or part 1).
    using Damage = std::function<void(const QString &)>;
    // Turns damage of a given file into damage of the part that holds Spouses. The part is looked
    // up when the case runs, because the copy does not exist yet when the table of cases is built.
    auto ofPart = [](Damage d) { return [d](const QString &f) { d(fileHolding(f, "Spouses")); }; };
    const Damage truncatedToHalf = [](const QString &f) { QFile(f).resize(QFileInfo(f).size() / 2); };
    const Damage truncatedToOnePage = [](const QString &f) { QFile(f).resize(4096); };
    const Damage emptied = [](const QString &f) { QFile(f).resize(0); };
    const Damage garbage = [](const QString &f) { writeBytes(f, QByteArray(200000, 'x')); };
    // The first 100 bytes are the header of an SQLite file, so the file is no longer recognized as
    // a database.
    const Damage headerOverwritten = [](const QString &f) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(100, '\x5A'));
    };
    // Leaves the first page and its header as they are and spoils the next 4096 bytes. The file
    // still looks like a database at first sight.
    const Damage page2Overwritten = [](const QString &f) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(4096);
        file.write(QByteArray(4096, '\xA5'));
    };
    // Each entry gets the path of the main file and works out the part it damages. The index names
    // are written out, so if the builder numbers them in another way, DROP INDEX fails and sqlOn
    // reports it.
    const struct
    {
        const char *name;
        Damage damage;
    } cases[] = {
        {"truncated to half", truncatedToHalf},
        {"truncated to one page", truncatedToOnePage},
        {"empty", emptied},
        {"garbage", garbage},
        {"header overwritten", headerOverwritten},
        {"page 2 overwritten", page2Overwritten},
        {"meta row missing", [&](const QString &f) { sqlOn(f, "DELETE FROM __lineo WHERE key = 'source.size'"); }},
        {"meta of another source", [&](const QString &f) { sqlOn(f, "UPDATE __lineo SET value = '1' WHERE key = 'source.inode'"); }},
        {"other format", [&](const QString &f) { sqlOn(f, "UPDATE __lineo SET value = '0' WHERE key = 'format'"); }},
        {"catalog table dropped", [&](const QString &f) { sqlOn(f, "DROP TABLE __lineo_columns"); }},
        {"user table dropped", [&](const QString &f) { sqlOn(fileHolding(f, "Spouses"), "DROP TABLE Spouses"); }},
        {"prefix index dropped", [&](const QString &f) { sqlOn(f, "DROP INDEX __lineo_fx_0_5"); }},
        {"code index dropped", [&](const QString &f) { sqlOn(fileHolding(f, "Titles"), "DROP INDEX __lineo_ix_8_0"); }},
        {"column renamed", [&](const QString &f) { sqlOn(fileHolding(f, "Titles"), "ALTER TABLE Titles RENAME COLUMN Title_Add TO X"); }},
        {"a table held twice", [&](const QString &f) { sqlOn(f, "CREATE TABLE Spouses (x)"); }},
        {"a directory instead", [](const QString &f) { QFile::remove(f); QDir().mkpath(f + QStringLiteral("/x")); }},
        {"part truncated to half", ofPart(truncatedToHalf)},
        {"part truncated to one page", ofPart(truncatedToOnePage)},
        {"part empty", ofPart(emptied)},
        {"part garbage", ofPart(garbage)},
        {"part header overwritten", ofPart(headerOverwritten)},
        {"part page 2 overwritten", ofPart(page2Overwritten)},
        {"part missing", [=](const QString &f) { QFile::remove(f + part1); }},
        {"part of another build", [&](const QString &f) { sqlOn(f + part1, "UPDATE __lineo_part SET value = 'x' WHERE key = 'build'"); }},
        {"part under another number", [&](const QString &f) { sqlOn(f + part1, "UPDATE __lineo_part SET value = '2' WHERE key = 'part'"); }},
        {"part without its tag", [&](const QString &f) { sqlOn(f + part1, "DROP TABLE __lineo_part"); }},
        {"part count missing", [&](const QString &f) { sqlOn(f, "DELETE FROM __lineo WHERE key = 'parts'"); }},
        {"part count too high", [&](const QString &f) { sqlOn(f, "UPDATE __lineo SET value = value + 1 WHERE key = 'parts'"); }},
        {"a part's row count differs", [&](const QString &f) { sqlOn(fileHolding(f, "Spouses"), "DELETE FROM Spouses WHERE rowid = (SELECT max(rowid) FROM Spouses)"); }},
        {"a part a directory instead", [=](const QString &f) { QFile::remove(f + part1); QDir().mkpath(f + part1 + QStringLiteral("/x")); }},
    };
    // The source is written once and stays as it is, so a new import in the loop can be caused
    // only by the state of the cache.
    writePersons(m_mdb);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto first = open(m_mdb);
        ASSERT_TRUE(first);
        const QString cacheFile = first->cacheFile();
        // The part cases rely on a side part. A build that put everything into the main file would
        // leave them nothing to damage.
        ASSERT_TRUE(QFileInfo::exists(cacheFile + part1));
        // Closed before the damage, so that the next open meets the files alone and no connection
        // still uses them.
        first.reset();
        c.damage(cacheFile);
        auto rebuilt = open(m_mdb);
        // Two cases put a folder with something in it where a file belongs. A rename cannot
        // replace such a folder, so the new copy has no place in the cache.
        const QString blocked = QFileInfo(cacheFile).isDir() ? cacheFile : QFileInfo(cacheFile + part1).isDir() ? cacheFile + part1 : QString();
        if (!blocked.isEmpty()) {
            // A cache path that cannot be replaced still gives a working copy, held in this process.
            ASSERT_TRUE(rebuilt);
            EXPECT_TRUE(rebuilt->cacheFile().isEmpty());
            expectCopyMatchesFile(*rebuilt, m_mdb);
            // Clears the way for the next case, which needs a copy in the cache again.
            QDir(blocked).removeRecursively();
            continue;
        }
        ASSERT_TRUE(rebuilt);
        EXPECT_FALSE(rebuilt->fromCache());
        expectCopyMatchesFile(*rebuilt, m_mdb);
        rebuilt.reset();
        // The copy built after the damage must itself have been stored in good order, or each
        // later open would import again.
        auto warm = open(m_mdb);
        ASSERT_TRUE(warm);
        EXPECT_TRUE(warm->fromCache());
    }
}

TEST_F(WorkingCopyTest, SourceIsNeverChanged)
{
    writePersons(m_mdb);
    const QByteArray bytes = fileBytes(m_mdb);
    const struct timespec mtime = mtimeOf(m_mdb);
    // Compares the contents and the modification time to the nanosecond, so even a write of the
    // same bytes would be noticed.
    auto check = [&](const char *when) {
        EXPECT_EQ(fileBytes(m_mdb), bytes) << when;
        const struct timespec now = mtimeOf(m_mdb);
        EXPECT_EQ(now.tv_sec, mtime.tv_sec) << when;
        EXPECT_EQ(now.tv_nsec, mtime.tv_nsec) << when;
    };
    {
        auto a = open(m_mdb);
        check("first open");
        auto b = open(m_mdb);
        check("warm open");
        // Cut to 10 bytes while a and b are still open, which forces the rebuild that the next
        // check looks at.
        QFile(b->cacheFile()).resize(10);
        auto c = open(m_mdb);
        check("rebuild");
    }
    check("closed");
    // Nothing was created beside the source.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Lineo.mdb"_s});
}

TEST_F(WorkingCopyTest, UnwritableCacheFolderGivesAPrivateCopy)
{
    writePersons(m_mdb);
    // A plain file where the path needs a folder. Nothing can be created beneath it, even by a
    // user whom permissions do not stop.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    writeBytes(blocker, "not a folder");
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QString tmp = m_dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    // With no cache folder the copy goes to a temporary file, and without that into memory.
    for (const bool tempWritable : {true, false}) {
        SCOPED_TRACE(tempWritable ? "temporary folder" : "memory");
        qputenv("LINEO_CACHE_DIR", QFile::encodeName(blocker + QStringLiteral("/cache")));
        // Qt takes its temporary folder from TMPDIR. The second round points it below the blocker
        // as well, which leaves memory as the last resort.
        qputenv("TMPDIR", QFile::encodeName(tempWritable ? tmp : blocker + QStringLiteral("/tmp")));
        auto copy = open(m_mdb);
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->cacheFile().isEmpty());
        EXPECT_FALSE(copy->fromCache());
        expectCopyMatchesFile(*copy, m_mdb);
        // Nothing is left behind, and the copy cannot be written.
        EXPECT_TRUE(QDir(tmp).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_NE(sqlite3_exec(copy->handle(), "DELETE FROM Names01", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // An unset variable and an empty one are different, so it is remembered whether it was set at
    // all. TearDown takes care of LINEO_CACHE_DIR but not of this one.
    if (hadTmp)
        qputenv("TMPDIR", oldTmp);
    else
        qunsetenv("TMPDIR");
}

// Moves both the access and the modification time back, since a copy's last use is read from the
// times of its file. It lets a test age a copy by weeks without waiting.
void setLastUse(const QString &path, qint64 secondsAgo)
{
    const struct timespec t = {::time(nullptr) - secondsAgo, 0};
    const struct timespec times[2] = {t, t};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

TEST_F(WorkingCopyTest, OpenRemovesUnusedAndOrphanedCopies)
{
    constexpr qint64 Hour = 3600;
    constexpr qint64 Day = 24 * Hour;
    // The cases stand on both sides of two limits. With its source in place a copy lives for 30
    // days: 29 are kept, 31 are not. With its source gone it goes much sooner: one hour is kept,
    // two days are not.
    const struct
    {
        const char *name;
        qint64 lastUse;
        bool sourceGone;
        bool kept;
    } cases[] = {
        {"used an hour ago", Hour, false, true},
        {"used 29 days ago", 29 * Day, false, true},
        {"unused for 31 days", 31 * Day, false, false},
        {"source gone, used an hour ago: may be open elsewhere", Hour, true, true},
        {"source gone, used two days ago", 2 * Day, true, false},
        {"source gone, unused for 31 days", 31 * Day, true, false},
    };
    std::vector<QString> copies;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString source = m_dir.filePath(QStringLiteral("other-%1.mdb").arg(i));
        writePersons(source, int(i));
        ASSERT_TRUE(open(source));
        copies.push_back(WorkingCopy::cacheFileFor(source));
        // Checked right after its own open. A later open in this loop may already clear away an
        // older copy that has been aged, so the final state is checked further down.
        ASSERT_TRUE(QFileInfo::exists(copies.back()));
        if (cases[i].sourceGone) {
            ASSERT_TRUE(QFile::remove(source));
        }
        // Comes after the open, which would otherwise mark the copy as used just now.
        setLastUse(copies.back(), cases[i].lastUse);
    }
    // Files the cache does not name stay whatever their age; so does a copy-named file whose
    // source cannot be read from it, until it is unused for 30 days.
    const QString foreign[] = {QStringLiteral("notes.sqlite"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF.sqlite"),
                               QStringLiteral("0123456789abcdef0123456789abcdef.sqlite-journal"), QStringLiteral("README")};
    for (const QString &name : foreign) {
        // Each name misses the pattern of a copy in one way: no digits, capital letters, another
        // suffix, or no likeness at all. At 400 days their age alone would condemn them.
        writeBytes(QDir(m_cache).filePath(name), "not ours");
        setLastUse(QDir(m_cache).filePath(name), 400 * Day);
    }
    // The name fits the pattern but the contents are no database, so its source is unknown. At 10
    // days it must stay, while a copy known to have lost its source would be gone after two.
    const QString unreadable = QDir(m_cache).filePath(QStringLiteral("fedcba9876543210fedcba9876543210.sqlite"));
    writeBytes(unreadable, "not an SQLite file");
    setLastUse(unreadable, 10 * Day);
    // Side parts whose main file is gone: removed once they are not new (a build installs its
    // parts just before its main file).
    const QString orphanOld = QDir(m_cache).filePath(QStringLiteral("00112233445566778899aabbccddeeff.sqlite.1"));
    const QString orphanNew = QDir(m_cache).filePath(QStringLiteral("00112233445566778899aabbccddeeff.sqlite.2"));
    writeBytes(orphanOld, "part");
    setLastUse(orphanOld, 2 * Day);
    writeBytes(orphanNew, "part");
    setLastUse(orphanNew, Hour);

    // A first open (an import) cleans up; so does a warm open, which keeps its own copy even
    // when it was unused for long, and marks it used.
    writePersons(m_mdb);
    // The order matters: the first round imports and leaves the copy that the second one opens
    // warm.
    for (const bool warm : {false, true}) {
        SCOPED_TRACE(warm ? "warm open" : "first open");
        const QString own = WorkingCopy::cacheFileFor(m_mdb);
        if (warm)
            setLastUse(own, 40 * Day);
        auto copy = open(m_mdb);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->fromCache(), warm);
        EXPECT_TRUE(QFileInfo::exists(own));
        // Allows a minute for a slow run. In the warm round the file was set back 40 days just
        // before, so a recent time can only come from the open.
        EXPECT_GE(mtimeOf(own).tv_sec, ::time(nullptr) - 60);
        for (size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(QFileInfo::exists(copies[i]), cases[i].kept) << cases[i].name;
            // A copy's parts and its lock go with it.
            EXPECT_EQ(QFileInfo::exists(WorkingCopyBuilder::partPath(copies[i], 1)), cases[i].kept) << cases[i].name;
            EXPECT_EQ(QFileInfo::exists(CacheLock::lockPathFor(copies[i])), cases[i].kept) << cases[i].name;
        }
        EXPECT_FALSE(QFileInfo::exists(orphanOld));
        EXPECT_TRUE(QFileInfo::exists(orphanNew));
        for (const QString &name : foreign)
            EXPECT_TRUE(QFileInfo::exists(QDir(m_cache).filePath(name))) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(unreadable));
    }
    // A copy opened again is marked used, so it is not taken for unused.
    setLastUse(copies[1], 29 * Day);
    // Case 1 keeps its source and was 29 days old, so it is still there to be opened from the
    // cache, and the open has to bring its time up to now.
    ASSERT_TRUE(open(m_dir.filePath(QStringLiteral("other-1.mdb")))->fromCache());
    EXPECT_GE(mtimeOf(copies[1]).tv_sec, ::time(nullptr) - 60);
    // Past the 30 days now, so the next open removes it, while the copy just marked as used stays.
    setLastUse(unreadable, 31 * Day);
    ASSERT_TRUE(open(m_mdb));
    EXPECT_FALSE(QFileInfo::exists(unreadable));
    EXPECT_TRUE(QFileInfo::exists(copies[1]));
}

TEST_F(WorkingCopyTest, CacheDoesNotBypassThePassword)
{
    writePersons(m_mdb, 0, QStringLiteral("секрет"));
    // Puts the copy into the cache with the right password first, so each case below meets a
    // finished copy that a careless open could hand out.
    ASSERT_TRUE(open(m_mdb, QStringLiteral("секрет")));
    const struct
    {
        const char *password;
        OpenError expected;
    } cases[] = {{"", OpenError::WrongPassword}, {"секре", OpenError::WrongPassword}, {"секрет", OpenError::None}};
    // The second password is the right one without its last letter, so a partial match must fail
    // as well. The third has to succeed from the cache, which shows that the password is checked
    // without a new import.
    for (const auto &c : cases) {
        OpenError e = OpenError::None;
        QString detail;
        auto copy = WorkingCopy::open(m_mdb, QString::fromUtf8(c.password), &e, &detail);
        EXPECT_EQ(e, c.expected) << c.password;
        EXPECT_EQ(bool(copy), c.expected == OpenError::None) << c.password;
        if (copy) {
            EXPECT_TRUE(copy->fromCache());
        }
        // The message may reach a log or a screen, so it must not contain the password.
        EXPECT_FALSE(detail.contains(QStringLiteral("секрет"))) << detail.toStdString();
    }
}

TEST_F(WorkingCopyTest, FailuresAreReportedByKind)
{
    const QString dir = test::sharedDataDir() + QStringLiteral("/access/");
    const QString empty = m_dir.filePath(QStringLiteral("empty.mdb"));
    // A file of no bytes exists and can be opened, so it counts as not being a Jet 4 file, while a
    // folder at the path counts as missing.
    writeBytes(empty, {});
    const struct
    {
        QString path;
        OpenError expected;
    } cases[] = {
        {m_dir.filePath(QStringLiteral("absent.mdb")), OpenError::Missing},
        {m_dir.path(), OpenError::Missing},
        {empty, OpenError::NotJet4},
        {dir + QStringLiteral("V1997-test.mdb"), OpenError::NotJet4},
        {dir + QStringLiteral("password-V2000_with-password.mdb"), OpenError::WrongPassword},
    };
    for (const auto &c : cases) {
        // Two of the cases need the shared files. Without them the other three are still checked.
        if (c.path.startsWith(dir) && !test::sharedDataMissing().empty())
            continue; // reported as skipped below
        OpenError e = OpenError::None;
        QString detail;
        EXPECT_FALSE(WorkingCopy::open(c.path, {}, &e, &detail)) << c.path.toStdString();
        EXPECT_EQ(e, c.expected) << c.path.toStdString() << ": " << detail.toStdString();
        EXPECT_FALSE(detail.isEmpty());
    }
    // No cache is left behind for a file that could not be opened.
    EXPECT_TRUE(QDir(m_cache).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Placed last because a skip leaves the test at once: the cases that need no shared files have
    // been checked by then.
    LINEO_SKIP_WITHOUT_SHARED_DATA();
}

} // namespace
