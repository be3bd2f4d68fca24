// The reader on files our writer makes: long values around every storage boundary, date
// extremes, NULL against empty, moved rows as Access marks them, and inputs the fuzzer found.
#include "db/jet/jetreader.h"
#include "db/jetwriter/jetwriter.h"
#include "support/oracle.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace lineo::jet;

namespace {

using Rows = std::vector<std::vector<Value>>;

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads one table of bytes in memory; fails the test on any error.
Rows readRows(const QByteArray &bytes, const QString &table, const QString &password = {})
{
    OpenError error = OpenError::None;
    QString detail;
    const auto reader = JetReader::openData(bytes, password, &error, &detail);
    EXPECT_TRUE(reader) << detail.toStdString();
    Rows rows;
    const TableDef *t = reader ? reader->table(table) : nullptr;
    EXPECT_TRUE(t);
    if (!t)
        return rows;
    QString scanError;
    EXPECT_TRUE(reader->scan(*t, [&](const std::vector<Value> &row) { rows.push_back(row); return true; }, &scanError))
        << scanError.toStdString();
    return rows;
}

// The rows of the table read part by part, in turn.
Rows readRowsInParts(const QByteArray &bytes, const QString &table, int parts)
{
    OpenError error = OpenError::None;
    const auto reader = JetReader::openData(bytes, {}, &error);
    EXPECT_TRUE(reader);
    Rows rows;
    const TableDef *t = reader ? reader->table(table) : nullptr;
    if (!t)
        return rows;
    for (int part = 0; part < parts; ++part) {
        QString scanError;
        EXPECT_TRUE(reader->scanPart(*t, part, parts, [&](const std::vector<Value> &row) { rows.push_back(row); return true; },
                                     &scanError))
            << scanError.toStdString();
    }
    return rows;
}

void expectRows(const Rows &got, const Rows &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t r = 0; r < want.size(); ++r) {
        ASSERT_EQ(got[r].size(), want[r].size());
        for (size_t c = 0; c < want[r].size(); ++c)
            EXPECT_TRUE(got[r][c] == want[r][c]) << "row " << r << " column " << c;
    }
}

struct Written
{
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
};

// Writes one table "T" with the given rows.
std::unique_ptr<Written> writeTable(const std::vector<WriterColumn> &columns, const Rows &rows,
                                    const WriterTableOptions &options = {}, uint32_t dbKey = 0)
{
    auto w = std::make_unique<Written>();
    w->path = w->dir.filePath(QStringLiteral("t.mdb"));
    JetWriter writer(w->path);
    if (dbKey)
        writer.setDatabaseKey(dbKey);
    const int t = writer.addTable(QStringLiteral("T"), columns, options);
    for (const auto &row : rows)
        writer.addRow(t, row);
    QString error;
    EXPECT_TRUE(writer.finish(&error)) << error.toStdString();
    w->bytes = fileBytes(w->path);
    return w;
}

QByteArray patterned(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char((i * 131 + i / 251) & 0xFF);
    return b;
}

// Lengths around the inline limit, a single long-value row, and chain chunk boundaries.
const int LongValueLengths[] = {0, 1, 31, 32, 33, 63, 64, 65, 2000, 4037, 4038, 4039, 4076, 4077, 4080, 4081,
                                8152, 8153, 12228, 100000, 700001};

