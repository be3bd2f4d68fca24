/*
 * Builds the index trees of one table outside SQLite and appends them to the database file. write
 * scans the rows in parts, each on its own thread and connection, then joins and sorts the keys of
 * each index and counts the pages of its tree. The counts give every tree its own page range,
 * which a second run of the tree writer fills in parallel before the file header is updated.
 * enterIntoSchema then records the root pages in the schema, so it must follow a write that
 * returned true. Keys travel as 64-bit numbers whose plain order is the index order.
 */
#include "bulkindexes.h"

#include "filedescriptor.h"
#include "importprogress.h"
#include "indextree.h"

#include "db/sql/jettext.h"
#include "db/sql/sqliteutil.h"

#include <QFile>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace lineo::import {

namespace {

// An integer key and its row as one number that sorts as SQLite orders the entries: null
// first, then by key, then by row. 33 bits of key (a null, or a 32-bit value), 31 of row.
constexpr int RowBits = 31;
constexpr uint64_t RowMask = (uint64_t(1) << RowBits) - 1;
// 2147483647, the largest row that fits the low bits; a larger one would spill into the key.
constexpr int64_t MaxRow = int64_t(RowMask);

// Subtracting the smallest 32-bit value and adding 1 leaves 0 free for null: -2147483648 gives 1,
// 0 gives 2147483649 and 2147483647 gives 4294967296, which is why the key takes 33 bits. The
// caller must have checked the ranges of key and row, as scan does.
uint64_t packInteger(bool null, int64_t key, int64_t row)
{
    const uint64_t k = null ? 0 : uint64_t(key - std::numeric_limits<int32_t>::min()) + 1;
    return (k << RowBits) | uint64_t(row);
}

// Builds each record from its packed entry on request, so none is stored. It refers to the
// caller's entries, which must outlive it and stay unchanged.
class IntegerRecords : public IndexRecords
{
public:
    explicit IntegerRecords(const std::vector<uint64_t> &entries) : m_entries(entries) {}

    size_t count() const override { return m_entries.size(); }
    size_t recordSize(size_t i) const override
    {
        uint32_t types[2];
        return record::size(types, 2, typesOf(m_entries[i], types));
    }
    void writeRecord(size_t i, unsigned char *out) const override
    {
        uint32_t types[2];
        typesOf(m_entries[i], types);
        out = record::putHeader(out, types, 2);
        // A null has serial type 0 and no bytes in the body, so the row follows the header
        // directly.
        if (types[0])
            record::putInteger(out, key(m_entries[i]), types[0]);
        record::putInteger(out + record::integerBytes(types[0]), row(m_entries[i]), types[1]);
    }

private:
    static bool isNull(uint64_t e) { return (e >> RowBits) == 0; }
    // Undoes packInteger: 2147483649 - 1 - 2147483648 is 0. For a null the result lies below the
    // 32-bit range, so isNull or the serial type has to be tested first.
    static int64_t key(uint64_t e) { return int64_t(e >> RowBits) - 1 + std::numeric_limits<int32_t>::min(); }
    static int64_t row(uint64_t e) { return int64_t(e & RowMask); }
    // The serial types of the entry's key and row, and the bytes of its body.
    static size_t typesOf(uint64_t e, uint32_t *types)
    {
        types[0] = isNull(e) ? 0 : record::integerType(key(e));
        types[1] = record::integerType(row(e));
        return size_t(record::integerBytes(types[0]) + record::integerBytes(types[1]));
    }

    const std::vector<uint64_t> &m_entries;
};

// The distinct folds of the texts of one part of the rows, each kept once: names repeat, and
// a sort by rank of the distinct folds is far quicker than one of the texts themselves.
class Folds
{
public:
    Folds() : m_slots(1024, 0) {}

