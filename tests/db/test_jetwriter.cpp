/*
 * These tests write Jet databases with JetWriter or LineoFileBuilder into a temporary directory
 * and check what comes back. The usual path is to build rows of Value, call finish(), let the
 * writer go out of scope, then read the closed file through JetReader, mdb-reader and mdbtools.
 * Helpers near the top bring the answers of the three readers into a form that can be compared
 * with the stored Value, and leave out what mdbtools cannot be held to. Later groups look at row
 * layout, the schema of the person database, the encoded header, encoded pages and long table
 * definitions. No state is shared between tests except constant tables, and each test that writes
 * a file uses its own QTemporaryDir.
 */
#include "db/jet/jetreader.h"
#include "db/jetwriter/jetwriter.h"
#include "db/jetwriter/lineofilebuilder.h"
#include "support/oracle.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>

using namespace lineo;
using namespace lineo::jet;

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload must stay in the global
// namespace, where QString lives. Inside the unnamed namespace below it would not be found, and a
// failed comparison would list the string as a container of QChar.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. Callers notice
// this only through a later size or content check.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes depend only on length and seed, so a test can call this again with the same arguments
// to get the expected value instead of keeping a copy.
QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    // fillRange works in whole 32-bit words, so up to three bytes at the end remain uninitialized
    // here. For n = 65 it fills 16 words, which is 64 bytes, and the loop below sets the last one.
    gen.fillRange(reinterpret_cast<quint32 *>(b.data()), n / 4);
    for (qsizetype i = n / 4 * 4; i < n; ++i)
        b[i] = char(gen.generate());
    return b;
}

double jetDate(int y, int m, int d) { return toJetDate(y, m, d); }

// Gives the exact text that mdb-reader's dump has for a date, since sameAsJson compares the
// strings directly. The year is padded to four digits, so 1 January 862 becomes
// 0862-01-01T00:00:00.000Z, and a quarter of a day is 21600000 ms, or 06:00:00.000.
QString isoDate(double jet)
{
    const DateParts p = fromJetDate(jet);
    const int ms = p.msecOfDay;
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", p.year, p.month, p.day, ms / 3600000,
                             ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
}

// Used in failure messages only. Text shows its full length but at most 40 characters, because
// some cases hold over 70,000, and bytes show only their length. Seventeen significant digits are
// enough to tell any two different doubles apart.
QString describe(const Value &v)
{
    switch (v.kind) {
    case Value::Kind::Null: return QStringLiteral("null");
    case Value::Kind::Bool: return v.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case Value::Kind::Int: return QString::number(v.integer);
    case Value::Kind::Double: return QString::number(v.real, 'g', 17);
    case Value::Kind::Date: return isoDate(v.real);
    case Value::Kind::Text: return QStringLiteral("text(%1) ").arg(v.text.size()) + v.text.left(40);
    case Value::Kind::Bytes: return QStringLiteral("bytes(%1)").arg(v.bytes.size());
    }
    return {};
}

// What a reader must give back for a stored value: yes/no is never null.
Value expectedOf(const Value &stored, ColumnType type)
{
    // The writer is given null for many yes/no fields, as in the "all null" case, so the
    // comparison has to expect false there. Nulls of other types pass through unchanged.
    if (type == ColumnType::Bool && stored.isNull())
        return Value::fromBool(false);
    return stored;
}

// The JSON kind has to match as well as the value, so a number sent back as a string fails. Dates
// and bytes arrive wrapped in an object, under the keys "date" and "bytes", which keeps them apart
// from ordinary text.
bool sameAsJson(const Value &expected, const QJsonValue &actual)
{
    switch (expected.kind) {
    case Value::Kind::Null: return actual.isNull();
    case Value::Kind::Bool: return actual.isBool() && actual.toBool() == expected.boolean;
    // JSON numbers are doubles, so the integer is converted before comparing. This is exact for
    // the 32-bit and smaller columns tested here.
    case Value::Kind::Int: return actual.isDouble() && actual.toDouble() == double(expected.integer);
    case Value::Kind::Double: return actual.isDouble() && actual.toDouble() == expected.real;
    case Value::Kind::Date: return actual.toObject().value(u"date").toString() == isoDate(expected.real);
    case Value::Kind::Text: return actual.isString() && actual.toString() == expected.text;
    case Value::Kind::Bytes:
        return actual.isObject()
            && QByteArray::fromBase64(actual.toObject().value(u"bytes").toString().toLatin1()) == expected.bytes;
    }
    return false;
}

// mdb-export's text for a value, or an empty optional where mdbtools 1.0 is known to be wrong:
// dates before 1900 (and far in the future), memos past its bind buffer, long exports, and null versus "".
std::optional<QString> mdbToolsText(const Value &v, ColumnType type)
{
    // An empty optional means that the caller makes no comparison with mdbtools for this field.
    // The value is still checked through the other two readers, so a gap here does not leave it
    // untested.
    switch (v.kind) {
    case Value::Kind::Null: return type == ColumnType::Bool ? std::optional<QString>(QStringLiteral("0")) : std::nullopt;
    case Value::Kind::Bool: return v.boolean ? QStringLiteral("1") : QStringLiteral("0");
    case Value::Kind::Int: return QString::number(v.integer);
    case Value::Kind::Double: return std::nullopt; // compared as numbers
    case Value::Kind::Date:
        if (fromJetDate(v.real).year < 1900 || fromJetDate(v.real).year >= 2100)
            return std::nullopt;
        // Keeps just YYYY-MM-DD, to match the -T format that mdbExport passes. A time of day would
        // therefore go unnoticed in this comparison.
        return isoDate(v.real).left(10);
    case Value::Kind::Text:
        if (v.text.isEmpty() || v.text.size() > 16000)
            return std::nullopt;
        return v.text;
    case Value::Kind::Bytes:
        if (v.bytes.isEmpty() || v.bytes.size() > 60000)
            return std::nullopt;
        return QString::fromLatin1(v.bytes.toHex());
    }
    return std::nullopt;
}