TEST(JetReaderLongValues, EveryLengthReadsBackWhole)
{
    Rows rows;
    for (int n : LongValueLengths) {
        // Latin text is stored compressed, Cyrillic as two bytes a character; OLE as it is.
        rows.push_back({Value::fromInt(n), Value::fromText(QString(n, QChar(u'a'))),
                        Value::fromText(QString(n, QChar(u'ж'))), Value::fromBytes(patterned(n))});
    }
    const std::vector<WriterColumn> columns{{QStringLiteral("N"), ColumnType::Long},
                                            {QStringLiteral("Latin"), ColumnType::Memo},
                                            {QStringLiteral("Cyrillic"), ColumnType::Memo},
                                            {QStringLiteral("Blob"), ColumnType::OLE}};
    for (uint32_t key : {0u, 0x1234ABCDu}) {
        SCOPED_TRACE(key);
        const auto w = writeTable(columns, rows, {}, key);
        expectRows(readRows(w->bytes, QStringLiteral("T")), rows);
    }

    // mdb-reader agrees on every value.
    const auto w = writeTable(columns, rows);
    QString error;
    const auto dump = lineo::test::mdbReaderDump(w->path, {}, &error);
    ASSERT_TRUE(dump) << error.toStdString();
    const QJsonArray theirs = dump->value(QStringLiteral("tables")).toObject().value(QStringLiteral("T"))
                                  .toObject().value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(size_t(theirs.size()), rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const QJsonArray row = theirs[qsizetype(r)].toArray();
        EXPECT_EQ(row[1].toString(), rows[r][1].text) << "row " << r;
        EXPECT_EQ(row[2].toString(), rows[r][2].text) << "row " << r;
        EXPECT_EQ(QByteArray::fromBase64(row[3].toObject().value(QStringLiteral("bytes")).toString().toLatin1()),
                  rows[r][3].bytes) << "row " << r;
    }
}

TEST(JetReaderValues, KeepsExtremesAndTellsNullFromEmpty)
{
    const std::vector<WriterColumn> columns{{QStringLiteral("D"), ColumnType::DateTime},
                                            {QStringLiteral("S"), ColumnType::Text, 50},
                                            {QStringLiteral("M"), ColumnType::Memo},
                                            {QStringLiteral("Y"), ColumnType::Bool},
                                            {QStringLiteral("C"), ColumnType::Money},
                                            {QStringLiteral("I"), ColumnType::Long},
                                            {QStringLiteral("H"), ColumnType::Short},
                                            {QStringLiteral("F"), ColumnType::Float},
                                            {QStringLiteral("B"), ColumnType::Binary}};
    const double dates[] = {toJetDate(100, 1, 1), toJetDate(100, 1, 1, 1), toJetDate(9999, 12, 31, 86399999),
                            -1.25, toJetDate(1899, 12, 30, 43200000), toJetDate(1582, 10, 15, 1)};
    Rows rows;
    for (double d : dates)
        rows.push_back({Value::fromDate(d), Value::fromText(QString()), Value::fromText(QString()), Value::fromBool(true),
                        Value::fromDouble(-922337203685477.5808), Value::fromInt(INT32_MIN), Value::fromInt(-32768),
                        Value::fromDouble(double(3.4028234663852886e38f)), Value::fromBytes(QByteArray())});
    rows.push_back({Value(), Value(), Value(), Value::fromBool(false), Value(), Value(), Value(), Value(), Value()});
    rows.push_back({Value::fromDate(0), Value::fromText(QStringLiteral("Ёлка \U0001F332")),
                    Value::fromText(QStringLiteral("x")), Value::fromBool(true), Value::fromDouble(0.0001),
                    Value::fromInt(INT32_MAX), Value::fromInt(32767), Value::fromDouble(-0.5),
                    Value::fromBytes(QByteArray("\0\1\2", 3))});
    const auto w = writeTable(columns, rows);
    const Rows got = readRows(w->bytes, QStringLiteral("T"));
    expectRows(got, rows);
    ASSERT_EQ(got.size(), rows.size());
    for (size_t r = 0; r < std::size(dates); ++r) {
        const DateParts p = fromJetDate(got[r][0].real);
        const DateParts q = fromJetDate(dates[r]);
        EXPECT_EQ(std::tie(p.year, p.month, p.day, p.msecOfDay), std::tie(q.year, q.month, q.day, q.msecOfDay));
    }
}

// Access marks the row an overflow pointer leads to as deleted as well; the scan must still
// read it once, through the pointer.
QByteArray markMovedRowsDeleted(QByteArray bytes, int *marked)
{
    auto *f = reinterpret_cast<uint8_t *>(bytes.data());
    const qsizetype pages = bytes.size() / PageSize;
    *marked = 0;
    for (qsizetype n = 1; n < pages; ++n) {
        const uint8_t *p = f + n * PageSize;
        if (p[0] != PageData)
            continue;
        const int count = readU16(p + 12);
        for (int i = 0; i < count; ++i) {
            const uint16_t raw = readU16(p + 14 + 2 * i);
            if ((raw & RowDeletedFlag) || !(raw & RowOverflowFlag))
                continue;
            const uint32_t target = readU32(p + (raw & RowOffsetMask));
            uint8_t *entry = f + qsizetype(target >> 8) * PageSize + 14 + 2 * (target & 0xFF);
            writeU16(entry, readU16(entry) | RowDeletedFlag);
            ++*marked;
        }
    }
    return bytes;
}