    // The number of the fold of the UTF-8 text; false when the part holds too much text.
    bool add(const unsigned char *text, size_t bytes, uint32_t *id)
    {
        const size_t at = m_text.size();
        jetFoldUtf8Append(text, bytes, m_text);
        const std::string_view folded(m_text.data() + at, m_text.size() - at);
        // The table size is a power of two, 1024 at first and doubled by grow, so a mask can pick
        // the slot.
        size_t slot = std::hash<std::string_view>()(folded) & (m_slots.size() - 1);
        for (; m_slots[slot]; slot = (slot + 1) & (m_slots.size() - 1))
            if (fold(m_slots[slot] - 1) == folded) {
                m_text.resize(at);
                *id = m_slots[slot] - 1;
                return true;
            }
        // Starts are stored in 32 bits, which limits the folds of one part to 4294967295 bytes.
        if (m_text.size() > std::numeric_limits<uint32_t>::max())
            return false;
        *id = uint32_t(m_starts.size());
        m_starts.push_back(uint32_t(at));
        m_slots[slot] = *id + 1;
        // Slots stay at most half full, so a probe always meets a free one and ends. The 513th
        // fold makes the first table grow to 2048.
        if (m_starts.size() * 2 > m_slots.size())
            grow();
        return true;
    }
    size_t size() const { return m_starts.size(); }
    // The view points into m_text, so a later add or a move of the object can leave it dangling.
    std::string_view fold(uint32_t id) const
    {
        const size_t end = id + 1 < m_starts.size() ? m_starts[id + 1] : m_text.size();
        return std::string_view(m_text.data() + m_starts[id], end - m_starts[id]);
    }
    // The hash table is needed while folds are added only.
    void seal() { m_slots = {}; }

private:
    void grow()
    {
        std::vector<uint32_t> table(m_slots.size() * 2, 0);
        for (uint32_t id = 0; id < m_starts.size(); ++id) {
            // A slot depends on the table size, so each fold is hashed again from its text.
            size_t slot = std::hash<std::string_view>()(fold(id)) & (table.size() - 1);
            while (table[slot])
                slot = (slot + 1) & (table.size() - 1);
            table[slot] = id + 1;
        }
        m_slots = std::move(table);
    }

    std::string m_text;
    std::vector<uint32_t> m_starts;
    std::vector<uint32_t> m_slots; // fold number + 1, 0 when free
};

// A text entry as a number that sorts as SQLite orders the entries: the fold's number (its
// rank among the distinct folds, once ranked) above the row.
uint64_t packText(uint32_t fold, int64_t row)
{
    // scan packs the part's own fold number, whose order means nothing yet; join replaces it by
    // the rank. Fold 3 in row 7 gives 3 * 4294967296 + 7.
    return uint64_t(fold) << 32 | uint64_t(row);
}

class TextRecords : public IndexRecords
{
public:
    // Both lists are held by reference, and the upper half of an entry indexes byRank, so the
    // entries must be ranked ones from join.
    TextRecords(const std::vector<std::string_view> &byRank, const std::vector<uint64_t> &entries)
        : m_byRank(byRank), m_entries(entries)
    {
    }

    size_t count() const override { return m_entries.size(); }
    size_t recordSize(size_t i) const override
    {
        uint32_t types[2];
        return record::size(types, 2, typesOf(m_entries[i], types));
    }
    void writeRecord(size_t i, unsigned char *out) const override
    {
        const uint64_t e = m_entries[i];
        uint32_t types[2];
        typesOf(e, types);
        out = record::putHeader(out, types, 2);
        const std::string_view text = m_byRank[e >> 32];
        std::memcpy(out, text.data(), text.size());
        record::putInteger(out + text.size(), int64_t(e & 0xffffffffu), types[1]);
    }

private:
    size_t typesOf(uint64_t e, uint32_t *types) const
    {
        const size_t bytes = m_byRank[e >> 32].size();
        // The serial type of a text is odd and carries its length: a fold of 6 bytes gives 25, an
        // empty one 13.
        types[0] = uint32_t(13 + 2 * bytes);
        types[1] = record::integerType(int64_t(e & 0xffffffffu));
        return bytes + size_t(record::integerBytes(types[1]));
    }

