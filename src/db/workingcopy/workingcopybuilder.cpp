#include "workingcopybuilder.h"

#include "db/sql/sqlfunctions.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace lineo {

using jet::ColumnDef;
using jet::ColumnType;
using jet::TableDef;
using jet::Value;

namespace {

// ---- small SQLite helpers --------------------------------------------------------------------

QString quoted(const QString &identifier)
{
    QString out = identifier;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

QString sqliteError(sqlite3 *db, const QString &what)
{
    return what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
}

bool exec(sqlite3 *db, const QString &sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = QStringLiteral("%1: %2").arg(sql.left(120), QString::fromUtf8(message ? message : "error"));
    sqlite3_free(message);
    return false;
}

struct StatementDeleter
{
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement prepare(sqlite3 *db, const QString &sql, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        *error = sqliteError(db, sql.left(120));
        sqlite3_finalize(stmt);
        return {};
    }
    return Statement(stmt);
}

struct ConnectionDeleter
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

// Settings of a connection that writes a copy nobody reads before it is complete: a crash
// leaves a temporary file that is thrown away, so there is nothing to journal or sync.
bool prepareForBuild(sqlite3 *db, QString *error)
{
    if (!registerJetFunctions(db, error))
        return false;
    return exec(db, QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                                   "PRAGMA locking_mode=EXCLUSIVE; PRAGMA cache_size=-8192; "
                                   "PRAGMA foreign_keys=OFF"), error);
}

// CREATE INDEX sorts through SQLite's external merge sorter; with a small page cache it cuts
// the keys into runs and sorts them on worker threads, which is several times faster for
// large tables than one in-memory sort. Runs of about 1 MB (the sorter's least) keep the worker
// threads busiest: measured on the million-person file, 1 MB beats 4 MB by some 5 % of the
// whole import, and more threads do not help.
bool prepareForIndexes(sqlite3 *db, QString *error)
{
    return exec(db, QStringLiteral("PRAGMA cache_size=-1024; PRAGMA threads=4"), error);
}

// Build connections are used by one thread each: no locking per call.
Connection openForWriting(const QString &path, QString *error)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection connection(db);
    if (rc != SQLITE_OK) {
        *error = db ? sqliteError(db, path) : QStringLiteral("%1: cannot open").arg(path);
        return {};
    }
    if (!prepareForBuild(db, error))
        return {};
    return connection;
}

// ---- table layout ----------------------------------------------------------------------------

bool isIntegerType(ColumnType t)
{
    return t == ColumnType::Byte || t == ColumnType::Short || t == ColumnType::Long;
}

bool isTextType(ColumnType t)
{
    return t == ColumnType::Text || t == ColumnType::Memo;
}

struct TablePlan
{
    int ordinal = 0;
    const TableDef *def = nullptr;
    qint64 weight = 0;
    qint64 rows = 0;            // rows copied
    bool scanFailed = false;    // the Jet file, not the copy, was at fault
    std::vector<SqlColumn> columns;

    QString createTable() const
    {
        QString sql = QStringLiteral("CREATE TABLE ") + quoted(def->name) + QStringLiteral(" (");
        for (size_t i = 0; i < def->columns.size(); ++i) {
            const ColumnDef &c = def->columns[i];
            if (i)
                sql += QStringLiteral(", ");
            sql += quoted(c.name) + u' ' + WorkingCopyBuilder::declaredType(c.type);
        }
        return sql + u')';
    }

