#include "jetwriter.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace lineo::jet {

namespace {

constexpr int DataPageHeaderSize = 14;
constexpr int MaxRowSize = PageSize - DataPageHeaderSize - 2; // one row filling a whole page
constexpr int MaxRowsPerPage = 255;     // a pg_row keeps the row number in one byte
constexpr int InlineLongValueLimit = 64; // longer memo/OLE values go to long-value pages
constexpr int LongValueChunkSize = MaxRowSize - 4;
constexpr int TableDefHeaderSize = 63;
constexpr int ColumnDescriptorSize = 25;
constexpr int ContinuationHeaderSize = 8;
constexpr uint32_t TableMagic = 0x659;  // constant Access writes into every definition and descriptor
constexpr uint32_t MapPage = 1;
constexpr uint32_t CatalogPage = 2;
constexpr int InlineMapBitmapSize = 64;  // a type-0 usage map covers 512 pages, as Access writes it
constexpr int BitmapPageBits = (PageSize - 4) * 8;
constexpr uint16_t DeletedRowFlags = RowDeletedFlag | RowOverflowFlag; // what Access leaves behind

constexpr int32_t TablesContainerId = 0x0F000001;
constexpr int32_t RootContainerId = 0x0F000000;
constexpr int32_t SystemObjectFlags = int32_t(0x80000000u);
constexpr int32_t SystemTableFlags = int32_t(0x80000002u);

const char *typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Bool: return "yes/no";
    case ColumnType::Byte: return "byte";
    case ColumnType::Short: return "short";
    case ColumnType::Long: return "long";
    case ColumnType::Money: return "currency";
    case ColumnType::Float: return "single";
    case ColumnType::Double: return "double";
    case ColumnType::DateTime: return "date";
    case ColumnType::Binary: return "binary";
    case ColumnType::Text: return "text";
    case ColumnType::OLE: return "OLE";
    case ColumnType::Memo: return "memo";
    default: return "unsupported";
    }
}

[[noreturn]] void reject(const QString &what)
{
    throw std::invalid_argument(what.toStdString());
}

struct TableState;
[[noreturn]] void rejectKind(const TableState &t, size_t column);

struct Page
{
    uint32_t number = 0;
    int rows = 0;
    int top = PageSize; // start of the lowest row
    std::array<uint8_t, PageSize> bytes{};

    Page(uint32_t pageNumber, const uint8_t owner[4]) : number(pageNumber)
    {
        bytes[0] = PageData;
        bytes[1] = 0x01;
        std::memcpy(&bytes[4], owner, 4);
    }
    int freeBytes() const { return top - (DataPageHeaderSize + 2 * rows); }
    bool fits(int length) const { return rows < MaxRowsPerPage && freeBytes() >= length + 2; }
    // Appends a row; returns its pg_row.
    uint32_t add(const uint8_t *row, int length, uint16_t flags)
    {
        top -= length;
        if (length > 0)
            std::memcpy(&bytes[size_t(top)], row, size_t(length));
        writeU16(&bytes[size_t(DataPageHeaderSize + 2 * rows)], uint16_t(top | flags));
        ++rows;
        return (number << 8) | uint32_t(rows - 1);
    }
    void seal()
    {
        writeU16(&bytes[2], uint16_t(freeBytes()));
        writeU16(&bytes[12], uint16_t(rows));
    }
};

struct TableState
{
    QString name;
    bool system = false;
    std::vector<WriterColumn> columns;
    std::vector<ColumnDef> defs;
    WriterTableOptions options;
    int fixedSize = 0;
    int varCount = 0;
    int autoColumn = -1;
    int definitionSize = 0;
    std::vector<uint32_t> defPages;
    std::unique_ptr<Page> page;  // data page being filled
    std::unique_ptr<Page> spill; // later page receiving moved rows
    std::vector<uint32_t> dataPages;
    uint32_t rowCount = 0;
    int64_t lastAutoNumber = 0;
    uint64_t added = 0;
    uint32_t usageMapPgRow = 0;
    uint32_t freeMapPgRow = 0;
};

void rejectKind(const TableState &t, size_t i)
{
    reject(QStringLiteral("table %1, column %2: a value of the wrong kind for a %3 column")
               .arg(t.name, t.columns[i].name, QLatin1String(typeName(t.columns[i].type))));
}

// A long value waiting to be placed: inline in the row or on long-value pages.
struct PendingLong
{
    int column = 0;
    QByteArray data;
    bool inlined = false;
};

void appendU16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

double nowAsJetDate()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    return toJetDate(date.year(), date.month(), date.day(), now.time().msecsSinceStartOfDay());
}

} // namespace

class JetWriterPrivate
{
public:
    explicit JetWriterPrivate(const QString &path) : m_file(path) {}