TEST(JetReaderLayout, MovedRowsMarkedDeletedAreReadOnce)
{
    Rows rows;
    for (int i = 0; i < 900; ++i)
        rows.push_back({Value::fromInt(i), Value::fromText(QString(60, QChar(u'a' + i % 26)))});
    WriterTableOptions options;
    options.overflowEveryNth = 4;
    options.deleteEveryNth = 5;
    const auto w = writeTable({{QStringLiteral("N"), ColumnType::Long}, {QStringLiteral("S"), ColumnType::Text, 100}},
                              rows, options);
    expectRows(readRows(w->bytes, QStringLiteral("T")), rows);
    int marked = 0;
    const QByteArray accessStyle = markMovedRowsDeleted(w->bytes, &marked);
    EXPECT_EQ(marked, 900 / 4);
    expectRows(readRows(accessStyle, QStringLiteral("T")), rows);

    // Read in parts (rows and the pointers to them land in different parts), the rows come the
    // same, each once; more parts than pages leave some empty.
    for (const int parts : {1, 2, 3, 7, 1000}) {
        SCOPED_TRACE(parts);
        expectRows(readRowsInParts(w->bytes, QStringLiteral("T"), parts), rows);
        expectRows(readRowsInParts(accessStyle, QStringLiteral("T"), parts), rows);
    }
    OpenError error;
    const auto reader = JetReader::openData(w->bytes, {}, &error);
    ASSERT_TRUE(reader);
    QString scanError;
    for (const auto &[part, parts] : {std::pair{0, 0}, std::pair{-1, 2}, std::pair{2, 2}})
        EXPECT_FALSE(reader->scanPart(*reader->table(QStringLiteral("T")), part, parts, [](const std::vector<Value> &) { return true; },
                                      &scanError));
}

// ---- Damaged row layout: an error, never rows lost or read twice -------------------------

// The pages of a written file that hold rows of the table defined on tdef, in file order.
std::vector<qsizetype> dataPagesOf(const QByteArray &bytes, uint32_t tdef)
{
    std::vector<qsizetype> pages;
    const auto *f = reinterpret_cast<const uint8_t *>(bytes.constData());
    for (qsizetype n = 1; n < bytes.size() / PageSize; ++n)
        if (f[n * PageSize] == PageData && readU32(f + n * PageSize + 4) == tdef)
            pages.push_back(n);
    return pages;
}

// Turns row `row` of page `page` into an overflow pointer to `target` (a pg_row).
void makePointer(uint8_t *f, qsizetype page, int row, uint32_t target)
{
    uint8_t *entry = f + page * PageSize + 14 + 2 * row;
    writeU16(entry, uint16_t((readU16(entry) & RowOffsetMask) | RowOverflowFlag));
    writeU32(f + page * PageSize + (readU16(entry) & RowOffsetMask), target);
}

// The first overflow pointer of a page of the table and the row it leads to.
bool firstPointer(const uint8_t *f, const std::vector<qsizetype> &pages, qsizetype *page, int *row, uint32_t *target)
{
    for (qsizetype n : pages)
        for (int i = 0; i < readU16(f + n * PageSize + 12); ++i) {
            const uint16_t raw = readU16(f + n * PageSize + 14 + 2 * i);
            if ((raw & RowOverflowFlag) && !(raw & RowDeletedFlag)) {
                *page = n;
                *row = i;
                *target = readU32(f + n * PageSize + (raw & RowOffsetMask));
                return true;
            }
        }
    return false;
}

struct LayoutDamage
{
    const char *what;
    std::function<void(uint8_t *file, const std::vector<qsizetype> &pages, uint32_t otherTdef)> apply;
};