    std::vector<QString> createIndexes() const
    {
        std::vector<QString> out;
        for (size_t i = 0; i < def->columns.size(); ++i) {
            const ColumnDef &c = def->columns[i];
            const QString suffix = QStringLiteral("%1_%2").arg(ordinal).arg(i);
            // Code indexes are whole: max(Name_ID) and count(Name_ID) read them instead of the
            // table, which a partial index does not allow.
            if (WorkingCopyBuilder::isCodeColumn(def->name, c))
                out.push_back(QStringLiteral("CREATE INDEX \"__lineo_ix_%1\" ON %2(%3)")
                                  .arg(suffix, quoted(def->name), quoted(c.name)));
            // Fold indexes are partial, only rows with a value are sorted: many persons have
            // no patronymic or nickname. SQLite derives "jet_fold(c) IS NOT NULL"
            // from any comparison of jet_fold(c), so the prefix form the dialect emits and a
            // hand-written range both find the index.
            if (WorkingCopyBuilder::isFoldColumn(def->name, c))
                out.push_back(QStringLiteral("CREATE INDEX \"__lineo_fx_%1\" ON %2(jet_fold(%3)) "
                                             "WHERE jet_fold(%3) IS NOT NULL")
                                  .arg(suffix, quoted(def->name), quoted(c.name)));
        }
        return out;
    }
};

// ---- rows: decoded on one thread, inserted on another ----------------------------------------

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
constexpr qint64 MinRowsToSlice = 100000;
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

// Copies the rows of one table, in the order the reader returns them, into an existing table:
// all of them, or those numbered from `from` up to (not including) `to` (-1: to the end).
bool copyRows(sqlite3 *db, const jet::JetReader &reader, TablePlan &plan, QString *error,
              qint64 from = 0, qint64 to = -1, qint64 *copied = nullptr, bool *scanFault = nullptr)
{
    const TableDef &def = *plan.def;
    const int columns = int(def.columns.size());
    QString sql = QStringLiteral("INSERT INTO ") + quoted(def.name) + QStringLiteral(" VALUES (");
    for (int i = 0; i < columns; ++i)
        sql += i ? QStringLiteral(",?") : QStringLiteral("?");
    sql += u')';
    Statement insert = prepare(db, sql, error);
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
        const bool ok = reader.scan(def, [&](const std::vector<Value> &row) {
            ++index;
            if (index < from)
                return true;
            if (to >= 0 && index >= to)
                return false;
            for (int i = 0; i < columns; ++i)
                toCell(*batch, types[size_t(i)], i < int(row.size()) ? row[size_t(i)] : Value());
            if (++batch->rows == BatchRows) {
                queue.push(std::move(batch));
                if (queue.cancelled())
                    return false;
                batch = queue.recycle();
            }
            return true;
        }, &scanError);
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
                    failure = sqliteError(db, def.name);
                    break;
                }
            }
            if (failure.isEmpty() && sqlite3_step(insert.get()) != SQLITE_DONE)
                failure = sqliteError(db, def.name);
            sqlite3_reset(insert.get());
            ++rows;
        }
        queue.giveBack(std::move(batch));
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

bool createIndexes(sqlite3 *db, const TablePlan &plan, QString *error)
{
    for (const QString &sql : plan.createIndexes())
        if (!exec(db, sql, error))
            return false;
    return true;
}

// ---- bookkeeping -----------------------------------------------------------------------------