// mdb-export of one table as rows of fields (tab-separated, dates as YYYY-MM-DD, binary in hex).
std::vector<QStringList> mdbExport(const QString &file, const QString &table)
{
    QString error;
    // No header line and no quoting, so each line of output is one row and can be split on tabs.
    // This holds only while the test texts contain no tab or line break. Binary data cannot upset
    // the split because it is printed in hex.
    const auto out = test::runMdbTool(QStringLiteral("mdb-export"),
                                      {QStringLiteral("-H"), QStringLiteral("-Q"), QStringLiteral("-d"), QStringLiteral("\t"),
                                       QStringLiteral("-b"), QStringLiteral("hex"), QStringLiteral("-T"),
                                       QStringLiteral("%Y-%m-%d"), file, table},
                                      &error);
    // The ASSERT macros return void and cannot be used in a function with a result. The failure is
    // recorded here, and the empty result returned below then also fails the caller's check of the
    // row count.
    EXPECT_TRUE(out.has_value()) << error.toStdString();
    std::vector<QStringList> rows;
    if (!out)
        return rows;
    // Only empty lines are dropped; empty fields within a line are kept, so a field's index
    // remains its column number even where values are null.
    for (const QString &line : QString::fromUtf8(*out).split(u'\n', Qt::SkipEmptyParts))
        rows.push_back(line.split(u'\t'));
    return rows;
}

// A missing table or key turns into an empty array, as Qt's JSON conversions do for undefined
// values. Callers must check the number of rows before they index into the result.
QJsonArray mdbReaderRows(const QJsonObject &dump, const QString &table)
{
    return dump.value(u"tables").toObject().value(table).toObject().value(u"rows").toArray();
}

using Rows = std::vector<std::vector<Value>>;

// Opens the file anew on each call and copies every row that the scan delivers. Failures to open,
// to find the table or to scan are recorded as test failures, and the rows gathered so far are
// returned, so the caller still has to check the size.
Rows jetReaderRows(const QString &file, const QString &table, const QString &password = {})
{
    OpenError error = OpenError::None;
    QString detail;
    const auto reader = JetReader::open(file, password, &error, &detail);
    EXPECT_TRUE(reader) << detail.toStdString();
    Rows rows;
    if (!reader)
        return rows;
    const TableDef *t = reader->table(table);
    EXPECT_TRUE(t) << table.toStdString();
    if (!t)
        return rows;
    QString scanError;
    // Returning true lets the scan go on to the next row. The rows keep the order in which the
    // scan delivers them, and the tests rely on it by using the index as the row's identity.
    EXPECT_TRUE(reader->scan(*t, [&](const std::vector<Value> &row) { rows.push_back(row); return true; }, &scanError))
        << scanError.toStdString();
    return rows;
}

// Usage-map type byte of a table, read from the file (pages must not be encoded).
int usageMapType(const QString &file, const QString &table)
{
    // JetReader is used only to find where the table's usage map lies; the type byte itself is
    // then taken from the raw file. The result -1 stands for a file that does not open or a table
    // that is not there, and matches no expected map type.
    OpenError error = OpenError::None;
    const auto reader = JetReader::open(file, {}, &error);
    const TableDef *t = reader ? reader->table(table) : nullptr;
    if (!t)
        return -1;
    const QByteArray bytes = fileBytes(file);
    // usageMapPgRow packs a page number in the upper bits and a row number in the low byte. With
    // 0x0503 this points at page 5, and the row is number 3.
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.constData()) + qsizetype(t->usageMapPgRow >> 8) * PageSize;
    // The table of row offsets starts at byte 14 of the page with two bytes per row, so row 3 has
    // its entry at 14 + 2 * 3 = 20. The mask removes the flag bits that share the entry with the
    // offset.
    const uint16_t offset = readU16(p + 14 + 2 * (t->usageMapPgRow & 0xFF)) & RowOffsetMask;
    return p[offset];
}

// ---- Values of every column type, through all three readers -------------------------------

const std::vector<WriterColumn> &valueColumns()
{
    // The order is shared with rowOf, and RejectsRowsThatDoNotFit addresses the columns by number,
    // counting from 0 for Auto to 10 for O. A column inserted in the middle changes both. The
    // widths of 50 bytes for Bin and 100 characters for T are also the limits which that test
    // exceeds by one.
    static const std::vector<WriterColumn> columns = {
        {QStringLiteral("Auto"), ColumnType::Long, 0, true},
        {QStringLiteral("Flag"), ColumnType::Bool},
        {QStringLiteral("B"), ColumnType::Byte},
        {QStringLiteral("S"), ColumnType::Short},
        {QStringLiteral("L"), ColumnType::Long},
        {QStringLiteral("D"), ColumnType::Double},
        {QStringLiteral("Dt"), ColumnType::DateTime},
        {QStringLiteral("Bin"), ColumnType::Binary, 50},
        {QStringLiteral("T"), ColumnType::Text, 100},
        {QStringLiteral("M"), ColumnType::Memo},
        {QStringLiteral("O"), ColumnType::OLE},
    };
    return columns;
}

// One row of the value test, without its number. The fields follow the order of valueColumns()
// after Auto, so the positional initializers in valueCases() must keep to it. The name appears in
// failure messages.
struct ValueCase
{
    const char *name;
    Value flag, b, s, l, d, dt, bin, t, m, o;
};