TEST(JetReaderLayout, DamageThatHidesOrRepeatsRowsIsAnError)
{
    Rows rows, others;
    for (int i = 0; i < 400; ++i)
        rows.push_back({Value::fromInt(i), Value::fromText(QString(60, QChar(u'a' + i % 26)))});
    others.push_back({Value::fromInt(1), Value::fromText(QStringLiteral("x"))});
    WriterTableOptions options;
    options.overflowEveryNth = 7;
    auto w = std::make_unique<Written>();
    w->path = w->dir.filePath(QStringLiteral("t.mdb"));
    {
        JetWriter writer(w->path);
        const std::vector<WriterColumn> columns{{QStringLiteral("N"), ColumnType::Long}, {QStringLiteral("S"), ColumnType::Text, 100}};
        const int t = writer.addTable(QStringLiteral("T"), columns, options);
        const int o = writer.addTable(QStringLiteral("Other"), columns);
        for (const auto &row : rows)
            writer.addRow(t, row);
        for (const auto &row : others)
            writer.addRow(o, row);
        ASSERT_TRUE(writer.finish());
    }
    w->bytes = fileBytes(w->path);
    expectRows(readRows(w->bytes, QStringLiteral("T")), rows);
    OpenError error;
    const auto reader = JetReader::openData(w->bytes, {}, &error);
    ASSERT_TRUE(reader);
    const uint32_t tdef = reader->table(QStringLiteral("T"))->defPage;
    const uint32_t otherTdef = reader->table(QStringLiteral("Other"))->defPage;
    const std::vector<qsizetype> pages = dataPagesOf(w->bytes, tdef);
    ASSERT_GE(pages.size(), 5u);

    const std::vector<LayoutDamage> cases{
        {"a page of the table wiped", [](uint8_t *f, const auto &pages, uint32_t) {
             std::memset(f + pages[2] * PageSize, 0, PageSize);
         }},
        {"a page of the table owned by another table", [](uint8_t *f, const auto &pages, uint32_t other) {
             writeU32(f + pages[2] * PageSize + 4, other);
         }},
        {"a page of the table turned into another kind", [](uint8_t *f, const auto &pages, uint32_t) {
             f[pages[1] * PageSize] = PageUsageBitmap;
         }},
        {"two rows pointing at each other", [](uint8_t *f, const auto &pages, uint32_t) {
             const uint32_t page = uint32_t(pages[0]);
             makePointer(f, page, 0, (page << 8) | 1);
             makePointer(f, page, 1, page << 8);
         }},
        {"a row pointing at itself", [](uint8_t *f, const auto &pages, uint32_t) {
             makePointer(f, pages[0], 3, uint32_t(pages[0]) << 8 | 3);
         }},
        {"a pointer leading to a pointer", [](uint8_t *f, const auto &pages, uint32_t) {
             qsizetype page;
             int row;
             uint32_t target;
             ASSERT_TRUE(firstPointer(f, pages, &page, &row, &target));
             makePointer(f, pages[0], 0, uint32_t(page << 8) | uint32_t(row));
         }},
        {"a second pointer to a moved row", [](uint8_t *f, const auto &pages, uint32_t) {
             qsizetype page;
             int row;
             uint32_t target;
             ASSERT_TRUE(firstPointer(f, pages, &page, &row, &target));
             makePointer(f, pages[0], 0, target);
         }},
        {"a page of pointers to the rows of another page", [](uint8_t *f, const auto &pages, uint32_t) {
             const qsizetype page = pages[1];
             const int count = readU16(f + page * PageSize + 12);
             for (int i = 0; i < count; ++i)
                 makePointer(f, page, i, uint32_t(pages[0]) << 8 | uint32_t(i % 2));
         }},
        {"a pointer to a row of another table", [otherTdef, &w](uint8_t *f, const auto &pages, uint32_t) {
             const std::vector<qsizetype> other = dataPagesOf(w->bytes, otherTdef);
             ASSERT_FALSE(other.empty());
             makePointer(f, pages[0], 0, uint32_t(other[0]) << 8);
         }},
    };
    for (const LayoutDamage &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = w->bytes;
        c.apply(reinterpret_cast<uint8_t *>(bytes.data()), pages, otherTdef);
        const auto damaged = JetReader::openData(bytes, {}, &error);
        ASSERT_TRUE(damaged);
        qsizetype read = 0;
        QString scanError;
        EXPECT_FALSE(damaged->scan(*damaged->table(QStringLiteral("T")), [&](const std::vector<Value> &) { ++read; return true; }, &scanError))
            << read << " rows read";
        EXPECT_FALSE(scanError.isEmpty());
    }
}