bool writeBookkeeping(sqlite3 *db, const std::vector<TablePlan> &plans,
                      const WorkingCopyBuilder::Meta &meta, QString *error)
{
    if (!exec(db, QStringLiteral(
                      "CREATE TABLE __lineo (key TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID;"
                      "CREATE TABLE __lineo_tables (ord INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                      "date_create REAL, date_update REAL, row_count INTEGER NOT NULL);"
                      "CREATE TABLE __lineo_columns (table_ord INTEGER, ord INTEGER, name TEXT NOT NULL, "
                      "type INTEGER NOT NULL, fold_indexed INTEGER NOT NULL, PRIMARY KEY (table_ord, ord)) "
                      "WITHOUT ROWID"), error))
        return false;
    Statement m = prepare(db, QStringLiteral("INSERT INTO __lineo VALUES (?1, ?2)"), error);
    Statement t = m ? prepare(db, QStringLiteral("INSERT INTO __lineo_tables VALUES (?1, ?2, ?3, ?4, ?5)"), error) : Statement();
    Statement c = t ? prepare(db, QStringLiteral("INSERT INTO __lineo_columns VALUES (?1, ?2, ?3, ?4, ?5)"), error) : Statement();
    if (!c)
        return false;
    auto text = [](sqlite3_stmt *s, int i, const QString &v) {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    };
    auto step = [&](sqlite3_stmt *s) {
        const bool ok = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
        if (!ok)
            *error = sqliteError(db, QStringLiteral("bookkeeping"));
        return ok;
    };
    WorkingCopyBuilder::Meta all = meta;
    all.emplace_back(QStringLiteral("format"), QString::number(WorkingCopyBuilder::FormatVersion));
    all.emplace_back(QStringLiteral("fold"), WorkingCopyBuilder::foldFingerprint());
    for (const auto &[key, value] : all) {
        text(m.get(), 1, key);
        text(m.get(), 2, value);
        if (!step(m.get()))
            return false;
    }
    for (const TablePlan &p : plans) {
        sqlite3_bind_int(t.get(), 1, p.ordinal);
        text(t.get(), 2, p.def->name);
        sqlite3_bind_double(t.get(), 3, p.def->dateCreate);
        sqlite3_bind_double(t.get(), 4, p.def->dateUpdate);
        sqlite3_bind_int64(t.get(), 5, p.rows);
        if (!step(t.get()))
            return false;
        for (size_t i = 0; i < p.columns.size(); ++i) {
            sqlite3_bind_int(c.get(), 1, p.ordinal);
            sqlite3_bind_int(c.get(), 2, int(i));
            text(c.get(), 3, p.columns[i].name);
            sqlite3_bind_int(c.get(), 4, int(p.columns[i].type));
            sqlite3_bind_int(c.get(), 5, p.columns[i].foldIndexed ? 1 : 0);
            if (!step(c.get()))
                return false;
        }
    }
    return true;
}

// Statistics for the query planner, so that a prefix search on a surname is not planned
// through a code index that narrows little. A sampled ANALYZE is enough for that and costs little.
bool analyze(sqlite3 *db, QString *error)
{
    return exec(db, QStringLiteral("PRAGMA analysis_limit=2000; ANALYZE"), error);
}

// ---- side files: big tables imported on other threads ----------------------------------------

struct SideJob
{
    QString path;
    int part = 0;
    QString buildId;
    std::vector<TablePlan *> tables;
    qint64 weight = 0;
    QString error;
    bool ok = false;
};

// An empty database file readable by the user only, like the main file, opened for the build.
Connection createPrivateFile(const QString &path, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("%1: cannot create").arg(path);
        return {};
    }
    ::close(fd);
    return openForWriting(path, error);
}

// A side file stays a file of its own, attached to the main file on every open: it names the
// build it belongs to, so that a set of files from different builds is never taken for a copy.
void runSideJob(const jet::JetReader &reader, SideJob &job)
{
    Connection db = createPrivateFile(job.path, &job.error);
    if (!db)
        return;
    if (!exec(db.get(), QStringLiteral("BEGIN"), &job.error))
        return;
    for (TablePlan *plan : job.tables) {
        if (!exec(db.get(), plan->createTable(), &job.error) || !copyRows(db.get(), reader, *plan, &job.error))
            return;
    }
    if (!prepareForIndexes(db.get(), &job.error))
        return;
    for (TablePlan *plan : job.tables)
        if (!createIndexes(db.get(), *plan, &job.error))
            return;
    if (!exec(db.get(), QStringLiteral("CREATE TABLE __lineo_part (key TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID; "
                                       "INSERT INTO __lineo_part VALUES ('build', '%1'), ('part', '%2')")
                            .arg(job.buildId).arg(job.part), &job.error))
        return;
    job.ok = analyze(db.get(), &job.error) && exec(db.get(), QStringLiteral("COMMIT"), &job.error);
    if (job.ok) {
        Connection closing = std::move(db);
        sqlite3 *raw = closing.release();
        if (sqlite3_close(raw) != SQLITE_OK) {
            job.error = sqliteError(raw, job.path);
            sqlite3_close_v2(raw);
            job.ok = false;
        }
    }
}