std::vector<ValueCase> valueCases()
{
    // A default-constructed Value is null; it fills the columns that a case does not care about.
    const Value null;
    auto i = Value::fromInt;
    auto text = [](const QString &s) { return Value::fromText(s); };
    auto bytes = [](const QByteArray &b) { return Value::fromBytes(b); };
    auto date = [](int y, int m, int d) { return Value::fromDate(jetDate(y, m, d)); };
    QString longCyrillic;
    // Whole sentences are appended until the length is reached, so the text ends up somewhat
    // longer than 70001 characters. The varied content, unlike one repeated letter, would reveal
    // pieces joined in the wrong order in most places.
    while (longCyrillic.size() < 70001)
        longCyrillic += QStringLiteral("Ярослав Владимирович Мудрый, князь киевский. ");
    QString longLatin;
    while (longLatin.size() < 75000)
        longLatin += QStringLiteral("Rurik of Novgorod, 862. ");
    // The OLE sizes come in neighbouring pairs, 64 and 65 bytes, then 4080 and 4081, so that each
    // side of a change in storage is covered, as the case names tell. The size 2 * 4076 = 8152 is
    // the chain without a remainder. Each random block has its own seed, so data mixed up between
    // rows would not compare equal.
    return {
        {"latin", Value::fromBool(true), i(255), i(-32768), i(INT32_MIN), Value::fromDouble(3.5), date(1974, 9, 21),
         bytes("\x01\x02\x03"), text(QStringLiteral("Rurik")), text(QStringLiteral("short memo")), bytes("ole")},
        {"cyrillic", Value::fromBool(false), i(0), i(32767), i(INT32_MAX), Value::fromDouble(-1e300), date(1015, 7, 15),
         null, text(QStringLiteral("Ярослав Мудрый")), text(QStringLiteral("Ольга, княгиня")), null},
        {"latin-1 text", null, i(7), i(1), i(1), Value::fromDouble(0.1), date(1598, 1, 7), null,
         text(QStringLiteral("Zürich, Ærø")), text(QStringLiteral("Müller")), null},
        {"all null", null, null, null, null, null, null, null, null, null, null},
        {"empty", Value::fromBool(true), null, null, null, null, null, bytes(QByteArray("")), text(QString()),
         text(QString()), bytes(QByteArray(""))},
        {"862", null, null, i(862), null, null, date(862, 1, 1), null, text(QStringLiteral("Рюрик")), null, null},
        {"full text width", null, null, null, null, null, date(9999, 12, 31), bytes(QByteArray(50, '\x7f')),
         text(QString(100, QChar(u'ж'))), null, null},
        {"memo 70k cyrillic", null, null, null, null, null, null, null, null, text(longCyrillic), null},
        {"memo 75k latin", null, null, null, null, null, null, null, null, text(longLatin), null},
        {"ole inline limit", null, null, null, null, null, null, null, null, null, bytes(randomBytes(64, 1))},
        {"ole single row", null, null, null, null, null, null, null, null, null, bytes(randomBytes(65, 2))},
        {"ole single row max", null, null, null, null, null, null, null, null, null, bytes(randomBytes(4080, 3))},
        {"ole chain with rest", null, null, null, null, null, null, null, null, null, bytes(randomBytes(4081, 4))},
        {"ole chain exact", null, null, null, null, null, null, null, null, null, bytes(randomBytes(2 * 4076, 5))},
        {"ole 1 MB", null, null, null, null, null, null, null, null, null, bytes(randomBytes(1 << 20, 6))},
        {"ole 5 MB", null, null, null, null, null, null, null, null, text(QStringLiteral("с картинкой")),
         bytes(randomBytes(5 << 20, 7))},
        {"two long values", null, null, null, null, null, null, null, text(QString(100, QChar(u'a'))),
         text(QString(3000, QChar(u'б'))), bytes(randomBytes(3000, 8))},
    };
}

std::vector<Value> rowOf(const ValueCase &c, int64_t id)
{
    // The id goes into the autonumber column. The test passes k + 1, so the first case is row 1.
    return {Value::fromInt(id), c.flag, c.b, c.s, c.l, c.d, c.dt, c.bin, c.t, c.m, c.o};
}

TEST(JetWriterValues, EveryTypeReadsBackInAllReaders)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("values.mdb"));
    const std::vector<ValueCase> cases = valueCases();
    {
        // The writer lives in its own block, so it is destroyed before any reader opens the file.
        JetWriter writer(file);
        const int table = writer.addTable(QStringLiteral("Values"), valueColumns());
        for (size_t k = 0; k < cases.size(); ++k)
            writer.addRow(table, rowOf(cases[k], int64_t(k + 1)));
        QString error;
        ASSERT_TRUE(writer.finish(&error)) << error.toStdString();
    }
    const auto &columns = valueColumns();

    QString error;
    const auto dump = test::mdbReaderDump(file, {}, &error);
    ASSERT_TRUE(dump) << error.toStdString();
    const QJsonArray oracleRows = mdbReaderRows(*dump, QStringLiteral("Values"));
    const Rows ownRows = jetReaderRows(file, QStringLiteral("Values"));
    const auto toolRows = mdbExport(file, QStringLiteral("Values"));
    // The loops below index all three results by case number, so the sizes are asserted first. Row
    // k of each reader is taken to be case k, which requires the readers to return rows in the
    // order they were added.
    ASSERT_EQ(oracleRows.size(), qsizetype(cases.size()));
    ASSERT_EQ(ownRows.size(), cases.size());
    ASSERT_EQ(toolRows.size(), cases.size());

    for (size_t k = 0; k < cases.size(); ++k) {
        const std::vector<Value> stored = rowOf(cases[k], int64_t(k + 1));
        const QJsonArray oracle = oracleRows[qsizetype(k)].toArray();
        for (size_t c = 0; c < columns.size(); ++c) {
            const Value expected = expectedOf(stored[c], columns[c].type);
            const std::string where = std::string(cases[k].name) + ", column " + columns[c].name.toStdString()
                + ", expected " + describe(expected).toStdString();
            EXPECT_TRUE(sameAsJson(expected, oracle[qsizetype(c)])) << "mdb-reader: " << where;
            EXPECT_TRUE(expected == ownRows[k][c]) << "JetReader: " << where << ", got "
                                                            << describe(ownRows[k][c]).toStdString();
            // value() gives an empty string if the line has fewer fields than the table has
            // columns, where operator[] would go out of range.
            const QString tool = toolRows[k].value(qsizetype(c));
            // Doubles are compared as numbers because mdbtools may print the same value in another
            // notation, such as a different form of exponent. A null in this column has kind Null,
            // so it takes the other branch and is skipped there.
            if (expected.kind == Value::Kind::Double) {
                EXPECT_EQ(tool.toDouble(), expected.real) << "mdbtools: " << where;
            }
            else if (const auto text = mdbToolsText(expected, columns[c].type)) {
                // Lower case on both sides removes differences in hex digits. It also means that
                // this check does not see a change of letter case in text, which the other two
                // readers do cover.
                EXPECT_EQ(tool.toLower(), text->toLower()) << "mdbtools: " << where;
            }
        }
    }
}