    QFile m_file;
    QString m_error;
    bool m_finished = false;
    QString m_password;
    double m_creationDate = nowAsJetDate();
    uint32_t m_dbKey = 0;
    uint32_t m_nextPage = 3; // 0 header, 1 usage maps, 2 catalog definition
    std::vector<TableState> m_tables;
    std::unique_ptr<Page> m_lval;
    std::vector<uint8_t> m_row;   // scratch: the row being encoded
    std::vector<uint8_t> m_var;   // scratch: its variable area
    std::vector<uint16_t> m_varStart;
    std::vector<PendingLong> m_longs;

    void fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
    }
    uint32_t reservePage() { return m_nextPage++; }
    void writePage(uint32_t number, const uint8_t *bytes);
    void flush(std::unique_ptr<Page> &page)
    {
        if (!page)
            return;
        page->seal();
        writePage(page->number, page->bytes.data());
        page.reset();
    }
    std::unique_ptr<Page> newDataPage(TableState &table)
    {
        uint8_t owner[4];
        writeU32(owner, table.defPages.front());
        auto page = std::make_unique<Page>(reservePage(), owner);
        table.dataPages.push_back(page->number);
        return page;
    }

    int addTable(const QString &name, const std::vector<WriterColumn> &columns,
                 const WriterTableOptions &options, bool system);
    TableState &tableAt(int table);
    void encodeRow(TableState &table, const std::vector<Value> &row, int64_t autoValue);
    uint32_t storeLongValue(const QByteArray &data, uint32_t *lengthFlags);
    void storeRow(TableState &table, const std::vector<Value> &row, bool deleted);
    QByteArray buildUsageMap(const TableState &table);
    QByteArray buildDefinition(const TableState &table) const;
    void writeDefinition(const TableState &table);
    void writeCatalog();
    void writeMaps();
    void writeHeader();
};

void JetWriterPrivate::writePage(uint32_t number, const uint8_t *bytes)
{
    if (!m_file.isOpen())
        return;
    std::array<uint8_t, PageSize> encoded;
    if (m_dbKey != 0 && number != 0) {
        std::memcpy(encoded.data(), bytes, PageSize);
        uint8_t key[4];
        writeU32(key, m_dbKey ^ number);
        rc4(key, 4, encoded.data(), PageSize);
        bytes = encoded.data();
    }
    if (!m_file.seek(qint64(number) * PageSize)
        || m_file.write(reinterpret_cast<const char *>(bytes), PageSize) != PageSize)
        fail(QStringLiteral("cannot write page %1 of %2: %3").arg(number).arg(m_file.fileName(), m_file.errorString()));
}

int JetWriterPrivate::addTable(const QString &name, const std::vector<WriterColumn> &columns,
                               const WriterTableOptions &options, bool system)
{
    if (m_finished)
        reject(QStringLiteral("table %1 added after finish()").arg(name));
    if (name.isEmpty() || name.size() > 64)
        reject(QStringLiteral("invalid table name \"%1\"").arg(name));
    if (columns.empty() || columns.size() > 255)
        reject(QStringLiteral("table %1 needs 1 to 255 columns").arg(name));
    for (const TableState &other : m_tables)
        if (other.name.compare(name, Qt::CaseInsensitive) == 0)
            reject(QStringLiteral("duplicate table name %1").arg(name));

    TableState t;
    t.name = name;
    t.system = system;
    t.columns = columns;
    t.options = options;
    int nameBytes = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const WriterColumn &c = columns[i];
        for (size_t j = 0; j < i; ++j)
            if (columns[j].name.compare(c.name, Qt::CaseInsensitive) == 0)
                reject(QStringLiteral("duplicate column %1 in table %2").arg(c.name, name));
        if (c.name.isEmpty() || c.name.size() > 64)
            reject(QStringLiteral("invalid column name \"%1\" in table %2").arg(c.name, name));
        ColumnDef def;
        def.name = c.name;
        def.type = c.type;
        def.number = uint16_t(i);
        switch (c.type) {
        case ColumnType::Bool:
        case ColumnType::Byte:
        case ColumnType::Short:
        case ColumnType::Long:
        case ColumnType::Money:
        case ColumnType::Float:
        case ColumnType::Double:
        case ColumnType::DateTime:
            def.flags = ColumnFixedFlag;
            def.fixedOffset = uint16_t(t.fixedSize);
            def.length = uint16_t(fixedLengthOf(c.type));
            t.fixedSize += fixedLengthOf(c.type);
            break;
        case ColumnType::Text:
            if (c.maxChars < 1 || c.maxChars > 255)
                reject(QStringLiteral("text column %1 needs a width of 1 to 255 characters").arg(c.name));
            def.length = uint16_t(2 * c.maxChars);
            def.varIndex = uint16_t(t.varCount++);
            break;
        case ColumnType::Binary:
            if (c.maxChars < 0 || c.maxChars > 255)
                reject(QStringLiteral("binary column %1 holds at most 255 bytes").arg(c.name));
            def.length = uint16_t(c.maxChars > 0 ? c.maxChars : 255);
            def.varIndex = uint16_t(t.varCount++);
            break;
        case ColumnType::Memo:
        case ColumnType::OLE:
            def.varIndex = uint16_t(t.varCount++);
            break;
        default:
            reject(QStringLiteral("column %1: type %2 is not supported by the writer")
                       .arg(c.name, QLatin1String(typeName(c.type))));
        }
        if (!c.required)
            def.flags |= ColumnNullableFlag;
        if (c.autoNumber) {
            if (c.type != ColumnType::Long || t.autoColumn >= 0)
                reject(QStringLiteral("column %1: only one long column per table can be an auto-number").arg(c.name));
            def.flags |= ColumnAutoNumberFlag;
            t.autoColumn = int(i);
        }
        t.defs.push_back(def);
        nameBytes += 2 + 2 * int(c.name.size());
    }
    t.definitionSize = TableDefHeaderSize + ColumnDescriptorSize * int(columns.size()) + nameBytes + 2;
    const int pages = t.definitionSize <= PageSize
        ? 1
        : 1 + (t.definitionSize - PageSize + (PageSize - ContinuationHeaderSize) - 1) / (PageSize - ContinuationHeaderSize);
    for (int i = 0; i < pages; ++i)
        t.defPages.push_back(system && m_tables.empty() && i == 0 ? CatalogPage : reservePage());
    m_tables.push_back(std::move(t));
    return int(m_tables.size()) - 1;
}