// One part of the rows of the heaviest table, inserted on its own thread into its own file:
// inserting is the slow part of the import, and the parts are joined in order afterwards.
struct SliceJob
{
    QString path;
    TablePlan *plan = nullptr;
    qint64 from = 0;
    qint64 to = -1;
    qint64 rows = 0;
    QString error;
    bool ok = false;
    bool scanFault = false;
};

void runSliceJob(const jet::JetReader &reader, SliceJob &job)
{
    Connection db = createPrivateFile(job.path, &job.error);
    if (!db)
        return;
    job.ok = exec(db.get(), QStringLiteral("BEGIN"), &job.error) && exec(db.get(), job.plan->createTable(), &job.error)
        && copyRows(db.get(), reader, *job.plan, &job.error, job.from, job.to, &job.rows, &job.scanFault)
        && exec(db.get(), QStringLiteral("COMMIT"), &job.error);
}

// Appends the rows of a finished slice to the table in the main file. The table has no index
// yet, so SQLite copies the records as they are and numbers them on from the last row.
bool appendSlice(sqlite3 *db, const SliceJob &job, QString *error)
{
    const QString attach = QStringLiteral("ATTACH DATABASE '%1' AS slice")
                               .arg(QString(job.path).replace(u'\'', QStringLiteral("''")));
    if (!exec(db, attach, error))
        return false;
    const bool ok = exec(db, QStringLiteral("INSERT INTO main.%1 SELECT * FROM slice.%1").arg(quoted(job.plan->def->name)), error);
    QString ignored;
    exec(db, QStringLiteral("DETACH DATABASE slice"), ok ? error : &ignored);
    return ok;
}

} // namespace

// ---- public ----------------------------------------------------------------------------------

void WorkingCopyBuilder::configureSqlite()
{
    // SQLite counts every allocation under one global mutex unless told not to; with several
    // import threads that mutex, not the work, sets the pace. The setting is only accepted
    // before SQLite is first used in the process, and refused harmlessly after.
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

QString WorkingCopyBuilder::declaredType(ColumnType type)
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
    case ColumnType::Text: return QStringLiteral("TEXT COLLATE JET");
    case ColumnType::Memo: return QStringLiteral("LONGTEXT COLLATE JET");
    case ColumnType::Binary: return QStringLiteral("VARBINARY");
    case ColumnType::OLE: return QStringLiteral("LONGBINARY");
    case ColumnType::Guid: return QStringLiteral("GUID");
    case ColumnType::Numeric: return QStringLiteral("NUMERIC");
    }
    return QStringLiteral("BLOB");
}

