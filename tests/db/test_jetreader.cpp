#include "db/jet/jetreader.h"
#include "support/oracle.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace lineo::jet;

namespace {

QString accessFile(const QString &name)
{
    return lineo::test::sharedDataDir() + QStringLiteral("/access/") + name;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

using Rows = std::vector<std::vector<Value>>;

struct Dump
{
    QStringList tables;
    std::map<QString, Rows> rows;
    QString error; // first scan failure
};

Dump readAll(const JetReader &reader)
{
    Dump dump;
    dump.tables = reader.tableNames();
    for (const QString &name : dump.tables) {
        const TableDef *t = reader.table(name);
        if (!t) {
            dump.error = QStringLiteral("no definition for ") + name;
            continue;
        }
        Rows &rows = dump.rows[name];
        QString error;
        if (!reader.scan(*t, [&](const std::vector<Value> &row) { rows.push_back(row); return true; }, &error)
            && dump.error.isEmpty())
            dump.error = name + QStringLiteral(": ") + error;
    }
    return dump;
}

bool sameDump(const Dump &a, const Dump &b)
{
    if (a.tables != b.tables || a.rows.size() != b.rows.size())
        return false;
    for (const auto &[name, rows] : a.rows) {
        const auto it = b.rows.find(name);
        if (it == b.rows.end() || it->second.size() != rows.size())
            return false;
        for (size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].size() != it->second[r].size())
                return false;
            for (size_t c = 0; c < rows[r].size(); ++c)
                if (!(rows[r][c] == it->second[r][c]))
                    return false;
        }
    }
    return true;
}

QString describe(const Value &v)
{
    switch (v.kind) {
    case Value::Kind::Null: return QStringLiteral("NULL");
    case Value::Kind::Bool: return v.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case Value::Kind::Int: return QString::number(v.integer);
    case Value::Kind::Double: return QString::number(v.real, 'g', 17);
    case Value::Kind::Date: return QStringLiteral("date ") + QString::number(v.real, 'g', 17);
    case Value::Kind::Text: return QLatin1Char('"') + v.text + QLatin1Char('"');
    case Value::Kind::Bytes: return QStringLiteral("bytes ") + QString::fromLatin1(v.bytes.toBase64());
    }
    return {};
}

// Compares one of our values with what mdb-reader printed for it; empty when they agree.
QString mismatch(const ColumnDef &col, const Value &v, const QJsonValue &expected)
{
    bool ok = false;
    if (expected.isNull()) {
        ok = v.isNull();
    } else if (expected.isBool()) {
        ok = v.kind == Value::Kind::Bool && v.boolean == expected.toBool();
    } else if (expected.isDouble()) {
        if (v.kind == Value::Kind::Int)
            ok = double(v.integer) == expected.toDouble();
        else if (v.kind == Value::Kind::Double)
            ok = v.real == expected.toDouble();
    } else if (expected.isString()) {
        const QString s = expected.toString();
        if (col.type == ColumnType::Money)
            ok = v.kind == Value::Kind::Double && QString::number(v.real, 'f', 4) == s;
        else if (col.type == ColumnType::Numeric)
            ok = v.kind == Value::Kind::Double && std::fabs(v.real - s.toDouble()) <= 1e-12 * std::max(1.0, std::fabs(v.real));
        else if (col.type == ColumnType::Guid)
            ok = v.kind == Value::Kind::Text && v.text.compare(QLatin1Char('{') + s + QLatin1Char('}'), Qt::CaseInsensitive) == 0;
        else
            ok = v.kind == Value::Kind::Text && v.text == s;
    } else if (expected.isObject()) {
        const QJsonObject o = expected.toObject();
        if (o.contains(QStringLiteral("date"))) {
            // mdb-reader turns the day number into milliseconds linearly, rounding to the millisecond.
            const QDateTime t = QDateTime::fromString(o.value(QStringLiteral("date")).toString(), Qt::ISODateWithMs);
            ok = v.kind == Value::Kind::Date && t.isValid()
                && std::llround((v.real - 25569.0) * 86400000.0) == t.toMSecsSinceEpoch();
        } else if (o.contains(QStringLiteral("bytes"))) {
            ok = v.kind == Value::Kind::Bytes
                && v.bytes == QByteArray::fromBase64(o.value(QStringLiteral("bytes")).toString().toLatin1());
        }
    }
    if (ok)
        return {};
    return QStringLiteral("column %1: ours %2, mdb-reader %3")
        .arg(col.name, describe(v), QString::fromUtf8(QJsonDocument(QJsonArray{expected}).toJson(QJsonDocument::Compact)));
}