    const std::vector<std::string_view> &m_byRank;
    const std::vector<uint64_t> &m_entries;
};

// The keys of one index in one part of the rows.
struct Keys
{
    std::vector<uint64_t> entries; // packInteger, or packText with the part's fold number
    Folds folds;
};

class CountingSink : public PageSink
{
public:
    // The page content is ignored. Numbers start at 1, as write takes a root of 0 for a failure.
    uint32_t put(const unsigned char *) override { return uint32_t(++m_pages); }
    bool countsOnly() const override { return true; }
    uint64_t pages() const { return m_pages; }

private:
    uint64_t m_pages = 0;
};

// Writes the pages of one tree at its place among the appended pages, in runs of adjacent
// pages.
class FileSink : public PageSink
{
public:
    // base is a position among the appended pages, counted from 0; appendedPage turns it into a
    // page number.
    FileSink(int fd, uint32_t pageSize, uint64_t firstPage, uint64_t base, const ImportProgress *progress)
        : m_fd(fd), m_pageSize(pageSize), m_firstPage(firstPage), m_next(base), m_progress(progress)
    {
        m_buffer.reserve(size_t(RunPages) * pageSize);
    }

    uint32_t put(const unsigned char *page) override
    {
        const uint64_t number = BulkIndexes::appendedPage(m_firstPage, m_pageSize, m_next++);
        ++m_written;
        // A run ends when it is full or when the next page is not adjacent, as after the lock
        // page: with 4096-byte pages, 262144 is followed by 262146.
        if (!m_buffer.empty() && (number != m_runStart + m_buffer.size() / m_pageSize || m_buffer.size() >= size_t(RunPages) * m_pageSize))
            flush();
        if (m_buffer.empty())
            m_runStart = number;
        m_buffer.insert(m_buffer.end(), page, page + m_pageSize);
        return uint32_t(number);
    }
    // The last run is still in the buffer after the final put, so the tree is complete only once
    // this has returned true.
    bool finish()
    {
        flush();
        return m_ok;
    }
    uint64_t written() const { return m_written; }
    bool cancelled() const { return m_cancelled; }

private:
    static constexpr int RunPages = 256;

    void flush()
    {
        // After a failure further pages are dropped, yet put goes on numbering and counting them,
        // so written() alone does not prove success.
        if (m_buffer.empty() || !m_ok) {
            m_buffer.clear();
            return;
        }
        // Checked once per run; clearing m_ok keeps the loop below from writing.
        if (m_progress && m_progress->cancelled()) {
            m_ok = false;
            m_cancelled = true;
        }
        // Pages count from 1, file offsets from 0. pwrite takes the offset as an argument, so
        // sinks on several threads can share one descriptor, and the loop continues after a short
        // write.
        const off_t at = off_t((m_runStart - 1) * m_pageSize);
        for (size_t done = 0; m_ok && done < m_buffer.size();) {
            const ssize_t n = ::pwrite(m_fd, m_buffer.data() + done, m_buffer.size() - done, at + off_t(done));
            if (n <= 0)
                m_ok = false;
            else
                done += size_t(n);
        }
        m_buffer.clear();
    }

    const int m_fd;
    const uint32_t m_pageSize;
    const uint64_t m_firstPage;
    uint64_t m_next;
    uint64_t m_written = 0;
    uint64_t m_runStart = 0;
    std::vector<unsigned char> m_buffer;
    const ImportProgress *m_progress;
    bool m_ok = true;
    bool m_cancelled = false;
};

// Rows of one part are scanned on one thread; parts follow each other in row order.
constexpr qint64 MinRowsPerPart = 50000;
constexpr int MaxParts = 8;
// SQLite's default limit of a file's pages.
constexpr uint64_t MaxPageCount = 1073741823;

} // namespace