bool WorkingCopyBuilder::isCodeColumn(const QString &table, const ColumnDef &column)
{
    if (!isIntegerType(column.type))
        return false;
    if (column.name.endsWith(QLatin1String("id"), Qt::CaseInsensitive))
        return true;
    static const std::pair<const char *, const char *> links[] = {
        {"Names01", "Dinasty"},    {"Events", "Event_Type"},
        {"Events", "Name_ID_1"},   {"Titles", "Title_ID"},    {"Classifiers", "Class_Type"},
        {"Fotos", "Place"},
    };
    for (const auto &[t, c] : links)
        if (table.compare(QLatin1String(t), Qt::CaseInsensitive) == 0
            && column.name.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool WorkingCopyBuilder::isFoldColumn(const QString &table, const ColumnDef &column)
{
    if (!isTextType(column.type) || table.compare(QLatin1String("Names01"), Qt::CaseInsensitive) != 0)
        return false;
    // The name columns that the person search matches by prefix; the rarer origin and
    // cause-of-death criteria scan the table instead of paying for an index on every import.
    static const char *const names[] = {"Surname", "Name1", "Name2", "NickName"};
    for (const char *n : names)
        if (column.name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString WorkingCopyBuilder::foldFingerprint()
{
    // The prefix indexes hold jet_fold values and every index on a text column is ordered by
    // the JET collation: a change of either rule makes them wrong, so both go into the key.
    static const QString fingerprint = [] {
        const QString sample = QStringLiteral(
            "AZaz09 _-*?#[]!ЁёЕеЙйАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"
            "ІіЇїЄєЎўҐґ ÀÉÎÕÜàéîõüßẞİıŠšŽžĄąŁłÆæØøÅå ΑΩαωΣσς ǅǈǋ ﬁﬀ Ωℵ 𐐀𐐨");
        const QString words[] = {
            QString(), QStringLiteral(" "), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("9"),
            QStringLiteral("Z"), QStringLiteral("a"), QStringLiteral("co-op"), QStringLiteral("coop"),
            QStringLiteral("O'Neil"), QStringLiteral("oneil"), QStringLiteral("а"), QStringLiteral("Анна"),
            QStringLiteral("анна"), QStringLiteral("Анна-Мария"), QStringLiteral("Аннамария"), QStringLiteral("Аннабель"),
            QStringLiteral("Евдокия"), QStringLiteral("елка"), QStringLiteral("ёлка"), QStringLiteral("Ёлка"),
            QStringLiteral("ель"), QStringLiteral("Ефим"), QStringLiteral("Йорк"), QStringLiteral("Иван"),
            QStringLiteral("Ъ"), QStringLiteral("Ь"), QStringLiteral("Ы"), QStringLiteral("Ярослав"),
            QStringLiteral("Ѐ"), QStringLiteral("Ђ"), QStringLiteral("Ґ"), QStringLiteral("Ї"), QStringLiteral("É"),
            QStringLiteral("e"), QStringLiteral("ß"), QStringLiteral("ss"), QStringLiteral("Ω"), QStringLiteral("𐐀"),
        };
        QByteArray key = jetFold(sample).toUtf8();
        key += jetFoldUtf8(sample.toUtf8());
        for (const QString &a : words) {
            key += jetFold(a).toUtf8() + '\0';
            for (const QString &b : words) {
                const int c = jetCompare(a, b);
                key += c < 0 ? '<' : c > 0 ? '>' : '=';
            }
        }
        return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    }();
    return fingerprint;
}

QString WorkingCopyBuilder::partPath(const QString &path, int part)
{
    return path + u'.' + QString::number(part);
}

bool WorkingCopyBuilder::build(const jet::JetReader &reader, const QString &path, sqlite3 *memoryDb,
                               const Meta &meta, SqlCatalog *catalog, QString *error, bool *sourceFault)
{
    bool dummyFault = false;
    if (!sourceFault)
        sourceFault = &dummyFault;
    *sourceFault = false;
    std::vector<TablePlan> plans;
    const QStringList names = reader.tableNames();
    for (int i = 0; i < names.size(); ++i) {
        const TableDef *def = reader.table(names[i]);
        if (!def) {
            *error = QStringLiteral("table %1 is listed but has no definition").arg(names[i]);
            return false;
        }
        TablePlan plan;
        plan.ordinal = i;
        plan.def = def;
        plan.weight = qint64(def->rowCount) * qint64(def->columns.size() + 4);
        for (const ColumnDef &c : def->columns)
            plan.columns.push_back({c.name, c.type, isFoldColumn(def->name, c)});
        plans.push_back(std::move(plan));
    }

    Connection owned;
    sqlite3 *db = memoryDb;
    if (!path.isEmpty()) {
        owned = openForWriting(path, error);
        if (!owned)
            return false;
        db = owned.get();
    } else if (!prepareForBuild(db, error)) {
        return false;
    }

    // The heaviest table is imported here, the others on side threads into side files that
    // stay files of their own (parts of the copy, attached on open): nothing is copied twice.
    std::vector<TablePlan *> order;
    for (TablePlan &p : plans)
        order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const TablePlan *a, const TablePlan *b) { return a->weight > b->weight; });
    std::vector<TablePlan *> local;
    std::vector<SideJob> sides;
    const QString buildId = QString::number(QRandomGenerator::global()->generate64(), 16);
    if (!path.isEmpty() && order.size() > 1) {
        const int threads = std::clamp(int(std::thread::hardware_concurrency()) / 2 - 1, 1, MaxParts);
        sides.resize(size_t(std::min<qsizetype>(threads, qsizetype(order.size()) - 1)));
        for (size_t i = 0; i < sides.size(); ++i) {
            sides[i].part = int(i) + 1;
            sides[i].path = partPath(path, sides[i].part);
            sides[i].buildId = buildId;
        }
        local.push_back(order.front());
        for (size_t i = 1; i < order.size(); ++i) {
            auto lightest = std::min_element(sides.begin(), sides.end(), [](const SideJob &a, const SideJob &b) { return a.weight < b.weight; });
            lightest->tables.push_back(order[i]);
            lightest->weight += order[i]->weight;
        }
    } else {
        local = order;
    }

    // A heavy table's rows are inserted in slices on several threads.
    std::vector<SliceJob> slices;
    if (!sides.empty() && local.size() == 1 && local.front()->def->rowCount >= MinRowsToSlice) {
        const int count = std::clamp(int(std::thread::hardware_concurrency()) / 3, 2, 4);
        const qint64 total = local.front()->def->rowCount;
        for (int i = 0; i < count; ++i) {
            SliceJob job;
            job.path = path + QStringLiteral(".slice%1").arg(i);
            job.plan = local.front();
            job.from = total * i / count;
            job.to = i + 1 == count ? -1 : total * (i + 1) / count; // the catalog's count may be stale
            slices.push_back(std::move(job));
        }
    }

    // Slices report when they are done, so that the main connection takes each in as soon as
    // it and those before it are ready.
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    std::vector<bool> done(slices.size(), false);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < slices.size(); ++i)
        workers.emplace_back([&, i] {
            runSliceJob(reader, slices[i]);
            std::lock_guard lock(doneMutex);
            done[i] = true;
            doneChanged.notify_all();
        });
    for (size_t i = 0; i < sides.size(); ++i)
        workers.emplace_back([&, i] { runSideJob(reader, sides[i]); });
    bool ok = true;

    if (!slices.empty()) {
        TablePlan &plan = *local.front();
        ok = exec(db, plan.createTable(), error);
        plan.rows = 0;
        for (size_t next = 0; ok && next < slices.size(); ++next) {
            {
                std::unique_lock lock(doneMutex);
                doneChanged.wait(lock, [&] { return bool(done[next]); });
            }
            SliceJob &job = slices[next];
            plan.scanFailed = plan.scanFailed || job.scanFault;
            if (!job.ok) {
                *error = job.error;
                ok = false;
            }
            ok = ok && appendSlice(db, job, error);
            plan.rows += job.rows;
            QFile::remove(job.path);
        }
        ok = ok && exec(db, QStringLiteral("BEGIN"), error);
    } else {
        ok = exec(db, QStringLiteral("BEGIN"), error);
        for (TablePlan *plan : local)
            ok = ok && exec(db, plan->createTable(), error) && copyRows(db, reader, *plan, error);
    }
    ok = ok && prepareForIndexes(db, error);
    for (TablePlan *plan : local)
        ok = ok && createIndexes(db, *plan, error);
    // The side threads have long finished on a big file; their row counts go into the catalog.
    for (std::thread &w : workers)
        w.join();
    for (const SideJob &job : sides)
        if (ok && !job.ok) {
            *error = job.error;
            ok = false;
        }
    WorkingCopyBuilder::Meta all = meta;
    all.emplace_back(QStringLiteral("build"), buildId);
    all.emplace_back(QStringLiteral("parts"), QString::number(sides.size()));
    ok = ok && writeBookkeeping(db, plans, all, error) && analyze(db, error) && exec(db, QStringLiteral("COMMIT"), error);
    for (const SliceJob &job : slices)
        QFile::remove(job.path);
    if (!ok) {
        for (const SideJob &job : sides)
            QFile::remove(job.path);
        for (const TablePlan &p : plans)
            *sourceFault = *sourceFault || p.scanFailed;
        return false;
    }

    catalog->tables.clear();
    for (const TablePlan &p : plans)
        catalog->tables.push_back({p.def->name, p.columns, p.def->dateCreate, p.def->dateUpdate, p.rows});
    if (owned) {
        sqlite3 *raw = owned.release();
        if (sqlite3_close(raw) != SQLITE_OK) {
            *error = sqliteError(raw, path);
            sqlite3_close_v2(raw);
            for (const SideJob &job : sides)
                QFile::remove(job.path);
            return false;
        }
    }
    return true;
}

bool WorkingCopyBuilder::readMeta(sqlite3 *db, const QString &key, QString *value)
{
    QString error;
    Statement s = prepare(db, QStringLiteral("SELECT value FROM main.__lineo WHERE key = ?1"), &error);
    if (!s)
        return false;
    const QByteArray k = key.toUtf8();
    sqlite3_bind_text(s.get(), 1, k.constData(), int(k.size()), SQLITE_STATIC);
    if (sqlite3_step(s.get()) != SQLITE_ROW)
        return false;
    *value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 0)),
                               sqlite3_column_bytes(s.get(), 0));
    return true;
}