TableState &JetWriterPrivate::tableAt(int table)
{
    // Handle 0 is the catalog, which only the writer itself fills.
    if (table < 1 || size_t(table) >= m_tables.size())
        reject(QStringLiteral("no table with handle %1").arg(table));
    return m_tables[size_t(table)];
}

uint32_t JetWriterPrivate::storeLongValue(const QByteArray &data, uint32_t *lengthFlags)
{
    static const uint8_t lvalOwner[4] = {'L', 'V', 'A', 'L'};
    const int length = int(data.size());
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
    auto ensureRoom = [&](int rowLength) {
        if (!m_lval || !m_lval->fits(rowLength)) {
            flush(m_lval);
            m_lval = std::make_unique<Page>(reservePage(), lvalOwner);
        }
    };
    if (length <= MaxRowSize) {
        ensureRoom(length);
        *lengthFlags = uint32_t(length) | LongValueSingleRow;
        return m_lval->add(bytes, length, 0);
    }
    // A chain: full chunks on pages of their own, the rest on the shared long-value page.
    const int fullChunks = length / LongValueChunkSize;
    const int rest = length % LongValueChunkSize;
    std::vector<uint32_t> chunkPages(static_cast<size_t>(fullChunks));
    for (uint32_t &p : chunkPages)
        p = reservePage();
    uint32_t restPgRow = 0;
    if (rest > 0) {
        ensureRoom(rest + 4);
        std::vector<uint8_t> row(size_t(rest + 4), 0);
        std::memcpy(row.data() + 4, bytes + size_t(fullChunks) * LongValueChunkSize, size_t(rest));
        restPgRow = m_lval->add(row.data(), rest + 4, 0);
    }
    std::vector<uint8_t> row(static_cast<size_t>(MaxRowSize));
    for (int i = 0; i < fullChunks; ++i) {
        Page page(chunkPages[size_t(i)], lvalOwner);
        const uint32_t next = i + 1 < fullChunks ? chunkPages[size_t(i + 1)] << 8 : restPgRow;
        writeU32(row.data(), next);
        std::memcpy(row.data() + 4, bytes + size_t(i) * LongValueChunkSize, size_t(LongValueChunkSize));
        page.add(row.data(), MaxRowSize, 0);
        page.seal();
        writePage(page.number, page.bytes.data());
    }
    *lengthFlags = uint32_t(length);
    return fullChunks > 0 ? chunkPages.front() << 8 : restPgRow;
}