void expectSameAsMdbReader(const QString &path, const QString &password)
{
    QString oracleError;
    const auto oracle = lineo::test::mdbReaderDump(path, password, &oracleError);
    ASSERT_TRUE(oracle.has_value()) << oracleError.toStdString();
    OpenError error = OpenError::None;
    QString detail;
    const auto reader = JetReader::open(path, password, &error, &detail);
    ASSERT_TRUE(reader) << detail.toStdString();
    const QJsonObject tables = oracle->value(QStringLiteral("tables")).toObject();

    QStringList expectedNames = tables.keys();
    QStringList ourNames = reader->tableNames();
    expectedNames.sort();
    ourNames.sort();
    ASSERT_EQ(ourNames, expectedNames);

    for (const QString &name : reader->tableNames()) {
        SCOPED_TRACE(name.toStdString());
        const TableDef *table = reader->table(name);
        ASSERT_TRUE(table);
        const QJsonObject expected = tables.value(name).toObject();
        const QJsonArray columns = expected.value(QStringLiteral("columns")).toArray();
        ASSERT_EQ(size_t(columns.size()), table->columns.size());
        for (qsizetype c = 0; c < columns.size(); ++c)
            EXPECT_EQ(table->columns[size_t(c)].name, columns[c].toObject().value(QStringLiteral("name")).toString());

        const QJsonArray rows = expected.value(QStringLiteral("rows")).toArray();
        qsizetype r = 0;
        QString scanError;
        const bool ok = reader->scan(*table, [&](const std::vector<Value> &row) {
            if (r >= rows.size()) {
                ++r;
                return true;
            }
            const QJsonArray want = rows[r].toArray();
            for (size_t c = 0; c < row.size(); ++c) {
                const QString m = mismatch(table->columns[c], row[c], want[qsizetype(c)]);
                EXPECT_TRUE(m.isEmpty()) << "row " << r << ": " << m.toStdString();
            }
            ++r;
            return true;
        }, &scanError);
        EXPECT_TRUE(ok) << scanError.toStdString();
        EXPECT_EQ(r, rows.size());
    }
}

struct AccessCase
{
    const char *file;
    const char *password;
};

class AccessFileTest : public ::testing::TestWithParam<AccessCase> {};

TEST_P(AccessFileTest, ReadsLikeMdbReader)
{
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    expectSameAsMdbReader(accessFile(QLatin1String(GetParam().file)), QLatin1String(GetParam().password));
}

INSTANTIATE_TEST_SUITE_P(Access, AccessFileTest, ::testing::Values(
    AccessCase{"V2000-empty.mdb", ""},
    AccessCase{"V2000-numeric.mdb", ""},
    AccessCase{"V2000-test.mdb", ""},
    AccessCase{"V2003-numeric.mdb", ""},
    AccessCase{"V2003-test.mdb", ""},
    AccessCase{"password-V2000_no-password.mdb", ""},
    AccessCase{"password-V2000_with-password.mdb", "password"},
    AccessCase{"password-V2003_with-password.mdb", "password"}));

struct OpenCase
{
    const char *file;
    const char *password;
    OpenError expected;
};

class OpenErrorTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenErrorTest, ReportsTheRightError)
{
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    const OpenCase c = GetParam();
    OpenError error = OpenError::None;
    QString detail;
    const auto reader = JetReader::open(accessFile(QLatin1String(c.file)), QLatin1String(c.password), &error, &detail);
    EXPECT_EQ(error, c.expected) << detail.toStdString();
    EXPECT_EQ(bool(reader), c.expected == OpenError::None);
    if (*c.password) {
        EXPECT_FALSE(detail.contains(QLatin1String(c.password)));
    }
}