WorkingCopyBuilder::Meta WorkingCopyBuilder::readAllMeta(sqlite3 *db, QString *error)
{
    Meta out;
    Statement s = prepare(db, QStringLiteral("SELECT key, value FROM main.__lineo ORDER BY key"), error);
    if (!s)
        return out;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
        out.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 0))),
                         QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 1))));
    if (rc != SQLITE_DONE)
        *error = sqliteError(db, QStringLiteral("__lineo"));
    return out;
}

bool WorkingCopyBuilder::readCatalog(sqlite3 *db, SqlCatalog *catalog, QString *error)
{
    auto text = [](sqlite3_stmt *s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    };
    // What the files really hold, to check the bookkeeping against: the main file and every
    // attached part. A name held twice would resolve to whichever file comes first.
    QHash<QString, int> objects; // name -> 1 table, 2 index
    {
        std::vector<QString> schemas;
        Statement list = prepare(db, QStringLiteral("PRAGMA database_list"), error);
        if (!list)
            return false;
        while (sqlite3_step(list.get()) == SQLITE_ROW)
            schemas.push_back(text(list.get(), 1));
        for (const QString &schema : schemas) {
            if (schema == QLatin1String("temp"))
                continue;
            Statement s = prepare(db, QStringLiteral("SELECT type, name FROM %1.sqlite_schema "
                                                     "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'").arg(quoted(schema)), error);
            if (!s)
                return false;
            int rc;
            while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
                const QString name = text(s.get(), 1);
                if (name == QLatin1String("__lineo_part"))
                    continue; // each part's own; read by schema name
                if (objects.contains(name)) {
                    *error = QStringLiteral("catalog: %1 is held twice").arg(name);
                    return false;
                }
                objects.insert(name, text(s.get(), 0) == QLatin1String("index") ? 2 : 1);
            }
            if (rc != SQLITE_DONE) {
                *error = sqliteError(db, QStringLiteral("schema"));
                return false;
            }
        }
    }
    std::vector<SqlTable> tables;
    {
        Statement s = prepare(db, QStringLiteral("SELECT ord, name, date_create, date_update, row_count "
                                                 "FROM main.__lineo_tables ORDER BY ord"), error);
        if (!s)
            return false;
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            if (sqlite3_column_int(s.get(), 0) != int(tables.size())) {
                *error = QStringLiteral("catalog: table numbers have gaps");
                return false;
            }
            SqlTable t;
            t.name = text(s.get(), 1);
            t.dateCreate = sqlite3_column_double(s.get(), 2);
            t.dateUpdate = sqlite3_column_double(s.get(), 3);
            t.rowCount = sqlite3_column_int64(s.get(), 4);
            if (objects.value(t.name) != 1) {
                *error = QStringLiteral("catalog: table %1 is missing").arg(t.name);
                return false;
            }
            tables.push_back(std::move(t));
        }
        if (rc != SQLITE_DONE) {
            *error = sqliteError(db, QStringLiteral("__lineo_tables"));
            return false;
        }
    }
    {
        Statement s = prepare(db, QStringLiteral("SELECT table_ord, ord, name, type, fold_indexed "
                                                 "FROM main.__lineo_columns ORDER BY table_ord, ord"), error);
        if (!s)
            return false;
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            const int t = sqlite3_column_int(s.get(), 0);
            if (t < 0 || t >= int(tables.size()) || sqlite3_column_int(s.get(), 1) != int(tables[size_t(t)].columns.size())) {
                *error = QStringLiteral("catalog: columns out of order");
                return false;
            }
            SqlColumn c;
            c.name = text(s.get(), 2);
            c.type = ColumnType(sqlite3_column_int(s.get(), 3));
            c.foldIndexed = sqlite3_column_int(s.get(), 4) != 0;
            tables[size_t(t)].columns.push_back(std::move(c));
        }
        if (rc != SQLITE_DONE) {
            *error = sqliteError(db, QStringLiteral("__lineo_columns"));
            return false;
        }
    }
    // Every table's columns as SQLite declares them, and every index the layout promises.
    for (size_t t = 0; t < tables.size(); ++t) {
        const SqlTable &table = tables[t];
        Statement s = prepare(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table.name)), error);
        if (!s)
            return false;
        size_t n = 0;
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            if (n >= table.columns.size() || text(s.get(), 1) != table.columns[n].name) {
                *error = QStringLiteral("catalog: columns of %1 differ").arg(table.name);
                return false;
            }
            ++n;
        }
        if (n != table.columns.size()) {
            *error = QStringLiteral("catalog: columns of %1 differ").arg(table.name);
            return false;
        }
        // Rows are numbered 1..n in stored order: the last row number is the row count. This
        // walks the table's b-tree from its root down to its last leaf, a few pages. NOT INDEXED:
        // otherwise SQLite reads the rowids from end to end of the smallest index instead.
        Statement last = prepare(db, QStringLiteral("SELECT max(rowid) FROM %1 NOT INDEXED").arg(quoted(table.name)), error);
        if (!last)
            return false;
        if (sqlite3_step(last.get()) != SQLITE_ROW) {
            *error = sqliteError(db, table.name);
            return false;
        }
        if (sqlite3_column_int64(last.get(), 0) != table.rowCount) {
            *error = QStringLiteral("catalog: row count of %1 differs").arg(table.name);
            return false;
        }
        for (size_t i = 0; i < table.columns.size(); ++i) {
            ColumnDef def;
            def.name = table.columns[i].name;
            def.type = table.columns[i].type;
            const QString suffix = QStringLiteral("%1_%2").arg(t).arg(i);
            if ((isCodeColumn(table.name, def) && objects.value(QStringLiteral("__lineo_ix_") + suffix) != 2)
                || (table.columns[i].foldIndexed && objects.value(QStringLiteral("__lineo_fx_") + suffix) != 2)) {
                *error = QStringLiteral("catalog: an index of %1 is missing").arg(table.name);
                return false;
            }
        }
    }
    catalog->tables = std::move(tables);
    return true;
}

} // namespace lineo