void JetWriterPrivate::encodeRow(TableState &t, const std::vector<Value> &row, int64_t autoValue)
{
    const size_t n = t.columns.size();
    const int maskBytes = int(n + 7) / 8;
    m_row.assign(size_t(2 + t.fixedSize), 0);
    writeU16(m_row.data(), uint16_t(n));
    std::array<uint8_t, 32> mask{};
    m_var.clear();
    m_varStart.clear();
    m_longs.clear();

    auto badKind = [&](size_t i) { rejectKind(t, i); };
    auto asInteger = [&](size_t i, const Value &v) -> int64_t {
        switch (v.kind) {
        case Value::Kind::Int: return v.integer;
        case Value::Kind::Bool: return v.boolean ? -1 : 0;
        case Value::Kind::Double:
            if (std::isfinite(v.real) && v.real == std::trunc(v.real))
                return int64_t(v.real);
            break;
        default: break;
        }
        rejectKind(t, i);
    };
    auto asReal = [&](size_t i, const Value &v) -> double {
        switch (v.kind) {
        case Value::Kind::Int: return double(v.integer);
        case Value::Kind::Double:
        case Value::Kind::Date: return v.real;
        default: rejectKind(t, i);
        }
    };
    auto checkRange = [&](size_t i, int64_t v, int64_t lo, int64_t hi) {
        if (v < lo || v > hi)
            reject(QStringLiteral("table %1, column %2: %3 is out of range").arg(t.name, t.columns[i].name).arg(v));
    };

    for (size_t i = 0; i < n; ++i) {
        const ColumnDef &def = t.defs[i];
        const Value &v = row[i];
        const bool isAuto = int(i) == t.autoColumn;
        if (v.isNull() && t.columns[i].required && !isAuto && def.type != ColumnType::Bool)
            reject(QStringLiteral("table %1: column %2 is required").arg(t.name, def.name));
        if (def.type == ColumnType::Bool) {
            if (!v.isNull() && (v.kind == Value::Kind::Bool ? v.boolean : asInteger(i, v) != 0))
                mask[i / 8] |= uint8_t(1u << (i % 8));
            continue;
        }
        if (def.isFixed()) {
            if (v.isNull() && !isAuto)
                continue;
            mask[i / 8] |= uint8_t(1u << (i % 8));
            uint8_t *p = m_row.data() + 2 + def.fixedOffset;
            switch (def.type) {
            case ColumnType::Byte: {
                const int64_t x = asInteger(i, v);
                checkRange(i, x, 0, 255);
                p[0] = uint8_t(x);
                break;
            }
            case ColumnType::Short: {
                const int64_t x = asInteger(i, v);
                checkRange(i, x, INT16_MIN, INT16_MAX);
                writeU16(p, uint16_t(int16_t(x)));
                break;
            }
            case ColumnType::Long: {
                const int64_t x = isAuto ? autoValue : asInteger(i, v);
                checkRange(i, x, INT32_MIN, INT32_MAX);
                writeU32(p, uint32_t(int32_t(x)));
                break;
            }
            case ColumnType::Money: {
                const double x = asReal(i, v) * 10000.0;
                const int64_t cents = std::llround(x);
                for (int b = 0; b < 8; ++b)
                    p[b] = uint8_t(uint64_t(cents) >> (8 * b));
                break;
            }
            case ColumnType::Float: {
                const float x = float(asReal(i, v));
                std::memcpy(p, &x, 4);
                break;
            }
            case ColumnType::Double:
            case ColumnType::DateTime: {
                const double x = asReal(i, v);
                if (def.type == ColumnType::DateTime && !isValidJetDate(x))
                    reject(QStringLiteral("table %1, column %2: date outside years 100 to 9999").arg(t.name, def.name));
                std::memcpy(p, &x, 8);
                break;
            }
            default:
                break;
            }
            continue;
        }
        // Variable columns, in variable-index order (the same as column order here).
        m_varStart.push_back(uint16_t(m_var.size()));
        if (v.isNull())
            continue;
        mask[i / 8] |= uint8_t(1u << (i % 8));
        switch (def.type) {
        case ColumnType::Text:
            if (v.kind != Value::Kind::Text)
                badKind(i);
            if (v.text.size() > t.columns[i].maxChars)
                reject(QStringLiteral("table %1, column %2: text of %3 characters is longer than %4")
                           .arg(t.name, def.name).arg(v.text.size()).arg(t.columns[i].maxChars));
            appendEncodedText(m_var, v.text);
            break;
        case ColumnType::Binary:
            if (v.kind != Value::Kind::Bytes)
                badKind(i);
            if (v.bytes.size() > def.length)
                reject(QStringLiteral("table %1, column %2: %3 bytes do not fit").arg(t.name, def.name).arg(v.bytes.size()));
            m_var.insert(m_var.end(), v.bytes.cbegin(), v.bytes.cend());
            break;
        case ColumnType::Memo: {
            if (v.kind != Value::Kind::Text)
                badKind(i);
            PendingLong pl;
            pl.column = int(i);
            appendEncodedText(pl.data, v.text);
            if (pl.data.size() > qsizetype(LongValueLengthMask))
                reject(QStringLiteral("table %1, column %2: memo too long").arg(t.name, def.name));
            pl.inlined = pl.data.size() <= InlineLongValueLimit;
            m_longs.push_back(std::move(pl));
            m_var.resize(m_var.size() + 12); // header, filled below
            break;
        }
        case ColumnType::OLE: {
            if (v.kind != Value::Kind::Bytes)
                badKind(i);
            if (v.bytes.size() > qsizetype(LongValueLengthMask))
                reject(QStringLiteral("table %1, column %2: value too long").arg(t.name, def.name));
            PendingLong pl;
            pl.column = int(i);
            pl.data = v.bytes;
            pl.inlined = pl.data.size() <= InlineLongValueLimit;
            m_longs.push_back(std::move(pl));
            m_var.resize(m_var.size() + 12);
            break;
        }
        default:
            break;
        }
    }

    const int tail = (t.varCount > 0 ? 2 * (t.varCount + 1) + 2 : 0) + maskBytes;
    if (!m_longs.empty()) {
        // Inline long values as long as the row still fits a page, the largest going out first.
        int size = int(m_row.size() + m_var.size()) + tail;
        for (const PendingLong &pl : m_longs)
            if (pl.inlined)
                size += int(pl.data.size());
        while (size > MaxRowSize) {
            PendingLong *largest = nullptr;
            for (PendingLong &pl : m_longs)
                if (pl.inlined && (!largest || pl.data.size() > largest->data.size()))
                    largest = &pl;
            if (!largest)
                break;
            largest->inlined = false;
            size -= int(largest->data.size());
        }
        // Rebuild the variable area with the long-value headers and inline data in place.
        std::vector<uint8_t> var;
        var.reserve(m_var.size() + size_t(size));
        std::vector<uint16_t> starts;
        size_t next = 0;
        size_t varColumn = 0;
        for (size_t i = 0; i < n; ++i) {
            const ColumnDef &def = t.defs[i];
            if (def.isFixed())
                continue;
            const size_t from = m_varStart[varColumn];
            const size_t to = varColumn + 1 < m_varStart.size() ? m_varStart[varColumn + 1] : m_var.size();
            starts.push_back(uint16_t(var.size()));
            ++varColumn;
            if ((def.type == ColumnType::Memo || def.type == ColumnType::OLE) && to > from) {
                const PendingLong &pl = m_longs[next++];
                uint8_t header[12] = {};
                if (pl.inlined) {
                    writeU32(header, uint32_t(pl.data.size()) | LongValueInline);
                    var.insert(var.end(), header, header + 12);
                    var.insert(var.end(), pl.data.cbegin(), pl.data.cend());
                } else {
                    uint32_t lengthFlags = 0;
                    const uint32_t pgRow = storeLongValue(pl.data, &lengthFlags);
                    writeU32(header, lengthFlags);
                    writeU32(header + 4, pgRow);
                    var.insert(var.end(), header, header + 12);
                }
            } else {
                var.insert(var.end(), m_var.begin() + qsizetype(from), m_var.begin() + qsizetype(to));
            }
        }
        m_var.swap(var);
        m_varStart.swap(starts);
    }

    const size_t rowSize = m_row.size() + m_var.size() + size_t(tail);
    if (rowSize > size_t(MaxRowSize))
        reject(QStringLiteral("table %1: a row of %2 bytes does not fit a page").arg(t.name).arg(rowSize));
    const uint16_t varBase = uint16_t(m_row.size());
    m_row.insert(m_row.end(), m_var.begin(), m_var.end());
    if (t.varCount > 0) {
        // Offsets from the end backwards: end of data, then the columns from last to first.
        appendU16(m_row, uint16_t(varBase + m_var.size()));
        for (size_t k = m_varStart.size(); k-- > 0;)
            appendU16(m_row, uint16_t(varBase + m_varStart[k]));
        appendU16(m_row, uint16_t(t.varCount));
    }
    m_row.insert(m_row.end(), mask.begin(), mask.begin() + maskBytes);
}

