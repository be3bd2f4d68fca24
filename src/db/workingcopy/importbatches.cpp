#include "importbatches.h"
#include "importprogress.h"

#include "db/jet/jetreader.h"

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace lineo::import {

using jet::ColumnDef;
using jet::ColumnType;
using jet::TableDef;
using jet::Value;

namespace {

struct Cell
{
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    qsizetype offset = 0;
    qsizetype length = 0;
};

struct Batch
{
    std::vector<Cell> cells;
    std::string bytes;
    int rows = 0;
};

constexpr int BatchRows = 2048;
constexpr size_t QueueDepth = 8;

class BatchQueue
{
public:
    void push(std::unique_ptr<Batch> batch)
    {
        std::unique_lock lock(m_mutex);
        m_notFull.wait(lock, [&] { return m_items.size() < QueueDepth || m_cancelled; });
        if (m_cancelled)
            return;
        m_items.push_back(std::move(batch));
        m_notEmpty.notify_one();
    }
    void finish(const QString &error)
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_error = error;
        m_notEmpty.notify_one();
    }
    void cancel()
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_items.clear();
        m_notFull.notify_all();
    }
    bool cancelled() const
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }
    // Null when the producer is done (then *error holds its failure, if any).
    std::unique_ptr<Batch> pop(QString *error)
    {
        std::unique_lock lock(m_mutex);
        m_notEmpty.wait(lock, [&] { return !m_items.empty() || m_done; });
        if (m_items.empty()) {
            *error = m_error;
            return {};
        }
        auto batch = std::move(m_items.front());
        m_items.pop_front();
        m_notFull.notify_one();
        return batch;
    }
    std::unique_ptr<Batch> recycle()
    {
        std::lock_guard lock(m_mutex);
        if (m_spare.empty())
            return std::make_unique<Batch>();
        auto b = std::move(m_spare.back());
        m_spare.pop_back();
        return b;
    }
    void giveBack(std::unique_ptr<Batch> b)
    {
        b->cells.clear();
        b->bytes.clear();
        b->rows = 0;
        std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(b));
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_notEmpty, m_notFull;
    std::deque<std::unique_ptr<Batch>> m_items;
    std::vector<std::unique_ptr<Batch>> m_spare;
    bool m_done = false;
    bool m_cancelled = false;
    QString m_error;
};

void appendText(Batch &b, Cell &cell, const QString &text)
{
    cell.type = SQLITE_TEXT;
    cell.offset = qsizetype(b.bytes.size());
    // UTF-8 is at most three bytes per UTF-16 unit.
    b.bytes.resize(b.bytes.size() + size_t(text.size()) * 3);
    char *out = b.bytes.data() + cell.offset;
    char *end = out;
    for (const QChar *p = text.constData(), *e = p + text.size(); p < e; ++p) {
        const char16_t c = p->unicode();
        if (c < 0x80) {
            *end++ = char(c);
        } else if (c < 0x800) {
            *end++ = char(0xC0 | (c >> 6));
            *end++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c < 0xDC00 && p + 1 < e && p[1].unicode() >= 0xDC00 && p[1].unicode() < 0xE000) {
            const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(p[1].unicode()) - 0xDC00);
            ++p;
            *end++ = char(0xF0 | (cp >> 18));
            *end++ = char(0x80 | ((cp >> 12) & 0x3F));
            *end++ = char(0x80 | ((cp >> 6) & 0x3F));
            *end++ = char(0x80 | (cp & 0x3F));
        } else {
            // A lone surrogate cannot be written as UTF-8: the replacement character.
            const char32_t cp = (c >= 0xD800 && c < 0xE000) ? 0xFFFD : c;
            *end++ = char(0xE0 | (cp >> 12));
            *end++ = char(0x80 | ((cp >> 6) & 0x3F));
            *end++ = char(0x80 | (cp & 0x3F));
        }
    }
    cell.length = end - out;
    b.bytes.resize(size_t(cell.offset + cell.length));
}

void appendBytes(Batch &b, Cell &cell, const QByteArray &bytes)
{
    cell.type = SQLITE_BLOB;
    cell.offset = qsizetype(b.bytes.size());
    cell.length = bytes.size();
    b.bytes.append(bytes.constData(), size_t(bytes.size()));
}

// The stored form of a Jet value (see the table of declared types).
void toCell(Batch &b, ColumnType type, const Value &v)
{
    Cell &cell = b.cells.emplace_back();
    if (type == ColumnType::Bool) {
        cell.type = SQLITE_INTEGER;
        cell.integer = (v.kind == Value::Kind::Bool ? v.boolean : (v.kind == Value::Kind::Int && v.integer != 0)) ? -1 : 0;
        return;
    }
    switch (v.kind) {
    case Value::Kind::Null:
        return;
    case Value::Kind::Bool:
        cell.type = SQLITE_INTEGER;
        cell.integer = v.boolean ? -1 : 0;
        return;
    case Value::Kind::Int:
        if (isIntegerType(type)) {
            cell.type = SQLITE_INTEGER;
            cell.integer = v.integer;
        } else {
            cell.type = SQLITE_FLOAT;
            cell.real = double(v.integer);
        }
        return;
    case Value::Kind::Double:
    case Value::Kind::Date:
        if (isIntegerType(type)) {
            cell.type = SQLITE_INTEGER;
            cell.integer = qint64(v.real);
        } else {
            cell.type = SQLITE_FLOAT;
            cell.real = v.real;
        }
        return;
    case Value::Kind::Text:
        appendText(b, cell, v.text);
        return;
    case Value::Kind::Bytes:
        appendBytes(b, cell, v.bytes);
        return;
    }
}