INSTANTIATE_TEST_SUITE_P(Passwords, OpenErrorTest, ::testing::Values(
    OpenCase{"password-V2000_with-password.mdb", "", OpenError::WrongPassword},
    OpenCase{"password-V2000_with-password.mdb", "Password", OpenError::WrongPassword},
    OpenCase{"password-V2003_with-password.mdb", "p4ssw0rd", OpenError::WrongPassword},
    OpenCase{"password-V2003_with-password.mdb", "password1", OpenError::WrongPassword},
    OpenCase{"password-V2003_with-password.mdb", "password", OpenError::None},
    OpenCase{"password-V2000_no-password.mdb", "anything", OpenError::None},
    OpenCase{"V1997-test.mdb", "", OpenError::NotJet4},
    OpenCase{"no-such-file.mdb", "", OpenError::Missing}));

TEST(JetReader, KeepsCatalogDatesAndSystemTables)
{
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    OpenError error;
    const auto reader = JetReader::open(accessFile(QStringLiteral("V2003-test.mdb")), {}, &error);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(isValidJetDate(reader->creationDate()));
    EXPECT_TRUE(reader->systemTableNames().contains(QStringLiteral("MSysObjects")));
    const TableDef *t = reader->table(QStringLiteral("table1"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, QStringLiteral("Table1"));
    EXPECT_FALSE(t->system);
    EXPECT_TRUE(isValidJetDate(t->dateCreate));
    EXPECT_GE(t->dateUpdate, t->dateCreate);
    EXPECT_EQ(reader->table(QStringLiteral("MSysObjects"))->defPage, 2u);
}

// A copy with a database key: the header carries the key and every page but the first is RC4-encoded
// with the key XOR the page number. mdb-reader decodes it on its own, so it checks the derivation.
QByteArray withDatabaseKey(QByteArray bytes, uint32_t key)
{
    auto *p = reinterpret_cast<uint8_t *>(bytes.data());
    rc4(HeaderRc4Key, 4, p + HeaderEncodedStart, HeaderEncodedLength);
    writeU32(p + HeaderDbKeyOffset, key);
    rc4(HeaderRc4Key, 4, p + HeaderEncodedStart, HeaderEncodedLength);
    for (qsizetype n = 1; n < bytes.size() / PageSize; ++n) {
        uint8_t pageKey[4];
        writeU32(pageKey, key ^ uint32_t(n));
        rc4(pageKey, 4, p + n * PageSize, PageSize);
    }
    return bytes;
}

TEST(JetReader, ReadsEncodedPages)
{
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"V2003-test.mdb", "password-V2003_with-password.mdb"}) {
        SCOPED_TRACE(name);
        const QString password = QLatin1String(name).startsWith(QLatin1String("password")) ? QStringLiteral("password") : QString();
        const QByteArray plain = fileBytes(accessFile(QLatin1String(name)));
        const QString path = dir.filePath(QLatin1String(name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(withDatabaseKey(plain, 0x5A17C3E9u));
        out.close();
        expectSameAsMdbReader(path, password);

        OpenError error;
        const auto a = JetReader::openData(plain, password, &error);
        const auto b = JetReader::open(path, password, &error);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(sameDump(readAll(*a), readAll(*b)));
    }
}

// Whatever the bytes, opening and scanning ends with an answer.
Dump openAndScan(const QByteArray &bytes, OpenError *error, bool *opened)
{
    const auto reader = JetReader::openData(bytes, {}, error);
    *opened = bool(reader);
    return reader ? readAll(*reader) : Dump{};
}

TEST(JetReader, RejectsWhatIsNotJet4)
{
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    QByteArray random(64 * 1024, Qt::Uninitialized);
    QRandomGenerator gen(1234);
    gen.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    QByteArray jet3 = fileBytes(accessFile(QStringLiteral("V1997-test.mdb")));
    QByteArray ace = fileBytes(accessFile(QStringLiteral("V2003-test.mdb")));
    ace.replace(4, 15, "Standard ACE DB");
    QByteArray newerVersion = fileBytes(accessFile(QStringLiteral("V2003-test.mdb")));
    newerVersion[HeaderVersionOffset] = 2;
    for (const QByteArray &bytes : {QByteArray(), QByteArray(10, 'x'), random, jet3, ace, newerVersion}) {
        OpenError error = OpenError::None;
        bool opened = true;
        openAndScan(bytes, &error, &opened);
        EXPECT_FALSE(opened);
        EXPECT_EQ(error, OpenError::NotJet4);
    }
}

TEST(JetReader, TruncatedCopiesFailOrLoseNothing)
{
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    const QByteArray full = fileBytes(accessFile(QStringLiteral("V2003-test.mdb")));
    ASSERT_FALSE(full.isEmpty());
    OpenError error;
    bool opened;
    const Dump whole = openAndScan(full, &error, &opened);
    ASSERT_TRUE(opened);
    const qsizetype n = full.size();
    for (qsizetype cut : {qsizetype(21), qsizetype(100), qsizetype(PageSize), qsizetype(2 * PageSize + 17),
                          qsizetype(3 * PageSize), qsizetype(5 * PageSize), n / 4, n / 2, n - 2 * PageSize,
                          n - PageSize, n - 1}) {
        SCOPED_TRACE(cut);
        const Dump part = openAndScan(full.left(cut), &error, &opened);
        if (cut < 3 * PageSize) {
            EXPECT_EQ(error, OpenError::Corrupt);
        }
        if (opened && part.error.isEmpty()) {
            EXPECT_TRUE(sameDump(part, whole)) << "a truncated copy read differently without an error";
        }
    }
}

// Page numbers of Table1's definition and its usage-map row, found through the catalog.
struct Corruption
{
    const char *what;
    std::function<void(uint8_t *file, uint32_t tdef)> apply;
    bool openFails; // otherwise the scan of Table1 must fail
};

TEST(JetReader, CorruptPointersAreErrors)
{
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    const QByteArray full = fileBytes(accessFile(QStringLiteral("V2003-test.mdb")));
    OpenError error;
    const auto original = JetReader::openData(full, {}, &error);
    ASSERT_TRUE(original);
    const uint32_t tdef = original->table(QStringLiteral("Table1"))->defPage;
    const uint32_t pages = uint32_t(full.size() / PageSize);

    const std::vector<Corruption> cases{
        {"catalog definition chained to itself", [](uint8_t *f, uint32_t) { writeU32(f + 2 * PageSize + 4, 2); }, true},
        {"catalog definition chained past the end", [pages](uint8_t *f, uint32_t) { writeU32(f + 2 * PageSize + 4, pages + 7); }, true},
        {"catalog column count huge", [](uint8_t *f, uint32_t) { writeU16(f + 2 * PageSize + 45, 0xFFFF); }, true},
        {"catalog index count huge", [](uint8_t *f, uint32_t) { writeU32(f + 2 * PageSize + 51, 0x7FFFFFFF); }, true},
        {"table usage map on a missing page", [](uint8_t *f, uint32_t t) { writeU32(f + t * PageSize + 55, 0xFFFFFF00u); }, false},
        {"table usage map on the header page", [](uint8_t *f, uint32_t t) { writeU32(f + t * PageSize + 55, 0x00000001u); }, false},
        {"table definition is cyclic", [](uint8_t *f, uint32_t t) { writeU32(f + t * PageSize + 4, t); }, true},
    };
    for (const Corruption &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = full;
        c.apply(reinterpret_cast<uint8_t *>(bytes.data()), tdef);
        QString detail;
        const auto reader = JetReader::openData(bytes, {}, &error, &detail);
        if (c.openFails) {
            EXPECT_FALSE(reader);
            EXPECT_EQ(error, OpenError::Corrupt) << detail.toStdString();
            continue;
        }
        ASSERT_TRUE(reader) << detail.toStdString();
        QString scanError;
        EXPECT_FALSE(reader->scan(*reader->table(QStringLiteral("Table1")), [](const std::vector<Value> &) { return true; }, &scanError));
        EXPECT_FALSE(scanError.isEmpty());
    }
}

TEST(JetReader, StopsWhenTheVisitorSaysSo)
{
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    OpenError error;
    const auto reader = JetReader::open(accessFile(QStringLiteral("V2003-test.mdb")), {}, &error);
    ASSERT_TRUE(reader);
    int seen = 0;
    EXPECT_TRUE(reader->scan(*reader->table(QStringLiteral("Table1")), [&](const std::vector<Value> &) { ++seen; return false; }));
    EXPECT_EQ(seen, 1);
}

} // namespace