void JetWriterPrivate::storeRow(TableState &t, const std::vector<Value> &row, bool deleted)
{
    if (m_finished)
        reject(QStringLiteral("row added to %1 after finish()").arg(t.name));
    if (row.size() != t.columns.size())
        reject(QStringLiteral("table %1 has %2 columns, the row %3 values").arg(t.name).arg(t.columns.size()).arg(row.size()));

    int64_t autoValue = 0;
    if (t.autoColumn >= 0) {
        const Value &v = row[size_t(t.autoColumn)];
        if (v.isNull()) {
            autoValue = t.lastAutoNumber + 1;
        } else if (v.kind == Value::Kind::Int) {
            autoValue = v.integer;
        } else {
            reject(QStringLiteral("table %1: auto-number column %2 takes an integer").arg(t.name, t.columns[size_t(t.autoColumn)].name));
        }
        t.lastAutoNumber = std::max(t.lastAutoNumber, autoValue);
    }
    encodeRow(t, row, autoValue);
    const int length = int(m_row.size());

    auto place = [&](std::unique_ptr<Page> &page, int len) {
        if (!page || !page->fits(len)) {
            flush(t.spill); // keeps every moved row on a page after its pointer
            flush(page);
            page = newDataPage(t);
        }
    };

    if (deleted) {
        place(t.page, length);
        t.page->add(m_row.data(), length, DeletedRowFlags);
        return;
    }
    ++t.added;
    if (t.options.deleteEveryNth > 0 && t.added % uint64_t(t.options.deleteEveryNth) == 0) {
        place(t.page, length);
        t.page->add(m_row.data(), length, DeletedRowFlags);
    }
    if (t.options.overflowEveryNth > 0 && t.added % uint64_t(t.options.overflowEveryNth) == 0) {
        place(t.page, 4); // the pointer first, so that its page comes before the moved row's
        if (!t.spill || !t.spill->fits(length)) {
            flush(t.spill);
            t.spill = newDataPage(t);
        }
        const uint32_t target = t.spill->add(m_row.data(), length, 0);
        uint8_t pointer[4];
        writeU32(pointer, target);
        t.page->add(pointer, 4, RowOverflowFlag);
    } else {
        place(t.page, length);
        t.page->add(m_row.data(), length, 0);
    }
    ++t.rowCount;
}