// One index on its way through write: join fills entries, folds and byRank, the counting run sets
// pages, and the writing run sets root, the part enterIntoSchema needs.
struct BulkIndexes::Index
{
    IndexPlan plan;
    // Position in the SELECT of scan, where 0 is the rowid, so keys start at 1.
    int scanColumn = 0;
    std::vector<uint64_t> entries;         // in order
    // Owns the bytes that byRank points to, so it must stay unchanged as long as byRank is in use.
    std::vector<Folds> folds;              // of the parts, for a text index
    std::vector<std::string_view> byRank;  // the distinct folds in order
    bool ok = false;
    uint64_t pages = 0;
    uint32_t root = 0;

    std::unique_ptr<IndexRecords> records() const
    {
        if (plan.fold)
            return std::make_unique<TextRecords>(byRank, entries);
        return std::make_unique<IntegerRecords>(entries);
    }
    // Takes the keys of the parts, ranks the distinct folds and sorts.
    void join(std::vector<Keys *> parts);
};

// Each part numbers its folds on its own, so text entries are translated to common ranks before
// the sort. If part 0 has b as 0 and a as 1, and part 1 has a as 0, byRank becomes a, b and rank
// becomes {1, 0} and {0}; fold 0 in row 7 of part 0 turns into rank 1 in row 7.
void BulkIndexes::Index::join(std::vector<Keys *> parts)
{
    size_t total = 0;
    for (const Keys *k : parts)
        total += k->entries.size();
    entries.reserve(total);
    if (!plan.fold) {
        for (Keys *k : parts) {
            entries.insert(entries.end(), k->entries.begin(), k->entries.end());
            k->entries = {};
        }
        std::sort(entries.begin(), entries.end());
        return;
    }
    // Every part's distinct folds in SQLite's BINARY order (bytes as unsigned, a prefix
    // first), equal ones of different parts given one rank.
    struct Distinct
    {
        std::string_view fold;
        uint32_t part;
        uint32_t id;
    };
    std::vector<Distinct> distinct;
    for (uint32_t p = 0; p < parts.size(); ++p) {
        // No text may be added after this, as add computes its slot from the size of the table.
        parts[p]->folds.seal();
        folds.push_back(std::move(parts[p]->folds));
    }
    // Views are taken only after the last push_back into folds: a short string keeps its bytes
    // inside the object, so moving it would invalidate them.
    for (uint32_t p = 0; p < folds.size(); ++p)
        for (uint32_t id = 0; id < folds[p].size(); ++id)
            distinct.push_back({folds[p].fold(id), p, id});
    std::sort(distinct.begin(), distinct.end(), [](const Distinct &a, const Distinct &b) { return a.fold < b.fold; });
    std::vector<std::vector<uint32_t>> rank(parts.size());
    for (uint32_t p = 0; p < folds.size(); ++p)
        rank[p].resize(folds[p].size());
    for (const Distinct &d : distinct) {
        // Equal folds are neighbours after the sort, so comparing with the last rank is enough.
        if (byRank.empty() || byRank.back() != d.fold)
            byRank.push_back(d.fold);
        rank[d.part][d.id] = uint32_t(byRank.size() - 1);
    }
    for (uint32_t p = 0; p < parts.size(); ++p) {
        for (const uint64_t e : parts[p]->entries)
            entries.push_back(packText(rank[p][e >> 32], int64_t(e & 0xffffffffu)));
        parts[p]->entries = {};
    }
    std::sort(entries.begin(), entries.end());
}

// Input and result of one scanning thread. Each thread fills its own Part, error included, so
// results need no lock.
struct BulkIndexes::Part
{
    qint64 first = 0; // rows [first, last]; the first part also takes any below
    qint64 last = 0;
    std::vector<Keys> keys; // per index
    bool ok = false;
    QString error;
};