TEST(JetWriterValues, RejectsRowsThatDoNotFit)
{
    QTemporaryDir dir;
    JetWriter writer(dir.filePath(QStringLiteral("bad.mdb")));
    const int table = writer.addTable(QStringLiteral("Values"), valueColumns());
    // Builds a row that is null everywhere except for one column, so that an exception can only
    // come from the value under test.
    auto row = [](int column, const Value &v) {
        std::vector<Value> r(valueColumns().size());
        r[size_t(column)] = v;
        return r;
    };
    // Each value lies just outside or clearly beyond what its column takes: 101 characters for
    // 100, 51 bytes for 50, 40000 above the 16-bit maximum of 32767, and -1 below the byte range.
    // The text "1" is not converted for a Long column, and year 50 is refused although year 862 is
    // accepted in valueCases().
    EXPECT_THROW(writer.addRow(table, row(8, Value::fromText(QString(101, QChar(u'x'))))), std::invalid_argument);
    EXPECT_THROW(writer.addRow(table, row(7, Value::fromBytes(QByteArray(51, 'x')))), std::invalid_argument);
    EXPECT_THROW(writer.addRow(table, row(3, Value::fromInt(40000))), std::invalid_argument);
    EXPECT_THROW(writer.addRow(table, row(2, Value::fromInt(-1))), std::invalid_argument);
    EXPECT_THROW(writer.addRow(table, row(4, Value::fromText(QStringLiteral("1")))), std::invalid_argument);
    EXPECT_THROW(writer.addRow(table, row(6, Value::fromDate(jetDate(50, 1, 1)))), std::invalid_argument);
    // Too few values: the table has eleven columns. The next two lines use table numbers that may
    // not be written to, one past the last table and 0.
    EXPECT_THROW(writer.addRow(table, std::vector<Value>(3)), std::invalid_argument);
    EXPECT_THROW(writer.addRow(table + 1, row(0, {})), std::invalid_argument);
    EXPECT_THROW(writer.addRow(0, std::vector<Value>(17)), std::invalid_argument); // the catalog
    // Table names are compared without regard to letter case, so "values" collides with "Values".
    // The next line shows that a system table's name is refused as well.
    EXPECT_THROW(writer.addTable(QStringLiteral("values"), valueColumns()), std::invalid_argument);
    EXPECT_THROW(writer.addTable(QStringLiteral("MSysACEs"), valueColumns()), std::invalid_argument);
    // Exactly 100 characters still fit. Reading back a single row afterwards shows that the
    // refused rows left nothing in the file and that the writer stays usable after an exception.
    writer.addRow(table, row(8, Value::fromText(QString(100, QChar(u'x')))));
    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(jetReaderRows(dir.filePath(QStringLiteral("bad.mdb")), QStringLiteral("Values")).size(), 1u);
}

// ---- How rows are laid out: deleted rows, moved rows, usage maps ----------------------------

struct LayoutCase
{
    const char *name;
    int rows;
    int deleteEveryNth;
    int overflowEveryNth;
    bool forceType1;
    int wideText; // characters of Cyrillic text per row, to spread the table over many pages
    int expectedMapType;
};

void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class JetWriterLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(JetWriterLayout, EveryLiveRowOnceInStoredOrder)
{
    const LayoutCase c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.mdb"));
    // Derives the full row from its id alone, so the expected content can be rebuilt at any point
    // without storing it. Ids divisible by 5 get a memo of 200 characters and the others a null,
    // which mixes rows of different sizes. Padding to wideText never shortens the text.
    auto rowOfId = [&](int id) {
        return std::vector<Value>{Value::fromInt(id),
                                  Value::fromText(QStringLiteral("Строка %1 ").arg(id).leftJustified(c.wideText, QChar(u'ё'))),
                                  id % 5 == 0 ? Value::fromText(QString(200, QChar(u'м'))) : Value()};
    };
    {
        JetWriter writer(file);
        WriterTableOptions options;
        options.deleteEveryNth = c.deleteEveryNth;
        options.overflowEveryNth = c.overflowEveryNth;
        options.forceUsageMapType1 = c.forceType1;
        const int table = writer.addTable(QStringLiteral("Rows"),
                                          {{QStringLiteral("Id"), ColumnType::Long},
                                           {QStringLiteral("Text"), ColumnType::Text, 255},
                                           {QStringLiteral("Memo"), ColumnType::Memo}},
                                          options);
        // A second table interleaved with the first, so that their pages mix.
        const int other = writer.addTable(QStringLiteral("Other"), {{QStringLiteral("N"), ColumnType::Long}});
        for (int id = 1; id <= c.rows; ++id) {
            writer.addRow(table, rowOfId(id));
            // One row for every seventh id, so 300 rows give 300 / 7 = 42 rows in the second
            // table, the integer division used in the check further down.
            if (id % 7 == 0)
                writer.addRow(other, {Value::fromInt(id)});
        }
        // The id -1 is used by no live row. If a reader returned this row, the counts and the id
        // range checked below would both be wrong.
        writer.addDeletedRow(table, rowOfId(-1));
        QString error;
        ASSERT_TRUE(writer.finish(&error)) << error.toStdString();
    }
    EXPECT_EQ(usageMapType(file, QStringLiteral("Rows")), c.expectedMapType);

    const Rows own = jetReaderRows(file, QStringLiteral("Rows"));
    ASSERT_EQ(own.size(), size_t(c.rows));
    // JetReader has to return rows in the order they were added, with id n at index n - 1, even
    // where overflow rows were moved to another place.
    for (int id = 1; id <= c.rows; ++id) {
        const std::vector<Value> expected = rowOfId(id);
        for (size_t col = 0; col < expected.size(); ++col)
            ASSERT_TRUE(expected[col] == own[size_t(id - 1)][col]) << "row " << id << " column " << col;
    }
    EXPECT_EQ(jetReaderRows(file, QStringLiteral("Other")).size(), size_t(c.rows / 7));

    // The other readers list moved rows where they now lie: compare them as sets.
    QString error;
    const auto dump = test::mdbReaderDump(file, {}, &error);
    ASSERT_TRUE(dump) << error.toStdString();
    // Counts how often each id is returned. As many different ids as there are rows, with the
    // smallest 1 and the largest c.rows, can only be the full set from 1 to c.rows. The counts
    // then rule out rows listed twice, such as once at the old place and once at the new one.
    std::map<int, int> seen;
    for (const QJsonValue &row : mdbReaderRows(*dump, QStringLiteral("Rows"))) {
        const QJsonArray r = row.toArray();
        // A field that is not a number gives 0, which shows up below as a wrong smallest id.
        const int id = r[0].toInt();
        ++seen[id];
        const std::vector<Value> expected = rowOfId(id);
        EXPECT_TRUE(sameAsJson(expected[1], r[1])) << "mdb-reader row " << id;
        EXPECT_TRUE(sameAsJson(expected[2], r[2])) << "mdb-reader row " << id;
    }
    // Must be an ASSERT, because begin() and rbegin() are dereferenced next and the map could
    // otherwise be empty.
    ASSERT_EQ(seen.size(), size_t(c.rows));
    EXPECT_EQ(seen.begin()->first, 1);
    EXPECT_EQ(seen.rbegin()->first, c.rows);
    for (const auto &[id, count] : seen)
        EXPECT_EQ(count, 1) << "mdb-reader row " << id;

    // Comparing the two maps checks ids and counts together. Since seen has just been checked
    // against the full range, it serves as the expected value for mdbtools.
    std::map<int, int> toolSeen;
    for (const QStringList &row : mdbExport(file, QStringLiteral("Rows")))
        ++toolSeen[row.value(0).toInt()];
    EXPECT_EQ(toolSeen, seen) << "mdbtools";
}