QByteArray JetWriterPrivate::buildUsageMap(const TableState &t)
{
    std::vector<uint32_t> pages = t.dataPages;
    std::sort(pages.begin(), pages.end());
    QByteArray map;
    const bool inlineFits = pages.empty() || pages.back() - pages.front() < uint32_t(InlineMapBitmapSize * 8);
    if (inlineFits && !t.options.forceUsageMapType1) {
        map.fill(0, 5 + InlineMapBitmapSize);
        auto *p = reinterpret_cast<uint8_t *>(map.data());
        const uint32_t start = pages.empty() ? 0 : pages.front();
        writeU32(p + 1, start);
        for (uint32_t page : pages)
            p[5 + (page - start) / 8] |= uint8_t(1u << ((page - start) % 8));
        return map;
    }
    const uint32_t last = pages.empty() ? 0 : pages.back();
    const int bitmapPages = int(last / BitmapPageBits) + 1;
    map.fill(0, 1 + 4 * bitmapPages);
    auto *p = reinterpret_cast<uint8_t *>(map.data());
    p[0] = 0x01;
    size_t k = 0;
    for (int b = 0; b < bitmapPages; ++b) {
        const uint32_t first = uint32_t(b) * BitmapPageBits;
        if (k >= pages.size() || pages[k] >= first + BitmapPageBits)
            continue;
        std::array<uint8_t, PageSize> bitmap{};
        bitmap[0] = PageUsageBitmap;
        bitmap[1] = 0x01;
        for (; k < pages.size() && pages[k] < first + BitmapPageBits; ++k) {
            const uint32_t bit = pages[k] - first;
            bitmap[4 + bit / 8] |= uint8_t(1u << (bit % 8));
        }
        const uint32_t number = reservePage();
        writePage(number, bitmap.data());
        writeU32(p + 1 + 4 * b, number);
    }
    return map;
}

void JetWriterPrivate::writeMaps()
{
    static const uint8_t noOwner[4] = {0, 0, 0, 0};
    QByteArray emptyMap(5 + InlineMapBitmapSize, '\0');
    auto page = std::make_unique<Page>(MapPage, noOwner);
    auto put = [&](const QByteArray &row) {
        if (!page->fits(int(row.size()))) {
            flush(page);
            page = std::make_unique<Page>(reservePage(), noOwner);
        }
        return page->add(reinterpret_cast<const uint8_t *>(row.constData()), int(row.size()), 0);
    };
    for (TableState &t : m_tables) {
        const QByteArray used = buildUsageMap(t);
        if (used.size() > MaxRowSize) {
            fail(QStringLiteral("table %1 spans too many pages").arg(t.name));
            continue;
        }
        t.usageMapPgRow = put(used);
        t.freeMapPgRow = put(emptyMap);
    }
    flush(page);
}