// The file may be cut short or replaced while it is read: the reader reads what is there and
// reports missing pages as damage, never dies of a vanished mapping.
TEST(JetReaderLayout, AFileCutShortWhileOpenIsAnError)
{
    Rows rows;
    for (int i = 0; i < 3000; ++i)
        rows.push_back({Value::fromInt(i), Value::fromText(QString(100, QChar(u'я')))});
    for (const uint32_t key : {0u, 0x5EEDu}) {
        SCOPED_TRACE(key);
        const auto w = writeTable({{QStringLiteral("N"), ColumnType::Long}, {QStringLiteral("S"), ColumnType::Text, 200}},
                                  rows, {}, key);
        for (const qint64 cut : {qint64(0), qint64(3 * PageSize), w->bytes.size() / 2 + 100, w->bytes.size() * 3 / 4}) {
            SCOPED_TRACE(cut);
            {
                QFile f(w->path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                ASSERT_EQ(f.write(w->bytes), w->bytes.size());
            }
            OpenError error;
            QString detail;
            const auto reader = JetReader::open(w->path, {}, &error, &detail);
            ASSERT_TRUE(reader) << detail.toStdString();
            const TableDef *t = reader->table(QStringLiteral("T"));
            ASSERT_TRUE(t);
            ASSERT_TRUE(QFile::resize(w->path, cut));
            qsizetype read = 0;
            QString scanError;
            EXPECT_FALSE(reader->scan(*t, [&](const std::vector<Value> &) { ++read; return true; }, &scanError))
                << read << " rows read";
            EXPECT_FALSE(scanError.isEmpty());
        }
    }
}

// ---- Damaged long values: errors, never a loop or a huge allocation ------------------------

struct LongValueDamage
{
    const char *what;
    // Gets the file, the offset of the value's 12-byte header in its row, and the LVAL rows.
    std::function<void(uint8_t *file, qsizetype header, const std::vector<qsizetype> &lvalRows)> apply;
};

TEST(JetReaderLongValues, DamageIsAnError)
{
    const QString text(9000, QChar(u'ж')); // 18,000 bytes: a chain of five long-value rows
    const auto w = writeTable({{QStringLiteral("M"), ColumnType::Memo}}, {{Value::fromText(text)}});
    const auto *f = reinterpret_cast<const uint8_t *>(w->bytes.constData());
    const qsizetype pages = w->bytes.size() / PageSize;
    qsizetype header = -1;
    std::vector<qsizetype> lvalRows; // file offsets of the long-value rows, in page order
    for (qsizetype n = 3; n < pages; ++n) {
        const uint8_t *p = f + n * PageSize;
        if (p[0] != PageData)
            continue;
        const bool lval = std::memcmp(p + 4, "LVAL", 4) == 0;
        for (int i = 0; i < readU16(p + 12); ++i) {
            const qsizetype at = n * PageSize + (readU16(p + 14 + 2 * i) & RowOffsetMask);
            if (lval)
                lvalRows.push_back(at);
        }
        if (!lval) {
            for (qsizetype at = n * PageSize + 14; at + 12 <= (n + 1) * PageSize; ++at)
                if (readU32(f + at) == 18000u && (readU32(f + at + 4) >> 8) > 2)
                    header = at;
        }
    }
    ASSERT_GT(header, 0);
    ASSERT_EQ(lvalRows.size(), 5u);
    ASSERT_EQ(readRows(w->bytes, QStringLiteral("T")).at(0).at(0).text, text);

    const uint32_t lastPage = uint32_t(pages - 1);
    const std::vector<LongValueDamage> cases{
        {"length near 1 GiB", [](uint8_t *b, qsizetype h, const auto &) { writeU32(b + h, LongValueLengthMask); }},
        {"inline length past the row", [](uint8_t *b, qsizetype h, const auto &) { writeU32(b + h, LongValueInline | 5000); }},
        {"single row longer than its row", [](uint8_t *b, qsizetype h, const auto &) { writeU32(b + h, LongValueSingleRow | 18000); }},
        {"first row past the end", [lastPage](uint8_t *b, qsizetype h, const auto &) { writeU32(b + h + 4, (lastPage + 9) << 8); }},
        {"first row on the header page", [](uint8_t *b, qsizetype h, const auto &) { writeU32(b + h + 4, 0x0003); }},
        {"chain points at itself", [](uint8_t *b, qsizetype h, const auto &) {
             const uint32_t first = readU32(b + h + 4);
             const qsizetype row = qsizetype(first >> 8) * PageSize
                 + (readU16(b + qsizetype(first >> 8) * PageSize + 14 + 2 * (first & 0xFF)) & RowOffsetMask);
             writeU32(b + row, first);
         }},
        {"chain loops back", [](uint8_t *b, qsizetype h, const auto &) {
             // The second row leads back to the first, long before the length is reached.
             auto rowAt = [b](uint32_t pgRow) {
                 return qsizetype(pgRow >> 8) * PageSize
                     + (readU16(b + qsizetype(pgRow >> 8) * PageSize + 14 + 2 * (pgRow & 0xFF)) & RowOffsetMask);
             };
             const uint32_t first = readU32(b + h + 4);
             writeU32(b + rowAt(readU32(b + rowAt(first))), first);
         }},
        {"chain ends early", [](uint8_t *b, qsizetype h, const auto &) {
             const uint32_t first = readU32(b + h + 4);
             const qsizetype row = qsizetype(first >> 8) * PageSize
                 + (readU16(b + qsizetype(first >> 8) * PageSize + 14 + 2 * (first & 0xFF)) & RowOffsetMask);
             writeU32(b + row, 0);
         }},
    };
    for (const LongValueDamage &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = w->bytes;
        c.apply(reinterpret_cast<uint8_t *>(bytes.data()), header, lvalRows);
        OpenError error;
        const auto reader = JetReader::openData(bytes, {}, &error);
        ASSERT_TRUE(reader);
        QString scanError;
        EXPECT_FALSE(reader->scan(*reader->table(QStringLiteral("T")), [](const std::vector<Value> &) { return true; }, &scanError));
        EXPECT_FALSE(scanError.isEmpty());
    }
}

// ---- Inputs the fuzzer found, rebuilt from a written file ----------------------------------

// Offset in the file of the catalog's Id field in the row of the table defined on `defPage`.
qsizetype catalogIdField(const QByteArray &bytes, uint32_t defPage)
{
    OpenError error;
    const auto reader = JetReader::openData(bytes, {}, &error);
    const TableDef *catalog = reader ? reader->table(QStringLiteral("MSysObjects")) : nullptr;
    if (!catalog)
        return -1;
    int idOffset = -1;
    for (const ColumnDef &c : catalog->columns)
        if (c.name == QLatin1String("Id"))
            idOffset = c.fixedOffset;
    const auto *f = reinterpret_cast<const uint8_t *>(bytes.constData());
    for (qsizetype n = 3; n < bytes.size() / PageSize; ++n) {
        const uint8_t *p = f + n * PageSize;
        if (p[0] != PageData || readU32(p + 4) != 2)
            continue;
        for (int i = 0; i < readU16(p + 12); ++i) {
            const uint16_t raw = readU16(p + 14 + 2 * i);
            const qsizetype at = n * PageSize + (raw & RowOffsetMask) + 2 + idOffset;
            if (!(raw & RowDeletedFlag) && readU32(f + at) == defPage)
                return at;
        }
    }
    return -1;
}

TEST(JetReaderFuzzRegressions, CatalogEntryWithoutDefinitionPage)
{
    // A user table whose catalog Id names page 0: there is no definition to read.
    const auto w = writeTable({{QStringLiteral("N"), ColumnType::Long}}, {{Value::fromInt(1)}});
    OpenError error;
    const auto reader = JetReader::openData(w->bytes, {}, &error);
    ASSERT_TRUE(reader);
    const qsizetype at = catalogIdField(w->bytes, reader->table(QStringLiteral("T"))->defPage);
    ASSERT_GT(at, 0);
    for (uint32_t id : {0u, 0x01000000u}) {
        QByteArray bytes = w->bytes;
        writeU32(reinterpret_cast<uint8_t *>(bytes.data()) + at, id);
        QString detail;
        EXPECT_FALSE(JetReader::openData(bytes, {}, &error, &detail));
        EXPECT_EQ(error, OpenError::Corrupt) << detail.toStdString();
    }
}

} // namespace
