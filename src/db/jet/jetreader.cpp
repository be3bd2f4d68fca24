#include "jetreader.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace lineo::jet {

namespace {

const char JetMagic[] = "Standard Jet DB"; // followed by a NUL at 0x13
constexpr int JetMagicOffset = 4;
constexpr int Jet4Version = 1;

constexpr int DataOwnerOffset = 4;
constexpr int DataRowCountOffset = 12;
constexpr int DataRowTableOffset = 14;

constexpr int TdefNextOffset = 4;
constexpr int TdefContinuationHeader = 8;
constexpr int TdefRowCountOffset = 16;
constexpr int TdefAutoNumberOffset = 20;
constexpr int TdefColumnCountOffset = 45;
constexpr int TdefRealIndexCountOffset = 51;
constexpr int TdefUsageMapOffset = 55;
constexpr int TdefRealIndexStart = 63;
constexpr int TdefRealIndexEntrySize = 12;
constexpr int TdefColumnEntrySize = 25;
constexpr int TdefMaxPages = 256;   // far above any real definition (255 columns and indexes)
constexpr int TdefMaxColumns = 1024; // Access allows 255; beyond this a definition is garbage

constexpr int UsageBitmapBitsPerPage = (PageSize - 4) * 8;
// Pages read with one call when a scan walks consecutive pages of a file.
constexpr uint32_t RunPages = 16;
constexpr int LongValueHeaderSize = 12;
constexpr uint32_t CatalogPage = 2;
constexpr uint32_t SystemObjectFlags = 0x80000002u;
constexpr int CatalogTableType = 1;

struct RowRef
{
    const uint8_t *data = nullptr;
    int length = 0;
    uint16_t rawOffset = 0;
};

// A decoded page kept by a scan; page numbers of encoded files are decoded once per visit.
struct PageBuffer
{
    uint32_t page = UINT32_MAX;
    uint8_t bytes[PageSize];
};

// Consecutive pages of a file read at once, decoded.
struct PageRun
{
    uint32_t first = 0;
    uint32_t count = 0;
    std::vector<uint8_t> bytes;
};

// Everything one scan needs: buffers for the pages in use at the same time, so a scan never
// touches shared state and several scans may run at once.
struct ScanContext
{
    PageBuffer data;  // the data page being walked
    PageRun run;      // the same, when read from a file
    PageBuffer moved; // the page an overflow pointer leads to
    PageBuffer lv[2]; // long-value pages
    PageBuffer map;   // usage map pages
    int lvNext = 0;
    // Long-value rows belong to one value each, so one scan never reads more long-value bytes
    // than the file holds; overlapping chains in a damaged file stop here instead of looping.
    qint64 lvBudget = 0;
    QByteArray lvBytes;
    std::unordered_set<uint32_t> visited;
};

// Bounds of row `row` of a data page; false when the row table or the bounds are broken.
bool rowBounds(const uint8_t *page, int row, RowRef *out)
{
    const int count = readU16(page + DataRowCountOffset);
    const int tableEnd = DataRowTableOffset + 2 * count;
    if (row >= count || tableEnd > PageSize)
        return false;
    const uint16_t raw = readU16(page + DataRowTableOffset + 2 * row);
    const int start = raw & RowOffsetMask;
    const int end = row == 0 ? PageSize : readU16(page + DataRowTableOffset + 2 * (row - 1)) & RowOffsetMask;
    if (start < tableEnd || start > end || end > PageSize)
        return false;
    out->data = page + start;
    out->length = end - start;
    out->rawOffset = raw;
    return true;
}

QString guidText(const uint8_t *p)
{
    static const char hex[] = "0123456789ABCDEF";
    QString s(38, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(s.data());
    int n = 0;
    auto put = [&](uint8_t b) {
        d[n++] = char16_t(hex[b >> 4]);
        d[n++] = char16_t(hex[b & 15]);
    };
    d[n++] = u'{';
    for (int i = 3; i >= 0; --i)
        put(p[i]);
    d[n++] = u'-';
    put(p[5]);
    put(p[4]);
    d[n++] = u'-';
    put(p[7]);
    put(p[6]);
    d[n++] = u'-';
    put(p[8]);
    put(p[9]);
    d[n++] = u'-';
    for (int i = 10; i < 16; ++i)
        put(p[i]);
    d[n++] = u'}';
    return s;
}

// Numeric: a sign byte, then a 128-bit magnitude as four little-endian words, most significant first.
double numericValue(const uint8_t *p, int scale)
{
    unsigned __int128 magnitude = 0;
    for (int w = 0; w < 4; ++w)
        magnitude = (magnitude << 32) | readU32(p + 1 + 4 * w);
    double v = double(magnitude);
    if (scale > 0)
        v /= std::pow(10.0, scale);
    return (p[0] & 0x80) ? -v : v;
}

inline void setNull(Value &v)
{
    v.kind = Value::Kind::Null;
    if (!v.text.isEmpty())
        v.text.truncate(0);
    if (!v.bytes.isEmpty())
        v.bytes.truncate(0);
}

QString pageError(uint32_t page, const char *what)
{
    return QStringLiteral("page %1: %2").arg(page).arg(QLatin1String(what));
}

} // namespace

class JetReaderPrivate
{
public:
    ~JetReaderPrivate()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // The file, read with pread: a file cut short or replaced while it is read gives missing
    // pages (a damaged file), never a fault. Bytes in memory instead when fd < 0.
    int fd = -1;
    QByteArray memory;
    const uint8_t *base = nullptr;
    qint64 size = 0;
    uint32_t pageCount = 0;
    uint32_t dbKey = 0;
    double creationDate = 0;
    std::vector<TableDef> tables; // user tables first, in catalog order, then system tables
    QStringList userNames;
    QStringList systemNames;
    QHash<QString, size_t> byName; // case-folded name -> index in tables