QByteArray JetWriterPrivate::buildDefinition(const TableState &t) const
{
    QByteArray def(t.definitionSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(def.data());
    p[0] = PageTableDef;
    p[1] = 0x01;
    writeU32(p + 8, uint32_t(t.definitionSize - ContinuationHeaderSize));
    writeU32(p + 12, TableMagic);
    writeU32(p + 16, t.rowCount);
    writeU32(p + 20, uint32_t(t.lastAutoNumber));
    writeU32(p + 24, 1); // auto-number increment
    p[40] = t.system ? 0x53 : 0x4E;
    writeU16(p + 41, uint16_t(t.columns.size()));
    writeU16(p + 43, uint16_t(t.varCount));
    writeU16(p + 45, uint16_t(t.columns.size()));
    writeU32(p + 47, 0);
    writeU32(p + 51, 0);
    writeU32(p + 55, t.usageMapPgRow);
    writeU32(p + 59, t.freeMapPgRow);
    uint8_t *c = p + TableDefHeaderSize;
    for (const ColumnDef &d : t.defs) {
        c[0] = uint8_t(d.type);
        writeU32(c + 1, TableMagic);
        writeU16(c + 5, d.number);
        writeU16(c + 7, d.varIndex);
        writeU16(c + 9, d.number);
        writeU16(c + 11, 0x0409); // General sort order
        c[15] = uint8_t(d.flags | (t.system ? 0x10 : 0));
        if (d.type == ColumnType::Text || d.type == ColumnType::Memo)
            c[16] = 0x01; // compressed Unicode allowed
        writeU16(c + 21, d.fixedOffset);
        writeU16(c + 23, d.length);
        c += ColumnDescriptorSize;
    }
    for (const ColumnDef &d : t.defs) {
        writeU16(c, uint16_t(2 * d.name.size()));
        c += 2;
        for (QChar ch : d.name) {
            writeU16(c, ch.unicode());
            c += 2;
        }
    }
    writeU16(c, 0xFFFF);
    return def;
}

void JetWriterPrivate::writeDefinition(const TableState &t)
{
    const QByteArray def = buildDefinition(t);
    const auto *src = reinterpret_cast<const uint8_t *>(def.constData());
    std::array<uint8_t, PageSize> page;
    int pos = 0;
    for (size_t i = 0; i < t.defPages.size(); ++i) {
        page.fill(0);
        int used;
        if (i == 0) {
            used = std::min(int(def.size()), PageSize);
            std::memcpy(page.data(), src, size_t(used));
            pos = used;
        } else {
            page[0] = PageTableDef;
            page[1] = 0x01;
            const int chunk = std::min(int(def.size()) - pos, PageSize - ContinuationHeaderSize);
            std::memcpy(page.data() + ContinuationHeaderSize, src + pos, size_t(chunk));
            pos += chunk;
            used = ContinuationHeaderSize + chunk;
        }
        writeU16(page.data() + 2, uint16_t(PageSize - used));
        writeU32(page.data() + 4, i + 1 < t.defPages.size() ? t.defPages[i + 1] : 0);
        writePage(t.defPages[i], page.data());
    }
}

void JetWriterPrivate::writeCatalog()
{
    TableState &catalog = m_tables.front();
    const double date = m_creationDate;
    auto row = [&](int32_t id, int32_t parent, const QString &name, int type, int32_t flags,
                   double created, double updated) {
        std::vector<Value> values(catalog.columns.size());
        values[0] = Value::fromInt(id);
        values[1] = Value::fromInt(parent);
        values[2] = Value::fromText(name);
        values[3] = Value::fromInt(type);
        values[4] = Value::fromDate(created);
        values[5] = Value::fromDate(updated);
        values[7] = Value::fromInt(flags);
        storeRow(catalog, values, false);
    };
    row(TablesContainerId, RootContainerId, QStringLiteral("Tables"), 3, SystemObjectFlags, date, date);
    row(TablesContainerId + 1, RootContainerId, QStringLiteral("Databases"), 3, SystemObjectFlags, date, date);
    row(TablesContainerId + 2, RootContainerId, QStringLiteral("Relationships"), 3, SystemObjectFlags, date, date);
    row(int32_t(CatalogPage), TablesContainerId, catalog.name, 1, SystemTableFlags, date, date);
    for (size_t i = 1; i < m_tables.size(); ++i) {
        const TableState &t = m_tables[i];
        const double created = t.options.dateCreate != 0 ? t.options.dateCreate : date;
        const double updated = t.options.dateUpdate != 0 ? t.options.dateUpdate : created;
        row(int32_t(t.defPages.front()), TablesContainerId, t.name, 1, t.system ? SystemTableFlags : 0, created, updated);
    }
    flush(catalog.page);
}

void JetWriterPrivate::writeHeader()
{
    std::array<uint8_t, PageSize> h{};
    static const char magic[] = "Standard Jet DB";
    h[1] = 0x01;
    std::memcpy(&h[4], magic, sizeof magic);
    h[HeaderVersionOffset] = 0x01;
    // Constant part of the encoded block as Access writes it.
    static const uint8_t block[] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                                    0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
    std::memcpy(&h[HeaderEncodedStart], block, sizeof block);
    writeU16(&h[0x3C], 1252);
    writeU32(&h[HeaderDbKeyOffset], m_dbKey);
    // Password: UCS-2, XORed with the integer part of the creation date; no password stores the mask.
    uint8_t mask[4];
    writeU32(mask, uint32_t(int32_t(std::floor(m_creationDate))));
    for (int i = 0; i < HeaderPasswordLength / 2; ++i) {
        const char16_t ch = i < m_password.size() ? m_password.at(i).unicode() : 0;
        h[size_t(HeaderPasswordOffset + 2 * i)] = uint8_t(ch) ^ mask[(2 * i) % 4];
        h[size_t(HeaderPasswordOffset + 2 * i + 1)] = uint8_t(ch >> 8) ^ mask[(2 * i + 1) % 4];
    }
    writeU32(&h[HeaderSortOrderOffset], 0x0409);
    std::memcpy(&h[HeaderCreationDateOffset], &m_creationDate, 8);
    rc4(HeaderRc4Key, 4, &h[HeaderEncodedStart], HeaderEncodedLength);
    static const uint8_t trailer[] = {0x54, 0x06, 0x00, 0x00, 0x34, 0x2E, 0x30, 0x00};
    std::memcpy(&h[HeaderEncodedStart + HeaderEncodedLength], trailer, sizeof trailer);
    writePage(0, h.data());
}

JetWriter::JetWriter(const QString &path) : d(std::make_unique<JetWriterPrivate>(path))
{
    if (!d->m_file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        d->fail(QStringLiteral("cannot create %1: %2").arg(path, d->m_file.errorString()));
    auto col = [](const char *name, ColumnType type, int chars = 0) {
        WriterColumn c;
        c.name = QString::fromLatin1(name);
        c.type = type;
        c.maxChars = chars;
        return c;
    };
    // The catalog, with the columns Access gives it; its definition is always page 2.
    d->addTable(QStringLiteral("MSysObjects"),
                {col("Id", ColumnType::Long), col("ParentId", ColumnType::Long),
                 col("Name", ColumnType::Text, 128), col("Type", ColumnType::Short),
                 col("DateCreate", ColumnType::DateTime), col("DateUpdate", ColumnType::DateTime),
                 col("Owner", ColumnType::Binary, 255), col("Flags", ColumnType::Long),
                 col("Database", ColumnType::Memo), col("Connect", ColumnType::Memo),
                 col("ForeignName", ColumnType::Text, 128), col("RmtInfoShort", ColumnType::Binary, 255),
                 col("RmtInfoLong", ColumnType::OLE), col("Lv", ColumnType::OLE),
                 col("LvProp", ColumnType::OLE), col("LvModule", ColumnType::OLE),
                 col("LvExtra", ColumnType::OLE)},
                {}, true);
}

JetWriter::~JetWriter() = default;

void JetWriter::setPassword(const QString &password)
{
    if (password.size() > HeaderPasswordLength / 2)
        reject(QStringLiteral("a database password has at most 20 characters"));
    d->m_password = password;
}

void JetWriter::setCreationDate(double jetDate)
{
    if (!isValidJetDate(jetDate))
        reject(QStringLiteral("creation date outside years 100 to 9999"));
    d->m_creationDate = jetDate;
}

void JetWriter::setDatabaseKey(uint32_t key)
{
    d->m_dbKey = key;
}

int JetWriter::addTable(const QString &name, const std::vector<WriterColumn> &columns,
                        const WriterTableOptions &options)
{
    if (name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive))
        reject(QStringLiteral("table names starting with MSys are reserved: %1").arg(name));
    return d->addTable(name, columns, options, false);
}

void JetWriter::setTableOptions(int table, const WriterTableOptions &options)
{
    d->tableAt(table).options = options;
}

int JetWriter::columnCount(int table) const
{
    return int(d->tableAt(table).columns.size());
}

const std::vector<WriterColumn> &JetWriter::columns(int table) const
{
    return d->tableAt(table).columns;
}

void JetWriter::addRow(int table, const std::vector<Value> &row)
{
    d->storeRow(d->tableAt(table), row, false);
}

void JetWriter::addDeletedRow(int table, const std::vector<Value> &row)
{
    d->storeRow(d->tableAt(table), row, true);
}

bool JetWriter::finish(QString *error)
{
    if (!d->m_finished) {
        d->m_finished = true;
        if (d->m_file.isOpen()) {
            for (size_t i = 1; i < d->m_tables.size(); ++i) {
                d->flush(d->m_tables[i].page);
                d->flush(d->m_tables[i].spill);
            }
            d->m_finished = false; // the catalog rows go through the ordinary row path
            d->writeCatalog();
            d->m_finished = true;
            d->flush(d->m_lval);
            d->writeMaps();
            for (const TableState &t : d->m_tables)
                d->writeDefinition(t);
            d->writeHeader();
            if (!d->m_file.resize(qint64(d->m_nextPage) * PageSize) || !d->m_file.flush())
                d->fail(QStringLiteral("cannot complete %1: %2").arg(d->m_file.fileName(), d->m_file.errorString()));
            d->m_file.close();
        }
    }
    if (error && !d->m_error.isEmpty())
        *error = d->m_error;
    return d->m_error.isEmpty();
}

QString JetWriter::errorString() const
{
    return d->m_error;
}

} // namespace lineo::jet