// The natural_type1 cases do not force the map type; they reach it by size, with 4000 rows of 250
// two-byte characters, about 2 MB of text. The small cases expect type 0, and forced_type1 gets
// type 1 with only 200 rows. The names become part of the test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, JetWriterLayout, ::testing::Values(
    LayoutCase{"plain", 300, 0, 0, false, 20, 0},
    LayoutCase{"deleted", 300, 3, 0, false, 20, 0},
    LayoutCase{"overflow", 300, 0, 4, false, 20, 0},
    LayoutCase{"deleted_and_overflow", 1000, 2, 3, false, 40, 0},
    LayoutCase{"forced_type1", 200, 0, 0, true, 20, 1},
    LayoutCase{"natural_type1", 4000, 0, 0, false, 250, 1},
    LayoutCase{"natural_type1_overflow", 4000, 5, 9, false, 250, 1}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

// ---- The person database ------------------------------------------------------------------

QString jetReaderTypeName(ColumnType type)
{
    // These strings are compared with the "type" field of mdb-reader's dump. There "integer" means
    // the 16-bit Short, while the 32-bit type is called "long".
    switch (type) {
    case ColumnType::Bool: return QStringLiteral("boolean");
    case ColumnType::Byte: return QStringLiteral("byte");
    case ColumnType::Short: return QStringLiteral("integer");
    case ColumnType::Long: return QStringLiteral("long");
    case ColumnType::Double: return QStringLiteral("double");
    case ColumnType::DateTime: return QStringLiteral("datetime");
    case ColumnType::Binary: return QStringLiteral("binary");
    case ColumnType::Text: return QStringLiteral("text");
    case ColumnType::OLE: return QStringLiteral("ole");
    case ColumnType::Memo: return QStringLiteral("memo");
    default: return {};
    }
}

QString mdbSchemaTypeName(const schema::Column &c)
{
    // Follows the wording of mdb-schema, where OLE and memo columns carry a fixed 255 and only
    // Text shows its real width. For a type not listed the result is empty, and the search for the
    // column's line would then check the name alone, so a new type in the schema needs an entry
    // here.
    switch (c.type) {
    case ColumnType::Bool: return QStringLiteral("Boolean NOT NULL");
    case ColumnType::Short: return QStringLiteral("Integer");
    case ColumnType::Long: return QStringLiteral("Long Integer");
    case ColumnType::DateTime: return QStringLiteral("DateTime");
    case ColumnType::Text: return QStringLiteral("Text (%1)").arg(c.maxChars);
    case ColumnType::OLE: return QStringLiteral("OLE (255)");
    case ColumnType::Memo: return QStringLiteral("Memo/Hyperlink (255)");
    default: return {};
    }
}

// A value for every column of a schema table, different per row.
QVariant sampleValue(const schema::Column &c, int row)
{
    // The results must be acceptable to LineoFileBuilder for the column's type. Text is cut to
    // maxChars, since a longer value would be refused, and it contains the column name so that
    // swapped text columns can be noticed. Dates differ by a year per row, 1015 for row 0 and 1016
    // for row 1.
    switch (c.type) {
    case ColumnType::Bool: return row % 2 == 0;
    case ColumnType::Short: return 100 + row;
    case ColumnType::Long: return 1000 + row;
    case ColumnType::DateTime: return QDate(1015 + row, 7, 15);
    case ColumnType::Text: return QString(QStringLiteral("Ярослав ") + c.name).left(c.maxChars);
    case ColumnType::Memo: return QStringLiteral("Примечание %1").arg(row);
    case ColumnType::OLE: return QByteArray(QByteArray("{\\rtf1 ") + QByteArray::number(row));
    default: return {};
    }
}