bool bindCell(sqlite3_stmt *stmt, int index, const Cell &cell, const std::string &bytes)
{
    switch (cell.type) {
    case SQLITE_INTEGER:
        return sqlite3_bind_int64(stmt, index, cell.integer) == SQLITE_OK;
    case SQLITE_FLOAT:
        return sqlite3_bind_double(stmt, index, cell.real) == SQLITE_OK;
    case SQLITE_TEXT:
        // A non-null pointer even for "", which must stay an empty text and not become NULL.
        return sqlite3_bind_text64(stmt, index, bytes.data() + cell.offset, sqlite3_uint64(cell.length),
                                   SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
    case SQLITE_BLOB:
        if (cell.length == 0)
            return sqlite3_bind_zeroblob(stmt, index, 0) == SQLITE_OK;
        return sqlite3_bind_blob64(stmt, index, bytes.data() + cell.offset, sqlite3_uint64(cell.length),
                                   SQLITE_STATIC) == SQLITE_OK;
    default:
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    }
}

} // namespace

bool copyRows(sqlite3 *db, const jet::JetReader &reader, TablePlan &plan, QString *error,
              int part, int parts, qint64 *copied, bool *scanFault)
{
    const TableDef &def = *plan.def;
    const int columns = int(def.columns.size());
    QString sql = QStringLiteral("INSERT INTO ") + sqlite::quoted(def.name) + QStringLiteral(" VALUES (");
    for (int i = 0; i < columns; ++i)
        sql += i ? QStringLiteral(",?") : QStringLiteral("?");
    sql += u')';
    const sqlite::Statement insert = sqlite::prepare(db, sql.toUtf8(), error, SQLITE_PREPARE_PERSISTENT);
    if (!insert)
        return false;

    std::vector<ColumnType> types;
    for (const ColumnDef &c : def.columns)
        types.push_back(c.type);

    BatchQueue queue;
    std::thread producer([&] {
        QString scanError;
        std::unique_ptr<Batch> batch = queue.recycle();
        qint64 index = -1;
        bool stopped = false;
        const auto visit = [&](const std::vector<Value> &row) {
            ++index;
            if ((index & 1023) == 0 && cancelled(plan)) {
                stopped = true;
                return false;
            }
            for (int i = 0; i < columns; ++i)
                toCell(*batch, types[size_t(i)], i < int(row.size()) ? row[size_t(i)] : Value());
            if (++batch->rows == BatchRows) {
                queue.push(std::move(batch));
                if (queue.cancelled())
                    return false;
                batch = queue.recycle();
            }
            return true;
        };
        const bool ok = parts > 1 ? reader.scanPart(def, part, parts, visit, &scanError) : reader.scan(def, visit, &scanError);
        if (stopped) {
            queue.finish(cancelledText());
            return;
        }
        // The inserting side gave up (its failure is the one told): the batch was handed to
        // the queue and not taken back.
        if (!batch) {
            queue.finish({});
            return;
        }
        if (ok && batch->rows > 0)
            queue.push(std::move(batch));
        if (!ok && !queue.cancelled())
            *(scanFault ? scanFault : &plan.scanFailed) = true;
        queue.finish(ok ? QString() : QStringLiteral("%1: %2").arg(def.name, scanError));
    });

    qint64 rows = 0;
    QString failure;
    while (auto batch = queue.pop(&failure)) {
        const Cell *cell = batch->cells.data();
        for (int r = 0; r < batch->rows && failure.isEmpty(); ++r) {
            for (int i = 0; i < columns; ++i, ++cell) {
                if (!bindCell(insert.get(), i + 1, *cell, batch->bytes)) {
                    failure = def.name + QStringLiteral(": ") + sqlite::errorText(db);
                    break;
                }
            }
            if (failure.isEmpty() && sqlite3_step(insert.get()) != SQLITE_DONE)
                failure = def.name + QStringLiteral(": ") + sqlite::errorText(db);
            sqlite3_reset(insert.get());
            ++rows;
        }
        if (plan.progress)
            plan.progress->advance(qint64(batch->rows) * (columns + ImportProgress::RowUnits));
        queue.giveBack(std::move(batch));
        if (failure.isEmpty() && cancelled(plan))
            failure = cancelledText();
        if (!failure.isEmpty()) {
            queue.cancel();
            break;
        }
    }
    producer.join();
    if (failure.isEmpty())
        queue.pop(&failure); // the producer's own failure, if any
    if (!failure.isEmpty()) {
        *error = failure;
        return false;
    }
    if (copied)
        *copied = rows;
    else
        plan.rows = rows;
    return true;
}

} // namespace lineo::import