// Indexes on the same column share one column of the scan. scan lists the columns in the same
// order of first use, and scanColumn relies on that: plans on A, B, A get 1, 2, 1.
BulkIndexes::BulkIndexes(QString table, std::vector<IndexPlan> indexes, ImportProgress *progress, qint64 unitsPerIndex)
    : m_table(std::move(table))
    , m_progress(progress)
    , m_units(unitsPerIndex)
{
    QStringList columns;
    for (IndexPlan &plan : indexes) {
        auto index = std::make_unique<Index>();
        qsizetype at = columns.indexOf(plan.column);
        if (at < 0) {
            at = columns.size();
            columns << plan.column;
        }
        index->scanColumn = int(at) + 1;
        index->plan = std::move(plan);
        m_indexes.push_back(std::move(index));
    }
}

BulkIndexes::~BulkIndexes() = default;

// SQLite leaves the page at the 1 GiB offset unused because its lock bytes lie there, so positions
// from that page on move up by one. With 4096-byte pages it is page 262145: from firstPage 262140,
// index 4 gives 262144 and index 5 gives 262146. If the file already extends past it, nothing
// moves.
uint64_t BulkIndexes::appendedPage(uint64_t firstPage, uint32_t pageSize, uint64_t index)
{
    const uint64_t page = firstPage + index;
    const uint64_t lock = (uint64_t(1) << 30) / pageSize + 1;
    return firstPage <= lock && page >= lock ? page + 1 : page;
}

bool BulkIndexes::cancelled() const
{
    return m_progress && m_progress->cancelled();
}

void BulkIndexes::advance(qint64 units) const
{
    if (m_progress)
        m_progress->advance(units);
}

// Reads the keys of one part of the rows on a connection of its own and folds the texts.
bool BulkIndexes::scan(const QString &path, Part &part, QString *error) const
{
    sqlite3 *raw = nullptr;
    const int rc0 = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before rc0 is tested, because a failed open usually still leaves a handle to close.
    sqlite::Connection db(raw);
    if (rc0 != SQLITE_OK) {
        *error = path + QStringLiteral(": ") + (raw ? sqlite::errorText(raw) : QStringLiteral("cannot open"));
        return false;
    }
    QStringList columns;
    for (const auto &index : m_indexes)
        if (!columns.contains(index->plan.column))
            columns << index->plan.column;
    QString sql = QStringLiteral("SELECT rowid");
    for (const QString &c : columns)
        sql += QStringLiteral(", ") + sqlite::quoted(c);
    sql += QStringLiteral(" FROM main.%1 WHERE rowid <= ?2").arg(sqlite::quoted(m_table));
    // The first part has no lower bound, so rows below 1 are read as well and fail the range check
    // instead of going missing from the index unnoticed.
    if (part.first > 1)
        sql += QStringLiteral(" AND rowid >= ?1");
    sqlite::Statement s = sqlite::prepare(db.get(), sql.toUtf8(), error);
    if (!s)
        return false;
    // Valid even when the statement has no ?1, since SQLite numbers parameters up to the highest
    // one used.
    sqlite3_bind_int64(s.get(), 1, part.first);
    sqlite3_bind_int64(s.get(), 2, part.last);
    const auto fail = [&](const QString &why) {
        *error = cancelled() ? cancelledText() : m_table + QStringLiteral(": ") + why;
        return false;
    };
    part.keys.resize(m_indexes.size());
    for (size_t i = 0; i < m_indexes.size(); ++i)
        if (!m_indexes[i]->plan.fold)
            part.keys[i].entries.reserve(size_t(std::max<qint64>(part.last - part.first + 1, 0)));
    int rc;
    qint64 seen = 0;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        if (++seen % 4096 == 0 && cancelled())
            return fail({});
        const int64_t row = sqlite3_column_int64(s.get(), 0);
        // A row outside this range would overwrite key bits in the packed entry.
        if (row < 1 || row > MaxRow)
            return fail(QStringLiteral("row number %1 out of range").arg(row));
        for (size_t i = 0; i < m_indexes.size(); ++i) {
            const Index &index = *m_indexes[i];
            Keys &keys = part.keys[i];
            const int c = index.scanColumn;
            const int type = sqlite3_column_type(s.get(), c);
            // A null text gets no entry, while a null integer does, so the SQL of a fold index has
            // to exclude nulls.
            if (index.plan.fold) {
                if (type == SQLITE_NULL)
                    continue;
                // The text as jet_fold takes it from the column.
                const auto *text = sqlite3_column_text(s.get(), c);
                // Asked after sqlite3_column_text, which converts the value to UTF-8; the length
                // is that of the converted text.
                const int bytes = sqlite3_column_bytes(s.get(), c);
                if (!text && bytes)
                    return fail(QStringLiteral("out of memory"));
                uint32_t fold = 0;
                if (!keys.folds.add(text, size_t(bytes), &fold))
                    return fail(QStringLiteral("too much text in %1").arg(index.plan.column));
                keys.entries.push_back(packText(fold, row));
            } else if (type == SQLITE_NULL) {
                keys.entries.push_back(packInteger(true, 0, row));
            } else {
                const int64_t v = sqlite3_column_int64(s.get(), c);
                // Keys must fit 32 bits, or packInteger would produce entries that sort wrongly.
                if (type != SQLITE_INTEGER || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                    return fail(QStringLiteral("%1 holds a value that is not a code").arg(index.plan.column));
                keys.entries.push_back(packInteger(false, v, row));
            }
        }
    }
    // Any code but SQLITE_DONE means rows were left unread, and the index would lack their
    // entries.
    if (rc != SQLITE_DONE)
        return fail(sqlite::errorText(db.get()));
    return true;
}