TEST(PersonSchema, HasTheTablesAndColumnsOfThePersonDatabase)
{
    // Spot checks of names that are easy to get wrong.
    const schema::Table *names = schema::table(QStringLiteral("names01"));
    ASSERT_TRUE(names);
    EXPECT_EQ(names->columns.size(), 40u);
    EXPECT_EQ(names->columns.front().name, QStringLiteral("Name_ID"));
    EXPECT_EQ(names->columns.back().name, QStringLiteral("PrD"));
    // Indexes count from 0, so this is the tenth column. The spelling is DINASTY, and the lookup
    // on the next line shows that the expected spelling finds nothing.
    EXPECT_EQ(names->columnIndex(QStringLiteral("DINASTY")), 9);
    EXPECT_EQ(names->column(QStringLiteral("Dynasty")), nullptr);
    const schema::Table *birth = schema::table(QStringLiteral("BirthPlace"));
    ASSERT_TRUE(birth);
    // The fourth letter is the Cyrillic U+0441, which looks like a Latin c. A name typed entirely
    // in Latin letters does not match it, as the next check shows, so code that uses this column
    // has to keep the mixed spelling.
    EXPECT_EQ(birth->columns[1].name, QString::fromUtf16(u"Pla\u0441e"));
    EXPECT_EQ(birth->column(QStringLiteral("Place")), nullptr);
    const schema::Table *note = schema::table(QStringLiteral("Names_AddInfo"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->columns[0].name, QString::fromUtf16(u"Код"));
    EXPECT_TRUE(note->columns[0].autoNumber);
    EXPECT_EQ(schema::table(QStringLiteral("Spouses"))->columns[7].name, QStringLiteral("Gr_End_DAte"));
    EXPECT_EQ(schema::table(QStringLiteral("ClassTitles"))->columns[1].name, QStringLiteral("SHORT_VALU"));
    EXPECT_EQ(schema::tables().size(), 14u);
}

TEST(PersonSchema, BuilderWritesEveryTableAndColumn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Lineo.mdb"));
    // The fraction of a Jet date is the time of day, so 0.5 is noon. It makes the check of the
    // creation date sensitive to a lost time part.
    const double created = jetDate(2003, 10, 30) + 0.5;
    {
        LineoFileBuilder builder(file);
        builder.setCreationDate(created);
        builder.setTableDates(QStringLiteral("names01"), jetDate(2004, 6, 5), jetDate(2010, 3, 1) + 0.25);
        // The update date is 0, and the checks at the end of this test expect the creation date in
        // its place.
        builder.setTableDates(QStringLiteral("Tests"), jetDate(2005, 1, 2), 0);
        for (const schema::Table &t : schema::tables()) {
            for (int row = 0; row < 2; ++row) {
                QVariantMap values;
                for (const schema::Column &c : t.columns) {
                    // Autonumber columns are left for the builder to fill; the comparison below
                    // expects 1 for the first row and 2 for the second.
                    if (c.autoNumber)
                        continue;
                    // Column names in another letter case reach the same column.
                    const QString key = row == 0 ? c.name.toLower() : c.name.toUpper();
                    // Row 1 stores null in every text column, while row 0 has text in all of them,
                    // so both forms are read back for each column.
                    if (row == 1 && c.type == ColumnType::Text)
                        values.insert(key, QVariant()); // missing and null alike
                    else
                        values.insert(key, sampleValue(c, row));
                }
                builder.addRow(t.name, values);
            }
        }
        // Here "Place" is typed in Latin letters and so names no column. None of the refused calls
        // may leave a row behind: every table is later required to hold exactly two.
        EXPECT_THROW(builder.addRow(QStringLiteral("BirthPlace"), QVariantMap{{QStringLiteral("Place"), QStringLiteral("x")}}),
                     std::invalid_argument);
        EXPECT_THROW(builder.addRow(QStringLiteral("Nobody"), QVariantMap{}), std::invalid_argument);
        EXPECT_THROW(builder.addRow(QStringLiteral("Names01"), QVariantMap{{QStringLiteral("Name1"), QStringLiteral("x")}}),
                     std::invalid_argument); // Name_ID is required
        EXPECT_THROW(builder.addRow(QStringLiteral("Names01"), QVariantMap{{QStringLiteral("Name1"), 5}}),
                     std::invalid_argument);
        QString error;
        ASSERT_TRUE(builder.finish(&error)) << error.toStdString();
    }

    QStringList expectedNames;
    for (const schema::Table &t : schema::tables())
        expectedNames << t.name;

    // mdbtools: the table list and each column's type.
    const auto tables = test::runMdbTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), file});
    ASSERT_TRUE(tables);
    EXPECT_EQ(QString::fromUtf8(*tables).split(u'\n', Qt::SkipEmptyParts), expectedNames);
    const auto ddl = test::runMdbTool(QStringLiteral("mdb-schema"), {file});
    ASSERT_TRUE(ddl);
    const QString schemaText = QString::fromUtf8(*ddl);
    // The position moves forward from column to column, so the columns must appear in schema order
    // after the CREATE TABLE line. If one is not found, indexOf gives -1 and max() keeps the old
    // position, so the remaining columns are still checked.
    for (const schema::Table &t : schema::tables()) {
        const qsizetype at = schemaText.indexOf(QStringLiteral("CREATE TABLE [%1]").arg(t.name));
        ASSERT_GE(at, 0) << t.name.toStdString();
        qsizetype pos = at;
        for (const schema::Column &c : t.columns) {
            const QString line = QStringLiteral("[%1]\t\t\t%2").arg(c.name, mdbSchemaTypeName(c));
            const qsizetype found = schemaText.indexOf(line, pos);
            EXPECT_GT(found, pos) << "mdb-schema: " << line.toStdString();
            pos = std::max(pos, found);
        }
    }

    // mdb-reader: the same tables with their columns and values.
    QString error;
    const auto dump = test::mdbReaderDump(file, {}, &error);
    ASSERT_TRUE(dump) << error.toStdString();
    const QJsonObject dumped = dump->value(u"tables").toObject();
    // A JSON object does not keep the order of its keys, so only the number of tables is compared
    // here. Order is covered by the mdb-tables list above and by tableNames() below.
    EXPECT_EQ(dumped.keys().size(), expectedNames.size());

    OpenError openError = OpenError::None;
    const auto reader = JetReader::open(file, {}, &openError);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->tableNames(), expectedNames);
    EXPECT_DOUBLE_EQ(reader->creationDate(), created);

    for (const schema::Table &t : schema::tables()) {
        SCOPED_TRACE(t.name.toStdString());
        const QJsonObject table = dumped.value(t.name).toObject();
        const QJsonArray columns = table.value(u"columns").toArray();
        // The upper-case name shows that JetReader finds tables without regard to letter case.
        const TableDef *def = reader->table(t.name.toUpper());
        ASSERT_TRUE(def);
        ASSERT_EQ(columns.size(), qsizetype(t.columns.size()));
        ASSERT_EQ(def->columns.size(), t.columns.size());
        for (size_t i = 0; i < t.columns.size(); ++i) {
            const schema::Column &c = t.columns[i];
            EXPECT_EQ(columns[qsizetype(i)].toObject().value(u"name").toString(), c.name);
            EXPECT_EQ(columns[qsizetype(i)].toObject().value(u"type").toString(), jetReaderTypeName(c.type)) << c.name.toStdString();
            EXPECT_EQ(def->columns[i].name, c.name);
            EXPECT_EQ(def->columns[i].type, c.type);
            EXPECT_EQ(def->columns[i].isAutoNumber(), c.autoNumber);
            if (c.type == ColumnType::Text) {
                // The definition stores the length in bytes at two bytes per character, so a
                // column of 50 characters has length 100.
                EXPECT_EQ(def->columns[i].length, 2 * c.maxChars);
            }
        }
        const QJsonArray rows = table.value(u"rows").toArray();
        const Rows own = jetReaderRows(file, t.name);
        ASSERT_EQ(rows.size(), 2);
        ASSERT_EQ(own.size(), 2u);
        for (int row = 0; row < 2; ++row) {
            for (size_t i = 0; i < t.columns.size(); ++i) {
                const schema::Column &c = t.columns[i];
                // Sample values go through the same toValue() conversion that LineoFileBuilder
                // offers, then through expectedOf(), which matters for yes/no columns. The special
                // case for text in row 1 repeats the choice made when the rows were written, and
                // the two must change together.
                const Value expected = c.autoNumber
                    ? Value::fromInt(row + 1)
                    : expectedOf(row == 1 && c.type == ColumnType::Text
                                     ? Value()
                                     : LineoFileBuilder::toValue(t, int(i), sampleValue(c, row)),
                                 c.type);
                EXPECT_TRUE(sameAsJson(expected, rows[row].toArray()[qsizetype(i)])) << c.name.toStdString() << " row " << row;
                EXPECT_TRUE(expected == own[size_t(row)][i]) << c.name.toStdString() << " row " << row;
            }
        }
    }

    // Catalog dates: each table's own, or the file's creation date.
    const TableDef *names = reader->table(QStringLiteral("Names01"));
    EXPECT_DOUBLE_EQ(names->dateCreate, jetDate(2004, 6, 5));
    EXPECT_DOUBLE_EQ(names->dateUpdate, jetDate(2010, 3, 1) + 0.25);
    EXPECT_DOUBLE_EQ(reader->table(QStringLiteral("Tests"))->dateCreate, jetDate(2005, 1, 2));
    EXPECT_DOUBLE_EQ(reader->table(QStringLiteral("Tests"))->dateUpdate, jetDate(2005, 1, 2));
    // No dates were set for this table, so both fall back to the creation date of the file.
    EXPECT_DOUBLE_EQ(reader->table(QStringLiteral("Dynasty"))->dateCreate, created);
    EXPECT_DOUBLE_EQ(reader->table(QStringLiteral("Dynasty"))->dateUpdate, created);
    // This call leaves out -Q, so text and dates come in quotes, as the expected string has them.
    // The added quarter of a day appears as 06:00:00.
    const auto catalog = test::runMdbTool(QStringLiteral("mdb-export"),
                                          {QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"), file,
                                           QStringLiteral("MSysObjects")});
    ASSERT_TRUE(catalog);
    EXPECT_TRUE(catalog->contains("\"Names01\",1,\"2004-06-05 00:00:00\",\"2010-03-01 06:00:00\""))
        << catalog->toStdString();
}