    bool init(const QString &password, OpenError *error, QString *detail);
    bool readCatalog(QString *detail);
    bool parseTableDef(uint32_t defPage, TableDef *table, QString *detail);
    // Definition pages read so far; each page belongs to one definition, so more than the file
    // holds means chains that overlap.
    qint64 tdefPagesRead = 0;

    // Reads up to `length` bytes at `offset`; the number read (less at the end of the file).
    qint64 readAt(qint64 offset, uint8_t *buf, qint64 length) const
    {
        if (fd < 0) {
            const qint64 n = std::clamp<qint64>(size - offset, 0, length);
            if (n > 0)
                std::memcpy(buf, base + offset, size_t(n));
            return n;
        }
        qint64 done = 0;
        while (done < length) {
            const ssize_t n = ::pread(fd, buf + done, size_t(length - done), off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        return done;
    }
    void decode(uint32_t n, uint8_t *bytes, int length) const
    {
        if (dbKey == 0 || n == 0)
            return;
        uint8_t key[4];
        writeU32(key, dbKey ^ n);
        rc4(key, 4, bytes, length);
    }
    // Pages of bytes in memory that need no decoding are used where they lie.
    bool direct(uint32_t n) const { return fd < 0 && (dbKey == 0 || n == 0); }

    // The first `length` bytes of page n, decoded: where they lie or in buf. Null when the page
    // is not in the file or cannot be read whole.
    const uint8_t *page(uint32_t n, uint8_t *buf, int length = PageSize) const
    {
        if (n >= pageCount)
            return nullptr;
        if (direct(n))
            return base + qint64(n) * PageSize;
        if (readAt(qint64(n) * PageSize, buf, length) != length)
            return nullptr;
        decode(n, buf, length);
        return buf;
    }
    const uint8_t *cachedPage(uint32_t n, PageBuffer &b) const
    {
        if (direct(n))
            return n < pageCount ? base + qint64(n) * PageSize : nullptr;
        if (b.page == n)
            return b.bytes;
        const uint8_t *p = page(n, b.bytes);
        b.page = p ? n : UINT32_MAX;
        return p;
    }
    // The first `length` bytes of page pages[i] of a scan's walk, decoded. From a file the page
    // is read together with the consecutive pages that follow it in the walk; an encoded page
    // is decoded only as far as asked, into ctx.data.
    const uint8_t *walkPage(const std::vector<uint32_t> &pages, size_t i, ScanContext &ctx, int length = PageSize) const
    {
        const uint32_t n = pages[i];
        if (fd < 0)
            return page(n, ctx.data.bytes, length);
        PageRun &run = ctx.run;
        if (n < run.first || n - run.first >= run.count) {
            if (n >= pageCount)
                return nullptr;
            uint32_t count = 1;
            while (count < RunPages && i + count < pages.size() && pages[i + count] == n + count && n + count < pageCount)
                ++count;
            run.bytes.resize(size_t(RunPages) * PageSize);
            run.first = n;
            run.count = uint32_t(readAt(qint64(n) * PageSize, run.bytes.data(), qint64(count) * PageSize) / PageSize);
            if (run.count == 0)
                return nullptr;
        }
        const uint8_t *raw = run.bytes.data() + size_t(n - run.first) * PageSize;
        if (dbKey == 0)
            return raw;
        std::memcpy(ctx.data.bytes, raw, size_t(length));
        decode(n, ctx.data.bytes, length);
        return ctx.data.bytes;
    }
    // A row addressed by a pg_row pointer, on any data page.
    bool lookupRow(uint32_t pgRow, PageBuffer &b, RowRef *out, const uint8_t **pageOut = nullptr) const
    {
        const uint32_t n = pgRow >> 8;
        if (n == 0)
            return false;
        const uint8_t *p = cachedPage(n, b);
        if (!p || p[0] != PageData)
            return false;
        if (pageOut)
            *pageOut = p;
        return rowBounds(p, int(pgRow & 0xFF), out);
    }

    bool usageMapPages(const TableDef &table, ScanContext &ctx, std::vector<uint32_t> *pages,
                       QString *error) const;
    bool readLongValue(const uint8_t *data, int length, ScanContext &ctx, QByteArray *out,
                       QString *error) const;
    bool decodeRow(const TableDef &table, int varColumns, const RowRef &row, ScanContext &ctx,
                   std::vector<Value> &values, QString *error) const;
    bool scan(const TableDef &table, const JetReader::RowVisitor &visit, QString *error, int part = 0, int parts = 1) const;
};

bool JetReaderPrivate::init(const QString &password, OpenError *error, QString *detail)
{
    auto fail = [&](OpenError e, const QString &text) {
        *error = e;
        if (detail)
            *detail = text;
        return false;
    };
    uint8_t header[PageSize];
    const qint64 have = readAt(0, header, std::min<qint64>(size, PageSize));
    const qint64 magicEnd = JetMagicOffset + qint64(sizeof JetMagic);
    const bool magicOk = have >= magicEnd && header[0] == 0x00 && header[1] == 0x01 && header[2] == 0x00
        && header[3] == 0x00 && std::memcmp(header + JetMagicOffset, JetMagic, sizeof JetMagic) == 0;
    if (!magicOk)
        return fail(OpenError::NotJet4, QStringLiteral("not a Jet database"));
    if (have <= HeaderVersionOffset)
        return fail(OpenError::Corrupt, QStringLiteral("truncated header"));
    if (header[HeaderVersionOffset] != Jet4Version)
        return fail(OpenError::NotJet4, header[HeaderVersionOffset] == 0
                    ? QStringLiteral("Jet 3 database (Access 97)")
                    : QStringLiteral("unsupported Jet version %1").arg(header[HeaderVersionOffset]));
    if (size < qint64(PageSize) * (CatalogPage + 1) || have < PageSize)
        return fail(OpenError::Corrupt, QStringLiteral("truncated file (%1 bytes)").arg(size));
    pageCount = uint32_t(std::min<qint64>(size / PageSize, 0xFFFFFF));

    rc4(HeaderRc4Key, 4, header + HeaderEncodedStart, HeaderEncodedLength);
    dbKey = readU32(header + HeaderDbKeyOffset);
    std::memcpy(&creationDate, header + HeaderCreationDateOffset, sizeof creationDate);

    // The password is XORed with the whole days of the creation date, repeated.
    int32_t days = 0;
    if (std::isfinite(creationDate) && creationDate > -2147483648.0 && creationDate < 2147483647.0)
        days = int32_t(std::floor(creationDate));
    uint8_t mask[4];
    writeU32(mask, uint32_t(days));
    QString stored;
    for (int i = 0; i < HeaderPasswordLength / 2; ++i) {
        const uint8_t lo = header[HeaderPasswordOffset + 2 * i] ^ mask[(2 * i) % 4];
        const uint8_t hi = header[HeaderPasswordOffset + 2 * i + 1] ^ mask[(2 * i + 1) % 4];
        const char16_t c = char16_t(lo | (hi << 8));
        if (c == 0)
            break;
        stored.append(QChar(c));
    }
    const bool passwordOk = stored.isEmpty() || stored == password;
    std::memset(header, 0, sizeof header);
    if (!passwordOk) {
        stored.fill(QChar(u' '));
        return fail(OpenError::WrongPassword, QStringLiteral("wrong database password"));
    }

    QString why;
    if (!readCatalog(&why))
        return fail(OpenError::Corrupt, why);
    *error = OpenError::None;
    return true;
}

bool JetReaderPrivate::parseTableDef(uint32_t defPage, TableDef *table, QString *detail)
{
    std::vector<uint8_t> def;
    uint8_t buf[PageSize];
    std::unordered_set<uint32_t> seen;
    for (uint32_t n = defPage; n != 0;) {
        if (++tdefPagesRead > qint64(pageCount) + TdefMaxPages) {
            *detail = pageError(defPage, "table definitions overlap");
            return false;
        }
        if (seen.size() >= size_t(TdefMaxPages) || !seen.insert(n).second) {
            *detail = pageError(defPage, "table definition chain is cyclic or too long");
            return false;
        }
        const uint8_t *p = page(n, buf);
        if (!p) {
            *detail = pageError(n, "table definition page beyond the end of the file");
            return false;
        }
        if (p[0] != PageTableDef) {
            *detail = pageError(n, "not a table definition page");
            return false;
        }
        const int from = def.empty() ? 0 : TdefContinuationHeader;
        def.insert(def.end(), p + from, p + PageSize);
        n = readU32(p + TdefNextOffset);
    }
    if (def.empty()) {
        *detail = pageError(defPage, "no table definition there");
        return false;
    }
    const qint64 size = qint64(def.size());
    const uint8_t *d = def.data();
    table->defPage = defPage;
    table->rowCount = readU32(d + TdefRowCountOffset);
    table->lastAutoNumber = readU32(d + TdefAutoNumberOffset);
    table->usageMapPgRow = readU32(d + TdefUsageMapOffset);
    const int columnCount = readU16(d + TdefColumnCountOffset);
    const qint64 realIndexes = readU32(d + TdefRealIndexCountOffset);
    const qint64 columnsAt = TdefRealIndexStart + realIndexes * TdefRealIndexEntrySize;
    qint64 namesAt = columnsAt + qint64(columnCount) * TdefColumnEntrySize;
    if (columnCount > TdefMaxColumns || realIndexes > size || namesAt > size) {
        *detail = pageError(defPage, "table definition is shorter than its columns");
        return false;
    }
    table->columns.clear();
    table->columns.reserve(size_t(columnCount));
    for (int i = 0; i < columnCount; ++i) {
        const uint8_t *c = d + columnsAt + qint64(i) * TdefColumnEntrySize;
        ColumnDef col;
        col.type = ColumnType(c[0]);
        col.number = readU16(c + 5);
        col.varIndex = readU16(c + 7);
        col.flags = c[15];
        col.fixedOffset = readU16(c + 21);
        col.length = col.type == ColumnType::Bool ? 0 : readU16(c + 23);
        if (col.type == ColumnType::Numeric) {
            col.precision = c[11];
            col.scale = c[12];
        }
        if (namesAt + 2 > size) {
            *detail = pageError(defPage, "column names run past the table definition");
            return false;
        }
        const int nameLength = readU16(d + namesAt);
        namesAt += 2;
        if (namesAt + nameLength > size) {
            *detail = pageError(defPage, "column names run past the table definition");
            return false;
        }
        decodeTextInto(d + namesAt, nameLength, col.name);
        namesAt += nameLength;
        table->columns.push_back(std::move(col));
    }
    std::stable_sort(table->columns.begin(), table->columns.end(),
                     [](const ColumnDef &a, const ColumnDef &b) { return a.number < b.number; });
    return true;
}

bool JetReaderPrivate::readCatalog(QString *detail)
{
    TableDef catalog;
    catalog.name = QStringLiteral("MSysObjects");
    catalog.system = true;
    if (!parseTableDef(CatalogPage, &catalog, detail))
        return false;
    auto find = [&](const char *name) {
        const QLatin1String wanted(name);
        for (size_t i = 0; i < catalog.columns.size(); ++i)
            if (catalog.columns[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    const int idCol = find("Id");
    const int nameCol = find("Name");
    const int typeCol = find("Type");
    const int flagsCol = find("Flags");
    const int createCol = find("DateCreate");
    const int updateCol = find("DateUpdate");
    if (idCol < 0 || nameCol < 0 || typeCol < 0 || flagsCol < 0) {
        *detail = QStringLiteral("the catalog lacks its Id, Name, Type or Flags column");
        return false;
    }
    struct Entry { QString name; uint32_t defPage; bool system; double created, updated; };
    std::vector<Entry> entries;
    auto date = [](const Value &v) { return v.kind == Value::Kind::Date ? v.real : 0.0; };
    QString scanError;
    const bool ok = scan(catalog, [&](const std::vector<Value> &row) {
        const Value &id = row[size_t(idCol)];
        const Value &type = row[size_t(typeCol)];
        const Value &name = row[size_t(nameCol)];
        if (id.kind != Value::Kind::Int || type.kind != Value::Kind::Int || name.kind != Value::Kind::Text)
            return true;
        if ((type.integer & 0x7F) != CatalogTableType)
            return true;
        const Value &flags = row[size_t(flagsCol)];
        const uint32_t f = flags.kind == Value::Kind::Int ? uint32_t(flags.integer) : 0;
        entries.push_back({name.text, uint32_t(id.integer) & 0xFFFFFF, (f & SystemObjectFlags) != 0,
                           createCol >= 0 ? date(row[size_t(createCol)]) : 0.0,
                           updateCol >= 0 ? date(row[size_t(updateCol)]) : 0.0});
        return true;
    }, &scanError);
    if (!ok) {
        *detail = QStringLiteral("catalog: ") + scanError;
        return false;
    }
    std::stable_partition(entries.begin(), entries.end(), [](const Entry &e) { return !e.system; });
    for (const Entry &e : entries) {
        const QString key = e.name.toCaseFolded();
        if (byName.contains(key))
            continue;
        TableDef t;
        if (e.defPage == CatalogPage) {
            t = catalog;
        } else if (!parseTableDef(e.defPage, &t, detail)) {
            if (e.system)
                continue; // system tables are informational; a broken one does not stop the open
            *detail = QStringLiteral("table ") + e.name + QStringLiteral(": ") + *detail;
            return false;
        }
        t.name = e.name;
        t.system = e.system;
        t.dateCreate = e.created;
        t.dateUpdate = e.updated;
        byName.insert(key, tables.size());
        (e.system ? systemNames : userNames).append(e.name);
        tables.push_back(std::move(t));
    }
    detail->clear();
    return true;
}

bool JetReaderPrivate::usageMapPages(const TableDef &table, ScanContext &ctx,
                                     std::vector<uint32_t> *pages, QString *error) const
{
    RowRef map;
    if (!lookupRow(table.usageMapPgRow, ctx.map, &map) || map.length < 1) {
        *error = QStringLiteral("usage map pointer %1 is invalid").arg(table.usageMapPgRow, 0, 16);
        return false;
    }
    auto addBits = [&](const uint8_t *bits, int length, uint64_t first) {
        for (int i = 0; i < length; ++i) {
            if (!bits[i])
                continue;
            for (int b = 0; b < 8; ++b) {
                if (!(bits[i] & (1 << b)))
                    continue;
                const uint64_t n = first + uint64_t(i) * 8 + uint64_t(b);
                if (n >= pageCount)
                    return false;
                pages->push_back(uint32_t(n));
            }
        }
        return true;
    };
    const uint8_t type = map.data[0];
    if (type == 0) {
        if (map.length < 5) {
            *error = QStringLiteral("usage map is too short");
            return false;
        }
        // The map row lives in ctx.map, which is not reused until the bits are read.
        if (!addBits(map.data + 5, map.length - 5, readU32(map.data + 1))) {
            *error = QStringLiteral("usage map lists a page beyond the end of the file");
            return false;
        }
        return true;
    }
    if (type == 1) {
        // Copy the pointers first: reading the bitmap pages reuses the buffer the row lives in.
        std::vector<uint32_t> bitmapPages;
        for (int i = 0; 1 + 4 * i + 4 <= map.length; ++i)
            bitmapPages.push_back(readU32(map.data + 1 + 4 * i));
        PageBuffer &buf = ctx.lv[0];
        for (size_t i = 0; i < bitmapPages.size(); ++i) {
            if (bitmapPages[i] == 0)
                continue;
            const uint8_t *p = cachedPage(bitmapPages[i], buf);
            if (!p || p[0] != PageUsageBitmap) {
                *error = pageError(bitmapPages[i], "not a usage bitmap page");
                return false;
            }
            if (!addBits(p + 4, PageSize - 4, uint64_t(i) * UsageBitmapBitsPerPage)) {
                *error = QStringLiteral("usage map lists a page beyond the end of the file");
                return false;
            }
        }
        return true;
    }
    *error = QStringLiteral("unknown usage map type %1").arg(type);
    return false;
}

bool JetReaderPrivate::readLongValue(const uint8_t *data, int length, ScanContext &ctx,
                                     QByteArray *out, QString *error) const
{
    const uint32_t head = readU32(data);
    const qint64 total = head & LongValueLengthMask;
    out->resize(0);
    if (head & LongValueInline) {
        if (total > length - LongValueHeaderSize) {
            *error = QStringLiteral("inline long value is longer than its row");
            return false;
        }
        out->append(reinterpret_cast<const char *>(data + LongValueHeaderSize), int(total));
        return true;
    }
    if (total > size) {
        *error = QStringLiteral("long value is longer than the file");
        return false;
    }
    uint32_t pgRow = readU32(data + 4);
    PageBuffer &buf = ctx.lv[ctx.lvNext];
    ctx.lvNext ^= 1;
    if (head & LongValueSingleRow) {
        RowRef row;
        if (!lookupRow(pgRow, buf, &row) || row.length < total) {
            *error = QStringLiteral("long value row %1 is missing or short").arg(pgRow, 0, 16);
            return false;
        }
        ctx.lvBudget -= total;
        if (ctx.lvBudget < 0) {
            *error = QStringLiteral("long values overlap");
            return false;
        }
        out->append(reinterpret_cast<const char *>(row.data), int(total));
        return true;
    }
    ctx.visited.clear();
    while (out->size() < total) {
        RowRef row;
        if (pgRow == 0 || !ctx.visited.insert(pgRow).second || !lookupRow(pgRow, buf, &row)
            || row.length < 4) {
            *error = QStringLiteral("long value chain is broken at %1").arg(pgRow, 0, 16);
            return false;
        }
        pgRow = readU32(row.data);
        const qint64 take = std::min<qint64>(row.length - 4, total - out->size());
        ctx.lvBudget -= take;
        if (ctx.lvBudget < 0) {
            *error = QStringLiteral("long values overlap");
            return false;
        }
        out->append(reinterpret_cast<const char *>(row.data + 4), int(take));
        if (pgRow == 0)
            break;
    }
    if (out->size() < total) {
        *error = QStringLiteral("long value chain ends early");
        return false;
    }
    return true;
}

bool JetReaderPrivate::decodeRow(const TableDef &table, int varColumns, const RowRef &row,
                                 ScanContext &ctx, std::vector<Value> &values, QString *error) const
{
    const uint8_t *r = row.data;
    const int len = row.length;
    if (len < 2) {
        *error = QStringLiteral("row is too short");
        return false;
    }
    const int columnCount = readU16(r);
    const int maskSize = (columnCount + 7) / 8;
    int trailer = maskSize;
    int rowVarCount = 0;
    int dataEnd = len - maskSize;
    const uint8_t *mask = r + len - maskSize;
    if (varColumns > 0) {
        trailer += 2;
        if (2 + trailer <= len) {
            rowVarCount = readU16(r + len - trailer);
            trailer += 2 * (rowVarCount + 1);
        }
    }
    if (2 + trailer > len) {
        *error = QStringLiteral("row is shorter than its column table");
        return false;
    }
    if (varColumns > 0) {
        // End of data is the last entry of the offset table, stored right before the var count.
        dataEnd = readU16(r + len - trailer);
        if (dataEnd < 2 || dataEnd > len - trailer) {
            *error = QStringLiteral("row's end of data is out of bounds");
            return false;
        }
    }
    const uint8_t *varTable = r + len - maskSize - 4; // offset of variable column 0

    for (size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnDef &col = table.columns[i];
        Value &v = values[i];
        const bool present = col.number < columnCount && (mask[col.number / 8] & (1 << (col.number % 8)));
        if (col.type == ColumnType::Bool) {
            v.kind = Value::Kind::Bool;
            v.boolean = present;
            continue;
        }
        if (!present) {
            setNull(v);
            continue;
        }
        const uint8_t *p;
        int size;
        if (col.isFixed()) {
            const int fixed = fixedLengthOf(col.type);
            size = fixed > 0 ? fixed : col.length;
            if (2 + int(col.fixedOffset) + size > dataEnd) {
                *error = QStringLiteral("fixed column %1 runs past the row").arg(col.name);
                return false;
            }
            p = r + 2 + col.fixedOffset;
        } else {
            if (col.varIndex >= rowVarCount) {
                setNull(v);
                continue;
            }
            const int start = readU16(varTable - 2 * col.varIndex);
            const int end = readU16(varTable - 2 * (col.varIndex + 1));
            if (start < 2 || start > end || end > dataEnd) {
                *error = QStringLiteral("variable column %1 is out of bounds").arg(col.name);
                return false;
            }
            p = r + start;
            size = end - start;
            if (size < fixedLengthOf(col.type)) {
                *error = QStringLiteral("column %1 is shorter than its type").arg(col.name);
                return false;
            }
        }
        switch (col.type) {
        case ColumnType::Byte:
            v.kind = Value::Kind::Int;
            v.integer = p[0];
            break;
        case ColumnType::Short:
            v.kind = Value::Kind::Int;
            v.integer = int16_t(readU16(p));
            break;
        case ColumnType::Long:
            v.kind = Value::Kind::Int;
            v.integer = int32_t(readU32(p));
            break;
        case ColumnType::Money: {
            const int64_t m = int64_t(uint64_t(readU32(p)) | (uint64_t(readU32(p + 4)) << 32));
            v.kind = Value::Kind::Double;
            v.real = double(m) / 10000.0;
            break;
        }
        case ColumnType::Float: {
            const uint32_t bits = readU32(p);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            v.kind = Value::Kind::Double;
            v.real = f;
            break;
        }
        case ColumnType::Double:
        case ColumnType::DateTime: {
            const uint64_t bits = uint64_t(readU32(p)) | (uint64_t(readU32(p + 4)) << 32);
            std::memcpy(&v.real, &bits, sizeof v.real);
            v.kind = col.type == ColumnType::Double ? Value::Kind::Double : Value::Kind::Date;
            break;
        }
        case ColumnType::Guid:
            v.kind = Value::Kind::Text;
            v.text = guidText(p);
            break;
        case ColumnType::Numeric:
            v.kind = Value::Kind::Double;
            v.real = numericValue(p, col.scale);
            break;
        case ColumnType::Text:
            v.kind = Value::Kind::Text;
            decodeTextInto(p, size, v.text);
            break;
        case ColumnType::Memo:
        case ColumnType::OLE: {
            const bool memo = col.type == ColumnType::Memo;
            if (size == 0) {
                v.kind = memo ? Value::Kind::Text : Value::Kind::Bytes;
                if (memo)
                    v.text.resize(0);
                else
                    v.bytes.resize(0);
                break;
            }
            if (size < LongValueHeaderSize) {
                *error = QStringLiteral("long value header of %1 is cut").arg(col.name);
                return false;
            }
            QByteArray &bytes = memo ? ctx.lvBytes : v.bytes;
            if (!readLongValue(p, size, ctx, &bytes, error)) {
                *error = col.name + QStringLiteral(": ") + *error;
                return false;
            }
            if (memo) {
                v.kind = Value::Kind::Text;
                decodeTextInto(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size()), v.text);
            } else {
                v.kind = Value::Kind::Bytes;
            }
            break;
        }
        case ColumnType::Binary:
        default:
            v.kind = Value::Kind::Bytes;
            v.bytes.resize(size);
            if (size > 0)
                std::memcpy(v.bytes.data(), p, size_t(size));
            break;
        }
        if (v.kind != Value::Kind::Text && !v.text.isEmpty())
            v.text.truncate(0);
    }
    return true;
}

bool JetReaderPrivate::scan(const TableDef &table, const JetReader::RowVisitor &visit,
                            QString *error, int part, int parts) const
{
    auto ctx = std::make_unique<ScanContext>();
    ctx->lvBudget = size;
    std::vector<uint32_t> pages;
    if (!usageMapPages(table, *ctx, &pages, error))
        return false;
    int varColumns = 0;
    for (const ColumnDef &c : table.columns)
        varColumns += c.isFixed() ? 0 : 1;

    auto ownPage = [&](const uint8_t *p) {
        return p && p[0] == PageData && readU32(p + DataOwnerOffset) == table.defPage;
    };
    // Page k of the walk with at least its row table and its first `length` bytes. The usage
    // map lists only the table's own data pages: any other page there (a wiped page, a map
    // pointing astray, a page cut off the file) means the file is damaged, and skipping it
    // would lose its rows without a word.
    auto walk = [&](size_t k, int length = PageSize) -> const uint8_t * {
        const uint8_t *p = walkPage(pages, k, *ctx, DataRowTableOffset);
        if (!ownPage(p)) {
            *error = pageError(pages[k], p ? "the usage map lists a page that is not a data page of the table"
                                           : "the usage map lists a page that cannot be read");
            return nullptr;
        }
        const int tableEnd = DataRowTableOffset + 2 * readU16(p + DataRowCountOffset);
        if (tableEnd > PageSize) {
            *error = pageError(pages[k], "row table runs past the page");
            return nullptr;
        }
        return walkPage(pages, k, *ctx, std::max(length, tableEnd));
    };
    // The row an overflow pointer leads to: a row of the table that is not a pointer itself.
    auto follow = [&](uint32_t n, const RowRef &pointer, RowRef *moved) {
        const uint8_t *targetPage = nullptr;
        if (pointer.length < 4 || !lookupRow(readU32(pointer.data), ctx->moved, moved, &targetPage)
            || !ownPage(targetPage)) {
            *error = pageError(n, "overflow row points outside the table");
            return false;
        }
        if (moved->rawOffset & RowOverflowFlag) {
            *error = pageError(n, "overflow row points at another overflow row");
            return false;
        }
        return true;
    };

    // Rows that overflow pointers lead to are read through the pointer, not where they lie; a row
    // that two pointers lead to would be read twice.
    std::unordered_set<uint32_t> movedRows;
    for (size_t k = 0; k < pages.size(); ++k) {
        // The row table first; the whole page only when it holds a pointer (encoded pages are
        // decoded only as far as read).
        const uint8_t *p = walk(k, 0);
        if (!p)
            return false;
        const uint32_t n = pages[k];
        const int count = readU16(p + DataRowCountOffset);
        bool whole = false;
        for (int i = 0; p && i < count; ++i) {
            const uint16_t raw = readU16(p + DataRowTableOffset + 2 * i);
            if ((raw & RowDeletedFlag) || !(raw & RowOverflowFlag))
                continue;
            if (!whole) {
                p = walk(k);
                whole = true;
                if (!p)
                    break;
            }
            RowRef pointer, moved;
            if (!rowBounds(p, i, &pointer)) {
                *error = pageError(n, "overflow row is broken");
                return false;
            }
            if (!follow(n, pointer, &moved))
                return false;
            if (!movedRows.insert(readU32(pointer.data)).second) {
                *error = pageError(n, "two overflow rows point at one row");
                return false;
            }
        }
        if (!p)
            return false;
    }

    std::vector<Value> values(table.columns.size());
    const size_t first = pages.size() * size_t(part) / size_t(parts);
    const size_t last = pages.size() * size_t(part + 1) / size_t(parts);
    for (size_t k = first; k < last; ++k) {
        const uint8_t *p = walk(k);
        if (!p)
            return false;
        const uint32_t n = pages[k];
        const int count = readU16(p + DataRowCountOffset);
        for (int i = 0; i < count; ++i) {
            RowRef row;
            if (!rowBounds(p, i, &row)) {
                if (readU16(p + DataRowTableOffset + 2 * i) & RowDeletedFlag)
                    continue;
                *error = pageError(n, "row bounds are broken");
                return false;
            }
            if (row.rawOffset & RowDeletedFlag)
                continue;
            if (!movedRows.empty() && movedRows.count((n << 8) | uint32_t(i)))
                continue;
            if (row.rawOffset & RowOverflowFlag) {
                // Checked by the first walk, and again: the file may have changed in between.
                const RowRef pointer = row;
                if (!follow(n, pointer, &row))
                    return false;
            }
            if (!decodeRow(table, varColumns, row, *ctx, values, error)) {
                *error = pageError(n, "") + QStringLiteral("row %1: ").arg(i) + *error;
                return false;
            }
            if (!visit(values))
                return true;
        }
    }
    return true;
}

JetReader::JetReader()
    : d(std::make_unique<JetReaderPrivate>())
{
}

JetReader::~JetReader() = default;

std::unique_ptr<JetReader> JetReader::open(const QString &path, const QString &password,
                                           OpenError *error, QString *detail)
{
    OpenError dummy;
    if (!error)
        error = &dummy;
    auto fail = [&](const QString &why) {
        *error = OpenError::Missing;
        if (detail)
            *detail = why;
        return nullptr;
    };
    // Only a regular file: opening a FIFO or a device for reading could block or never end.
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("not a regular file"));
    // O_NONBLOCK: should the name be swapped for a FIFO meanwhile, the open does not wait.
    // O_NOATIME is refused for files of other users; plain read-only then.
    int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    std::unique_ptr<JetReader> reader(new JetReader);
    JetReaderPrivate *d = reader->d.get();
    d->fd = fd;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return fail(QStringLiteral("not a regular file"));
    d->size = qint64(st.st_size);
    if (!d->init(password, error, detail))
        return nullptr;
    return reader;
}

std::unique_ptr<JetReader> JetReader::openData(const QByteArray &bytes, const QString &password,
                                               OpenError *error, QString *detail)
{
    OpenError dummy;
    if (!error)
        error = &dummy;
    std::unique_ptr<JetReader> reader(new JetReader);
    JetReaderPrivate *d = reader->d.get();
    d->memory = bytes;
    d->base = reinterpret_cast<const uint8_t *>(d->memory.constData());
    d->size = d->memory.size();
    if (!d->init(password, error, detail))
        return nullptr;
    return reader;
}

double JetReader::creationDate() const
{
    return d->creationDate;
}

QStringList JetReader::tableNames() const
{
    return d->userNames;
}

QStringList JetReader::systemTableNames() const
{
    return d->systemNames;
}

const TableDef *JetReader::table(const QString &name) const
{
    const auto it = d->byName.constFind(name.toCaseFolded());
    return it == d->byName.cend() ? nullptr : &d->tables[*it];
}

bool JetReader::scan(const TableDef &table, const RowVisitor &visit, QString *error) const
{
    QString dummy;
    return d->scan(table, visit, error ? error : &dummy, 0, 1);
}

bool JetReader::scanPart(const TableDef &table, int part, int parts, const RowVisitor &visit, QString *error) const
{
    QString dummy;
    if (parts < 1 || part < 0 || part >= parts) {
        (error ? *error : dummy) = QStringLiteral("no such part of the table");
        return false;
    }
    return d->scan(table, visit, error ? error : &dummy, part, parts);
}

} // namespace lineo::jet