// Writes past SQLite's locks and transactions, so no connection may change the file meanwhile. The
// header comes last: a cancel or failure before it leaves the old page count in place.
bool BulkIndexes::write(const QString &path, QString *error)
{
    Fd file(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC));
    unsigned char header[100];
    if (file.get() < 0 || ::pread(file.get(), header, sizeof header, 0) != ssize_t(sizeof header)) {
        *error = path + QStringLiteral(": cannot be read");
        return false;
    }
    // 65536 does not fit the two-byte field, so the file format stores it as 1.
    const uint32_t pageSize = qFromBigEndian<quint16>(header + 16) == 1 ? 65536 : qFromBigEndian<quint16>(header + 16);
    // The checks that follow exclude what the appended pages do not provide for: WAL mode,
    // reserved bytes in each page, the pointer maps of auto-vacuum, and text other than UTF-8. The
    // size must be whole pages so that new ones start on a page boundary.
    const off_t size = ::lseek(file.get(), 0, SEEK_END);
    // The layout SQLite gives a new file; any other is not ours to write into.
    if (std::memcmp(header, "SQLite format 3", 16) != 0 || header[18] != 1 || header[19] != 1 || header[20] != 0
        || qFromBigEndian<quint32>(header + 44) != 4 || qFromBigEndian<quint32>(header + 52) != 0 || qFromBigEndian<quint32>(header + 56) != 1 || pageSize < 512
        || size <= 0 || size % pageSize != 0) {
        *error = path + QStringLiteral(": not a database file that indexes can be appended to");
        return false;
    }

    // The rows in parts of about equal size.
    qint64 lastRow = 0;
    {
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite::Connection db(raw);
        sqlite::Statement s = raw ? sqlite::prepare(raw, QStringLiteral("SELECT max(rowid) FROM main.%1").arg(sqlite::quoted(m_table)).toUtf8(), error)
                                  : sqlite::Statement();
        if (!s || sqlite3_step(s.get()) != SQLITE_ROW) {
            if (error->isEmpty())
                *error = path + QStringLiteral(": cannot be read");
            return false;
        }
        // For an empty table max(rowid) is null and reads as 0, which leads to one part with the
        // rows [1, 0].
        lastRow = sqlite3_column_int64(s.get(), 0);
    }
    // Half the hardware threads, but no more than one part per 50000 row numbers; an unknown
    // thread count (0) still gives one part. With 8 threads and last row 120000 this is min(4, 2)
    // = 2 parts: 1 to 60000 and 60001 to 120000.
    const qint64 parts = std::clamp<qint64>(std::min<qint64>(std::thread::hardware_concurrency() / 2, lastRow / MinRowsPerPart), 1, MaxParts);
    std::vector<Part> scanned(static_cast<size_t>(parts));
    for (qint64 p = 0; p < parts; ++p) {
        scanned[size_t(p)].first = 1 + lastRow * p / parts;
        scanned[size_t(p)].last = p + 1 == parts ? std::max<qint64>(lastRow, 0) : lastRow * (p + 1) / parts;
    }
    {
        // The threads hold pointers into scanned, so it must not be resized while they run. They
        // all query m_progress, which therefore has to accept calls from several threads.
        std::vector<std::thread> threads;
        for (Part &part : scanned)
            threads.emplace_back([&, p = &part] { p->ok = scan(path, *p, &p->error); });
        for (std::thread &t : threads)
            t.join();
    }
    for (const Part &part : scanned)
        if (!part.ok) {
            *error = part.error;
            return false;
        }
    // Each index is worth m_units in three steps, the last taking the remainder: 100 is reported
    // as 33, 33 and 34.
    advance(m_units / 3 * qint64(m_indexes.size()));

    // Each index's keys joined, sorted and counted in pages on a thread of its own; the parts
    // keep the folds the text indexes point to.
    {
        std::vector<std::thread> threads;
        for (size_t i = 0; i < m_indexes.size(); ++i)
            threads.emplace_back([&, i] {
                // Thread i touches only index i and keys[i] of every part, so the threads need no
                // lock between them.
                Index &ix = *m_indexes[i];
                std::vector<Keys *> parts;
                for (Part &part : scanned)
                    parts.push_back(&part.keys[i]);
                ix.join(std::move(parts));
                CountingSink counter;
                ix.ok = writeIndexTree(*ix.records(), pageSize, counter) != 0;
                ix.pages = counter.pages();
                advance(m_units / 3);
            });
        for (std::thread &t : threads)
            t.join();
    }
    // join has moved the folds into the indexes, so byRank does not point into the parts.
    scanned.clear();
    for (const auto &index : m_indexes)
        if (!index->ok) {
            *error = QStringLiteral("%1: the index %2 cannot be laid out").arg(path, index->plan.name);
            return false;
        }
    if (cancelled()) {
        *error = cancelledText();
        return false;
    }

    const uint64_t firstPage = uint64_t(size) / pageSize + 1;
    uint64_t total = 0;
    std::vector<uint64_t> bases;
    for (const auto &index : m_indexes) {
        // Trees of 3 and 5 pages get the bases 0 and 3; with firstPage 101 they occupy pages 101
        // to 103 and 104 to 108.
        bases.push_back(total);
        total += index->pages;
    }
    if (total == 0)
        return true;
    const uint64_t lastPage = appendedPage(firstPage, pageSize, total - 1);
    if (lastPage > MaxPageCount) {
        *error = path + QStringLiteral(": too many pages");
        return false;
    }

    // Of char, not bool: vector<bool> packs its elements into shared words, and threads setting
    // neighbouring ones would race.
    std::vector<char> written(m_indexes.size(), 0), stopped(m_indexes.size(), 0);
    {
        std::vector<std::thread> writers;
        for (size_t i = 0; i < m_indexes.size(); ++i)
            writers.emplace_back([&, i] {
                Index &ix = *m_indexes[i];
                FileSink sink(file.get(), pageSize, firstPage, bases[i], m_progress);
                ix.root = writeIndexTree(*ix.records(), pageSize, sink);
                // The tree must take exactly the pages counted before; more would run into the
                // next tree's range, fewer would leave a gap. finish is called first because it
                // writes the last run.
                written[i] = sink.finish() && ix.root != 0 && sink.written() == ix.pages;
                stopped[i] = sink.cancelled();
                ix.entries = {};
                ix.byRank = {};
                ix.folds = {};
                advance(m_units - 2 * (m_units / 3));
            });
        for (std::thread &t : writers)
            t.join();
    }
    for (size_t i = 0; i < m_indexes.size(); ++i) {
        if (stopped[i] || cancelled()) {
            *error = cancelledText();
            return false;
        }
        if (!written[i]) {
            *error = path + QStringLiteral(": cannot write the index ") + m_indexes[i]->plan.name;
            return false;
        }
    }
    // The header's page count holds when the version it is valid for is the change counter.
    const uint32_t counter = qFromBigEndian<quint32>(header + 24) + 1;
    // The raised change counter also tells other connections that their cached pages are stale.
    qToBigEndian<quint32>(counter, header + 24);
    qToBigEndian<quint32>(quint32(lastPage), header + 28);
    qToBigEndian<quint32>(counter, header + 92);
    qToBigEndian<quint32>(quint32(sqlite3_libversion_number()), header + 96);
    // Closing is part of success, since some file systems report a delayed write error only then.
    if (::pwrite(file.get(), header, sizeof header, 0) != ssize_t(sizeof header) || !file.close()) {
        *error = path + QStringLiteral(": cannot write the header");
        return false;
    }
    return true;
}