// ---- Header: password and encoded pages ---------------------------------------------------

// The decoded 128-byte header block of a file.
QByteArray headerBlock(const QString &file)
{
    // RC4 is its own inverse, so applying it once with the header key decodes the block in place.
    // A missing file gives an empty block, which the length check in the password test catches for
    // the Access file.
    QByteArray block = fileBytes(file).mid(HeaderEncodedStart, HeaderEncodedLength);
    rc4(HeaderRc4Key, 4, reinterpret_cast<uint8_t *>(block.data()), int(block.size()));
    return block;
}

double creationDateOf(const QByteArray &block)
{
    double date = 0;
    // The block begins at HeaderEncodedStart, so that offset is subtracted from positions counted
    // from the start of the file. memcpy is used because the eight bytes need not be aligned for a
    // double.
    std::memcpy(&date, block.constData() + HeaderCreationDateOffset - HeaderEncodedStart, 8);
    return date;
}

// accessFile is a database from the shared test data, and password is the one that opens it, or
// empty if it has none.
struct PasswordCase
{
    const char *accessFile;
    const char *password;
};

void PrintTo(const PasswordCase &c, std::ostream *os)
{
    *os << c.accessFile;
}

class JetWriterPassword : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(JetWriterPassword, StoredAsAccessStoresIt)
{
    // The comparison needs files from the shared test data; without them the test is skipped and
    // does not fail.
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    const PasswordCase c = GetParam();
    const QString password = QString::fromLatin1(c.password);
    const QByteArray access = headerBlock(test::sharedDataDir() + QStringLiteral("/access/") + QLatin1String(c.accessFile));
    ASSERT_EQ(access.size(), HeaderEncodedLength);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("password.mdb"));
    {
        LineoFileBuilder builder(file);
        builder.setCreationDate(creationDateOf(access)); // the same mask as the Access file
        builder.setPassword(password);
        builder.addRow(QStringLiteral("Dynasty"), QVariantMap{{QStringLiteral("Class_ID"), 1},
                                                             {QStringLiteral("Short_Value"), QStringLiteral("Рюриковичи")}});
        ASSERT_TRUE(builder.finish());
    }
    const QByteArray ours = headerBlock(file);
    const qsizetype at = HeaderPasswordOffset - HeaderEncodedStart;
    // The stored password fields are compared byte for byte, without removing the mask. This works
    // only because the builder was given the creation date of the Access file, as the mask depends
    // on it.
    EXPECT_EQ(ours.mid(at, HeaderPasswordLength).toHex(), access.mid(at, HeaderPasswordLength).toHex());
    // The value is stored with the low byte first, so these four bytes begin with 0x0409. The
    // version byte on the next line is read from the file as it stands, not from the decoded
    // block.
    EXPECT_EQ(ours.mid(HeaderSortOrderOffset - HeaderEncodedStart, 4).toHex(), QByteArray("09040000"));
    EXPECT_EQ(fileBytes(file).at(HeaderVersionOffset), 1);

    QString error;
    const auto dump = test::mdbReaderDump(file, password, &error);
    ASSERT_TRUE(dump) << error.toStdString();
    EXPECT_EQ(mdbReaderRows(*dump, QStringLiteral("Dynasty")).size(), 1);

    OpenError openError = OpenError::None;
    EXPECT_TRUE(JetReader::open(file, password, &openError));
    EXPECT_EQ(openError, OpenError::None);
    // Skipped for the empty password, because the first wrong candidate below is the empty string
    // and would then be the correct one.
    if (!password.isEmpty()) {
        // No password, "PASSWORD" and "passwordx" must all be refused, so the comparison respects
        // letter case and does not stop at the stored length. openError is reset each time so that
        // a result from the previous round cannot satisfy the check.
        for (const QString &wrong : QStringList{QString(), password.toUpper(), password + QLatin1Char('x')}) {
            openError = OpenError::None;
            EXPECT_FALSE(JetReader::open(file, wrong, &openError)) << wrong.toStdString();
            EXPECT_EQ(openError, OpenError::WrongPassword);
        }
    }
}