// CREATE INDEX would build the trees again, so the schema rows it would add are inserted directly,
// with the roots that write stored. plan.sql is what SQLite later reads the index definition from,
// so it must describe the same keys and order.
bool BulkIndexes::enterIntoSchema(sqlite3 *db, QString *error)
{
    int unused = 0;
    // SQLite refuses direct changes to sqlite_schema in defensive mode or without writable_schema.
    if (sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, &unused) != SQLITE_OK
        || sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, &unused) != SQLITE_OK) {
        *error = sqlite::errorText(db);
        return false;
    }
    // Turns writable_schema off on every return path; declared before insert, it is destroyed
    // after it.
    struct WritableSchema
    {
        sqlite3 *db;
        ~WritableSchema()
        {
            int unused = 0;
            sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 0, &unused);
        }
    } writable{db};
    if (!sqlite::exec(db, QStringLiteral("BEGIN"), error))
        return false;
    sqlite::Statement insert = sqlite::prepare(
        db, "INSERT INTO main.sqlite_schema (type, name, tbl_name, rootpage, sql) VALUES ('index', ?1, ?2, ?3, ?4)", error);
    if (!insert)
        return false;
    const QByteArray table = m_table.toUtf8();
    for (const auto &index : m_indexes) {
        const QByteArray name = index->plan.name.toUtf8(), sql = index->plan.sql.toUtf8();
        sqlite3_bind_text(insert.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert.get(), 2, table.constData(), int(table.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert.get(), 3, index->root);
        sqlite3_bind_text(insert.get(), 4, sql.constData(), int(sql.size()), SQLITE_TRANSIENT);
        const bool ok = sqlite3_step(insert.get()) == SQLITE_DONE;
        // Reset also readies the statement for the next index. It keeps the error of a failed
        // step, so errorText can still report it.
        sqlite3_reset(insert.get());
        if (!ok) {
            *error = index->plan.name + QStringLiteral(": ") + sqlite::errorText(db);
            return false;
        }
    }
    // The unique_ptr's reset: it finalizes the statement, unlike sqlite3_reset above.
    insert.reset();
    // A schema changed by hand is announced by its version, as DDL would.
    int version = 0;
    {
        sqlite::Statement s = sqlite::prepare(db, "PRAGMA main.schema_version", error);
        if (!s)
            return false;
        if (sqlite3_step(s.get()) == SQLITE_ROW)
            version = sqlite3_column_int(s.get(), 0);
    }
    // Set in the same transaction as the inserts, so other connections see the new indexes and the
    // new version together; 7 becomes 8.
    return sqlite::exec(db, QStringLiteral("PRAGMA main.schema_version = %1").arg(version + 1), error)
        && sqlite::exec(db, QStringLiteral("COMMIT"), error);
}

} // namespace lineo::import