// The last case has no password and checks that an empty one is also written just as Access writes
// it.
INSTANTIATE_TEST_SUITE_P(Passwords, JetWriterPassword, ::testing::Values(
    PasswordCase{"password-V2000_with-password.mdb", "password"},
    PasswordCase{"password-V2003_with-password.mdb", "password"},
    PasswordCase{"password-V2000_no-password.mdb", ""}));

TEST(JetWriterHeader, DatabaseKeyEncodesEveryPageButTheHeader)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("encoded.mdb"));
    const QString marker = QStringLiteral("Ингигерда");
    {
        LineoFileBuilder builder(file);
        builder.setDatabaseKey(0x5A17C3E9u);
        for (int i = 0; i < 500; ++i)
            builder.addRow(QStringLiteral("Names01"), QVariantMap{{QStringLiteral("Name_ID"), i},
                                                                 {QStringLiteral("Name1"), marker},
                                                                 {QStringLiteral("Birth_Date"), QDate(1000 + i, 1, 1)}});
        builder.addRow(QStringLiteral("Fotos"), QVariantMap{{QStringLiteral("Foto"), randomBytes(20000, 9)}});
        ASSERT_TRUE(builder.finish());
    }
    const QByteArray bytes = fileBytes(file);
    // Searches the raw file for the nine letters as UTF-16, 18 bytes in all. The name was stored
    // 500 times, so even one page left unencoded among those rows would be likely to show it.
    EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char *>(marker.utf16()), marker.size() * 2)));
    // The length has to be given because the literal contains zero bytes; without it the array
    // would end after the M. These are the letters MSys in UTF-16, with which the names of the
    // system tables in the catalog begin.
    EXPECT_FALSE(bytes.contains(QByteArray("M\0S\0y\0s\0", 8)));

    QString error;
    const auto dump = test::mdbReaderDump(file, {}, &error);
    ASSERT_TRUE(dump) << error.toStdString();
    const QJsonArray rows = mdbReaderRows(*dump, QStringLiteral("Names01"));
    ASSERT_EQ(rows.size(), 500);
    // Checks the last of the 500 rows, so reading must have decoded the pages all the way to the
    // end of the table. Index 3 is the Name1 column.
    EXPECT_EQ(rows[499].toArray()[3].toString(), marker);
    const Rows own = jetReaderRows(file, QStringLiteral("Names01"));
    ASSERT_EQ(own.size(), 500u);
    EXPECT_EQ(own[499][3].text, marker);
    // Calling randomBytes again with the same length and seed gives the picture that was stored.
    // Its 20000 bytes exceed one page, so this covers encoded pages that hold long values too.
    EXPECT_EQ(jetReaderRows(file, QStringLiteral("Fotos")).at(0).at(4).bytes, randomBytes(20000, 9));
}

// ---- A definition longer than one page -----------------------------------------------------

TEST(JetWriterDefinition, ContinuesOnFurtherPages)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wide.mdb"));
    std::vector<WriterColumn> columns;
    std::vector<Value> row;
    // Names alone make the definition too long for one page: 25 letters plus one to three digits,
    // at two bytes each, come to 13780 bytes for 250 columns. Every third column is text of width
    // 4, enough for the largest number, 249, and the rest are Long.
    for (int i = 0; i < 250; ++i) {
        const bool text = i % 3 == 0;
        columns.push_back({QStringLiteral("Колонка_с_длинным_именем_%1").arg(i), text ? ColumnType::Text : ColumnType::Long,
                           text ? 4 : 0});
        row.push_back(text ? Value::fromText(QString::number(i % 1000)) : Value::fromInt(i));
    }
    {
        JetWriter writer(file);
        const int table = writer.addTable(QStringLiteral("Wide"), columns);
        // The same row is added twice, and the loop at the end examines the second one, so the
        // readers must also step correctly past a row with 250 columns.
        writer.addRow(table, row);
        writer.addRow(table, row);
        ASSERT_TRUE(writer.finish());
    }
    QString error;
    const auto dump = test::mdbReaderDump(file, {}, &error);
    ASSERT_TRUE(dump) << error.toStdString();
    const QJsonObject wide = dump->value(u"tables").toObject().value(u"Wide").toObject();
    ASSERT_EQ(wide.value(u"columns").toArray().size(), 250);
    // The name of the last column comes from the end of the definition, so it is right only if the
    // reader followed the continuation to its end.
    EXPECT_EQ(wide.value(u"columns").toArray()[249].toObject().value(u"name").toString(), columns[249].name);
    const Rows own = jetReaderRows(file, QStringLiteral("Wide"));
    ASSERT_EQ(own.size(), 2u);
    const auto tool = mdbExport(file, QStringLiteral("Wide"));
    ASSERT_EQ(tool.size(), 2u);
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_TRUE(sameAsJson(row[i], wide.value(u"rows").toArray()[1].toArray()[qsizetype(i)])) << i;
        EXPECT_TRUE(row[i] == own[1][i]) << i;
        // mdb-export returns text for both kinds of column, so the integers are turned into
        // decimal strings before comparing.
        EXPECT_EQ(tool[1].value(qsizetype(i)), row[i].kind == Value::Kind::Text ? row[i].text : QString::number(row[i].integer));
    }
}

} // namespace
