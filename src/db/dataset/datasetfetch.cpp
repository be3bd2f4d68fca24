/*
 * Runs a dataset's table query or Jet statement and turns the result into rows addressed by
 * position. open() pins the working copy, then takes one of two paths: a table is reduced to a
 * list of rowids whose rows are read later in blocks, while a statement is stepped into the row
 * store and shown through a permutation of stored rows. When a statement is not read to its end, a
 * zero timer steps it further and every slice is stored, typed and then published, in that order.
 * Sort keys, detail field and master value must be settled before the visible rows are selected.
 * Reads by position go through rawAt(), which hides the difference between the two paths.
 */
#include "datasetfetch.h"

#include "dataset.h"
#include "datasetvalues.h"

#include "db/sql/jetsql.h"
#include "db/sql/sqlcatalog.h"
#include "db/sql/sqlfunctions.h"
#include "db/sql/sqliteutil.h"
#include "db/workingcopy/workingcopy.h"

#include <QElapsedTimer>
#include <QTimerEvent>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>

using namespace Qt::StringLiterals;

namespace lineo {

using namespace storage;

namespace {

// Statements stop after this long, as the query time-out of the connection.
constexpr qint64 QueryTimeoutMs = 60000;

// Engine time per slice of an incremental fetch: short enough that the event loop is served
// every few frames, long enough that a million rows need no more than a few hundred slices.
constexpr qint64 FetchSliceMs = 12;

QString timeoutMessage()
{
    return u"Превышено время ожидания запроса (%1 с)"_s.arg(QueryTimeoutMs / 1000);
}

// Takes primary or extended result codes: the low byte of an extended SQLite code is its primary
// code, so every variety of SQLITE_CORRUPT is caught by one comparison. Other errors, such as a
// time-out or a syntax error, leave the cache alone.
void noteDamage(int rc, WorkingCopy *copy)
{
    const int primary = rc & 0xFF;
    if (copy && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB))
        copy->discardCache();
}

} // namespace

namespace datasetsql {

QString engineError(sqlite3 *db, WorkingCopy *copy)
{
    noteDamage(sqlite3_errcode(db), copy);
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The value is first brought to its storage form, so the switch needs only integer, real and
// bytes; whatever else remains is bound as UTF-8 text. Indexes count from 1, as in SQLite.
void bindValue(sqlite3_stmt *s, int index, const QVariant &value)
{
    const QVariant v = toStorage(value);
    if (v.isNull()) {
        sqlite3_bind_null(s, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
        sqlite3_bind_int64(s, index, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(s, index, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy. The byte array is a local that is gone
        // before the statement is stepped, so a static binding would read freed memory; the same
        // holds for the text below.
        sqlite3_bind_blob64(s, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text64(s, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
}

} // namespace datasetsql

using namespace datasetsql;

namespace {

// A statement SQLite could not prepare. Its parser has a fixed stack, which a translated statement
// with deeply nested expressions can exceed below the translator's own limit.
QString prepareError(sqlite3 *db, WorkingCopy *copy)
{
    // The message text is compared because this failure has no result code of its own that would
    // tell it from other SQL errors.
    if (std::strcmp(sqlite3_errmsg(db), "parser stack overflow") == 0)
        return u"Запрос слишком сложен: слишком глубокая вложенность выражений."_s;
    return engineError(db, copy);
}

// Position of the first top-level FROM keyword of a SQLite statement, or -1.
qsizetype topLevelFrom(const QByteArray &sql)
{
    // Parentheses are counted so that the FROM of a subquery in the column list is passed over,
    // and quoted names and strings are skipped whole. For "SELECT a FROM t" the result is 9. A
    // doubled quote inside a string closes it and at once opens it again, which leaves the scan in
    // the right state.
    int depth = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            ++i;
            while (i < sql.size() && sql[i] != close)
                ++i;
            continue;
        }
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && (c == 'F' || c == 'f') && i + 4 <= sql.size()
                   && sql.mid(i, 4).toUpper() == "FROM") {
            // Both neighbours are checked so that a longer identifier does not match: date_from
            // fails on the character before, from_id on the character after.
            const bool before = i == 0 || !(std::isalnum(uchar(sql[i - 1])) || sql[i - 1] == '_');
            const bool after = i + 4 == sql.size() || !(std::isalnum(uchar(sql[i + 4])) || sql[i + 4] == '_');
            if (before && after)
                return i;
        }
    }
    return -1;
}

// State shared with progressCheck during one run of sqlite3_step. `expired` lets the caller tell a
// time-out from other failures, since SQLite itself reports only that the statement was
// interrupted.
struct Deadline
{
    QElapsedTimer timer;
    qint64 spentBefore = 0;     // earlier slices of the same statement
    bool expired = false;
};

int progressCheck(void *data)
{
    auto *d = static_cast<Deadline *>(data);
    if (d->spentBefore + d->timer.elapsed() > QueryTimeoutMs) {
        d->expired = true;
        // A result other than zero makes SQLite abandon the running sqlite3_step with an interrupt
        // error. The check is made between virtual machine instructions, so it also works while a
        // long sort or scan has not yet produced a row.
        return 1;
    }
    return 0;
}

// Steps a statement to the end, calling onRow for each row, with the query time-out.
template<typename F>
void runStatement(sqlite3 *db, WorkingCopy *copy, sqlite3_stmt *s, F onRow)
{
    Deadline deadline;
    deadline.timer.start();
    sqlite3_progress_handler(db, 20000, progressCheck, &deadline);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        onRow(s);
    // The handler holds a pointer to the local deadline, so it is removed before either throw
    // below and before the return; left in place, the next statement on this connection would call
    // it with a dead pointer.
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    if (rc != SQLITE_DONE) {
        if (deadline.expired)
            throw SqlError(timeoutMessage());
        throw SqlError(engineError(db, copy));
    }
}

} // namespace

// --- Open, fetch and close ----------------------------------------------------------------

void Dataset::dropStatementCache()
{
    // m_fetchStmt only borrows the cached statement. It is cleared before the statement is
    // finalized, so that a later stopFetch() does not reset a freed handle.
    if (m_cache.statement && m_fetchStmt == m_cache.statement.get())
        m_fetchStmt = nullptr;
    m_cache.statement.reset();
    m_cache.copy.reset();
    m_cache.jetSql.clear();
    m_cache.probed.clear();
    m_cache.fields.clear();
    m_cache.declared.clear();
}

void Dataset::dropStaleStatement()
{
    if (m_cache.copy && (!m_database || m_database->workingCopy() != m_cache.copy))
        dropStatementCache();
}

// An open dataset is first emptied without signals, and the views hear of the change once, from
// applyOpenState(). A failure at any stage takes the catch branch, which drops what was half
// built, tells the views that there are no rows, and passes the error on.
void Dataset::open()
{
    if (m_open) {
        releaseRows();
        m_open = false;
        m_copy.reset();
    }
    try {
        if (m_mode == Mode::None)
            throw SqlError(u"Не задана таблица или запрос набора данных"_s);
        requireDatabase();
        m_copy = m_database->workingCopy();
        if (m_mode == Mode::Table)
            openTableRows();
        else
            openStatementRows();
        m_open = true;
    } catch (...) {
        releaseRows();
        m_copy.reset();
        m_current = -1;
        m_bof = m_eof = true;
        notifyReset();
        notifyRowChanged();
        throw;
    }
    // The first rows are announced before the timer starts, so views are reset to the initial
    // result before any slice is appended to it. A timer of 0 ms fires whenever the event loop has
    // nothing else waiting.
    applyOpenState();
    if (isFetching())
        m_fetchTimer = startTimer(0);
    else if (m_mode == Mode::Statement && m_incrementalRows > 0)
        emit fetchFinished();
}

// A new segment begins whenever the row count is a multiple of SegmentRows, which includes the
// very first row. Row 32768 therefore becomes row 0 of segment 1, matching the division and
// remainder in storedCell().
void Dataset::appendStored(sqlite3_stmt *statement)
{
    if (m_storedRows % SegmentRows == 0)
        m_segments.emplace_back();
    m_segments.back().appendRow(statement, m_columnCount);
    ++m_storedRows;
}

void Dataset::clearStored()
{
    m_segments.clear();
    m_segments.shrink_to_fit();
    m_storedRows = 0;
}

void Dataset::setIncrementalFetch(int firstRows)
{
    // Negative counts become 0, which means no incremental fetch. The value is read by
    // openStatementRows(), so a change takes effect at the next open and leaves a running fetch as
    // it is.
    m_incrementalRows = std::max(0, firstRows);
}

// May be called when nothing is being fetched; both parts then do nothing. Afterwards isFetching()
// is false, which selectStatementRows() relies on to stop holding back sorted rows.
void Dataset::stopFetch()
{
    if (m_fetchTimer) {
        killTimer(m_fetchTimer);
        m_fetchTimer = 0;
    }
    // The statement stays cached; a reset ends its read of the copy.
    if (m_fetchStmt)
        sqlite3_reset(m_fetchStmt);
    m_fetchStmt = nullptr;
}

// The statement keeps its place between calls, so each call goes on where the last one stopped.
// Rows stored before an error remain in the store, and the callers decide what becomes of them.
bool Dataset::stepStatement(qint64 budgetMs, size_t maxRows)
{
    sqlite3 *db = m_copy->handle();
    sqlite3_stmt *s = m_fetchStmt;
    Deadline deadline;
    deadline.spentBefore = m_fetchSpentMs;
    deadline.timer.start();
    sqlite3_progress_handler(db, 20000, progressCheck, &deadline);
    size_t rows = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        appendStored(s);
        // Stopping at the limit returns false even when that row was the last one, because the end
        // is known only from SQLITE_DONE. A result of exactly 100 rows read with a limit of 100
        // thus stays in the fetching state until a further step finds no row.
        if (++rows >= maxRows)
            break;
        // The clock is read every few rows: a row costs about a microsecond.
        if (budgetMs >= 0 && rows % 64 == 0 && deadline.timer.elapsed() >= budgetMs)
            break;
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    // Only time spent inside this function is added, so the limit of 60 seconds measures the
    // engine's work and not the pauses of the event loop between slices. The sum is taken before
    // the throws, so it is right after a failure too.
    m_fetchSpentMs += deadline.timer.elapsed();
    if (rc == SQLITE_ROW)
        return false;
    if (rc != SQLITE_DONE) {
        if (deadline.expired)
            throw SqlError(timeoutMessage());
        throw SqlError(engineError(db, m_copy.get()));
    }
    return true;
}

// An engine error is handled as the end of the result: no exception leaves the event handler, the
// rows read in this slice are still shown, and the message goes out through fetchFailed.
void Dataset::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_fetchTimer || !isFetching()) {
        QObject::timerEvent(event);
        return;
    }
    const size_t before = m_storedRows;
    bool done = false;
    QString error;
    try {
        done = stepStatement(FetchSliceMs, size_t(-1));
    } catch (const SqlError &e) {
        error = e.message();
        done = true;
    }
    // Kinds are settled before the rows are published, so that a view reading a cell in answer to
    // rowsFetched already finds the field's kind updated.
    inferKinds(before);
    publishRows(before);
    if (done) {
        m_fetchError = error;
        completeFetch();
    }
}

// Does in one call what the remaining timer slices would have done, with one difference: the error
// is also thrown. The throw comes last, so the rows are published and the fetch is closed before
// the caller sees it.
void Dataset::finishFetch()
{
    if (!isFetching())
        return;
    const size_t before = m_storedRows;
    QString error;
    try {
        stepStatement(-1, size_t(-1));
    } catch (const SqlError &e) {
        error = e.message();
    }
    inferKinds(before);
    publishRows(before);
    m_fetchError = error;
    completeFetch();
    if (!error.isEmpty())
        throw SqlError(error);
}

// Expects rows from fromRow on to be in the store already. Appending keeps the positions of rows
// already shown, so with 500 visible rows and 100 accepted ones the signal is rowsFetched(500,
// 100). For a detail, only rows that match the master key count, and a slice without a match sends
// nothing.
void Dataset::publishRows(size_t fromRow)
{
    if (!m_sort.empty())
        return;                 // held back until the whole result is sorted
    const size_t visibleBefore = m_order.size();
    const size_t n = m_storedRows;
    if (m_master || m_masterValue) {
        if (m_masterKeyValid)
            for (size_t r = fromRow; r < n; ++r)
                if (equalStorage(storedCell(r, m_detailField), m_masterKey))
                    m_order.push_back(quint32(r));
    } else {
        for (size_t r = fromRow; r < n; ++r)
            m_order.push_back(quint32(r));
    }
    const int added = int(m_order.size() - visibleBefore);
    if (added == 0)
        return;
    if (m_disableCount > 0)
        m_pendingReset = true;
    else
        emit rowsFetched(int(visibleBefore), added);
    if (m_current < 0) {
        // The first rows of a result that had none so far: they become current, as after open.
        m_current = 0;
        m_bof = true;
        m_eof = false;
        notifyRowChanged();
    }
}

void Dataset::completeFetch()
{
    // The fetch must end first: while isFetching() is true and a sort is set,
    // selectStatementRows() would leave the visible rows empty, and the sorted result would never
    // appear.
    stopFetch();
    if (!m_sort.empty()) {
        selectStatementRows();
        applyOpenState();
    }
    if (!m_fetchError.isEmpty())
        emit fetchFailed(m_fetchError);
    emit fetchFinished();
}

// Expressions have no declared type: the first value that is not null decides, except that
// integers and reals mixed in one column (IIf(..., 1, x / 4)) make it a real column.
void Dataset::inferKinds(size_t fromRow)
{
    // m_kindState carries the decision from slice to slice, so only new rows are looked at. A
    // column reading null, 1, 2.5 stays undecided, becomes Integer, then Real and final. A column
    // with only nulls keeps the kind it had, and text met after an integer does not change the
    // kind.
    const size_t n = m_storedRows;
    for (int c = 0; c < m_columnCount && c < int(m_kindState.size()); ++c) {
        uint8_t &state = m_kindState[size_t(c)];
        FieldKind &kind = m_fields[size_t(c)].kind;
        for (size_t r = fromRow; r < n && state < 2; ++r) {
            const QVariant v = storedCell(r, c);
            if (v.isNull())
                continue;
            if (state == 1) {
                if (v.typeId() == QMetaType::Double) {
                    kind = FieldKind::Real;
                    state = 2;
                }
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::LongLong: kind = FieldKind::Integer; state = 1; break;
            case QMetaType::Double: kind = FieldKind::Real; state = 2; break;
            case QMetaType::QByteArray: kind = FieldKind::Bytes; state = 2; break;
            default: kind = FieldKind::Text; state = 2; break;
            }
        }
    }
}

void Dataset::close()
{
    if (!m_open)
        return;
    // Rows and statements are released while m_copy still holds the connection they were prepared
    // on; this may be the last reference to the copy.
    releaseRows();
    m_open = false;
    m_copy.reset();
    dropStaleStatement();
    m_current = -1;
    m_bof = m_eof = true;
    notifyReset();
    notifyRowChanged();
}

// Drops everything that belongs to one run of the query. The fields and the cached statement are
// left, since openStatementRows() reuses both when the same text is opened again.
void Dataset::releaseRows()
{
    stopFetch();
    m_kindState.clear();
    m_fetchRange.reset();
    m_fetchSet.reset();
    m_locate.reset();
    m_locateField = -1;
    m_selectStmt.reset();
    m_selectSql.clear();
    m_rowids.clear();
    m_rowids.shrink_to_fit();
    m_rowPosition.clear();
    m_rowPosition.shrink_to_fit();
    m_identityRows = false;
    m_identityCount = 0;
    clearStored();
    m_order.clear();
    m_order.shrink_to_fit();
    invalidateBlocks();
    m_masterKeyValid = false;
    m_masterKey = QVariant();
}

// --- Table rows ------------------------------------------------------------------------------

void Dataset::openTableRows()
{
    const SqlTable *t = m_copy->catalog().table(m_table);
    if (!t)
        throw SqlError(u"Таблица не найдена: %1"_s.arg(m_table));
    m_table = t->name;
    m_tableSql = sqlite::quotedUtf8(t->name);

    m_fields.clear();
    QByteArray columns;
    for (const SqlColumn &c : t->columns) {
        m_fields.push_back(Field{c.name, kindOfJetType(c.type), false});
        if (!columns.isEmpty())
            columns += ", ";
        columns += sqlite::quotedUtf8(c.name);
    }
    m_columnCount = int(m_fields.size());
    resolveLookups();

    m_filterSql.clear();
    if (!m_filter.trimmed().isEmpty()) {
        // The dialect translates the filter inside a statement over the table; its rows
        // are then named by rowid, so that sorting and fetching stay on the table itself.
        const TranslatedSql ts = JetSql::translate(u"SELECT * FROM ["_s + t->name + u"] WHERE "_s + m_filter,
                                                   m_copy->catalog());
        if (!ts.occurrences.empty())
            throw SqlError(u"Фильтр таблицы не может содержать параметры: %1"_s.arg(m_filter));
        // The translated column list is cut off and replaced by rowid; the rest, from the
        // top-level FROM on, is kept as it is. The fixed column list used for fetching is
        // therefore independent of the filter.
        const qsizetype from = topLevelFrom(ts.sql);
        if (from < 0)
            throw SqlError(u"Не удалось применить фильтр: %1"_s.arg(m_filter));
        m_filterSql = "rowid IN (SELECT rowid " + ts.sql.mid(from) + ")";
    }

    sqlite3 *db = m_copy->handle();
    // A select list may not end in a comma, so NULL stands in when the table has no columns and
    // the statement remains valid.
    const QByteArray list = columns.isEmpty() ? QByteArray("NULL") : columns;
    QByteArray placeholders;
    for (int i = 1; i <= BlockRows; ++i)
        placeholders += (i > 1 ? ",?" : "?") + QByteArray::number(i);
    const QByteArray range = "SELECT rowid, " + list + " FROM " + m_tableSql
                             + " WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid";
    // There is no ORDER BY here: tableBlock() puts each row in its place by the rowid in column 0,
    // whatever order SQLite returns.
    const QByteArray set = "SELECT rowid, " + list + " FROM " + m_tableSql + " WHERE rowid IN (" + placeholders + ")";
    for (const auto &[sql, target] : {std::pair{&range, &m_fetchRange}, std::pair{&set, &m_fetchSet}}) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, sql->constData(), int(sql->size()), &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            throw SqlError(engineError(db, m_copy.get()));
        }
        target->reset(s);
    }

    // selectTableRows() uses the detail field for its condition and the sort keys for its ORDER
    // BY, so both are resolved before it runs.
    resolveDetailField();
    m_sort = parseSort(m_sortText);
    selectTableRows();
}

// The closing rowid breaks ties, which keeps rows with equal keys in stored order and makes the
// order fully determined. A descending key Name gives the quoted name, then " DESC, rowid";
// without keys only "rowid" is left.
QByteArray Dataset::tableOrderBy() const
{
    QByteArray order;
    for (const SortKey &k : m_sort) {
        order += sqlite::quotedUtf8(m_fields[size_t(k.field)].name);
        order += k.descending ? " DESC, " : ", ";
    }
    return order + "rowid";
}

// Runs at open and can be repeated for a new master value or sort, so it first discards what
// depends on the old row positions, including cached blocks and the locate statement. It ends
// either in identity mode, where no list is stored, or with m_rowids filled.
void Dataset::selectTableRows()
{
    m_rowids.clear();
    m_rowPosition.clear();
    m_identityRows = false;
    m_identityCount = 0;
    m_locate.reset();
    m_locateField = -1;
    invalidateBlocks();

    QList<QByteArray> conditions;
    if (!m_filterSql.isEmpty())
        conditions << m_filterSql;
    QVariant key;
    if (m_master || m_masterValue) {
        m_masterKeyValid = masterValue(&key);
        m_masterKey = key;
        // An equality with null is not true for any row in SQL, so the query is spared and the
        // result is the empty identity range, with a count of 0.
        if (!m_masterKeyValid || key.isNull()) {
            m_identityRows = true;      // no rows
            return;
        }
        conditions << sqlite::quotedUtf8(m_fields[size_t(m_detailField)].name) + " = :lineo_master";
    }

    sqlite3 *db = m_copy->handle();
    if (conditions.isEmpty() && m_sort.empty()) {
        // Whole table in stored order: rowids are 1..n as the working copy was built.
        sqlite3_stmt *raw = nullptr;
        const QByteArray q = "SELECT count(*), min(rowid), max(rowid) FROM " + m_tableSql;
        if (sqlite3_prepare_v2(db, q.constData(), int(q.size()), &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            throw SqlError(engineError(db, m_copy.get()));
        }
        Stmt s(raw);
        if (sqlite3_step(raw) != SQLITE_ROW)
            throw SqlError(engineError(db, m_copy.get()));
        const qint64 count = sqlite3_column_int64(raw, 0);
        const qint64 lo = sqlite3_column_int64(raw, 1);
        const qint64 hi = sqlite3_column_int64(raw, 2);
        // Rowids are unique, so a smallest of 1 and a largest equal to the count leave no room for
        // gaps. Rowids 1, 2, 4 give a count of 3 and a largest of 4, and take the list below
        // instead. An empty table has null bounds, hence the separate test for 0.
        if (count == 0 || (lo == 1 && hi == count)) {
            m_identityRows = true;
            m_identityCount = count;
            return;
        }
    }

    QByteArray q = "SELECT rowid FROM " + m_tableSql;
    if (!conditions.isEmpty())
        q += " WHERE " + conditions.join(" AND ");
    q += " ORDER BY " + tableOrderBy();
    // A detail runs the same query at every move of its master: it is prepared once per open.
    if (!m_selectStmt || m_selectSql != q) {
        m_selectStmt.reset();
        m_selectSql.clear();
        sqlite3_stmt *prepared = nullptr;
        if (sqlite3_prepare_v2(db, q.constData(), int(q.size()), &prepared, nullptr) != SQLITE_OK) {
            sqlite3_finalize(prepared);
            throw SqlError(engineError(db, m_copy.get()));
        }
        m_selectStmt.reset(prepared);
        m_selectSql = q;
    }
    sqlite3_stmt *raw = m_selectStmt.get();
    // The statement must be reset before it is bound again, as SQLite refuses to bind one that is
    // still running. The index below is 0 when the query has no master condition, and then nothing
    // is bound.
    sqlite3_reset(raw);
    sqlite3_clear_bindings(raw);
    if (const int i = sqlite3_bind_parameter_index(raw, ":lineo_master"))
        bindValue(raw, i, key);
    runStatement(db, m_copy.get(), raw, [this](sqlite3_stmt *st) { m_rowids.push_back(sqlite3_column_int64(st, 0)); });
    sqlite3_reset(raw);
    m_rowids.shrink_to_fit();
}

// --- Statement rows --------------------------------------------------------------------------

sqlite3_stmt *Dataset::cachedStatement(const std::vector<QVariant> &values)
{
    // A statement belongs to the connection it was prepared on, so one from another working copy
    // cannot be run here even when the text is the same.
    if (m_cache.copy != m_copy)
        dropStatementCache();
    if (!m_cache.statement || m_cache.jetSql != m_sql)
        return nullptr;
    // The translation may differ with the values it looked at, so each of these must be unchanged;
    // other parameters may vary freely and are just bound anew. The type is compared separately
    // because QVariant treats the integer 1 and the real 1.0 as equal. An index out of range
    // counts as null, as it does during translation.
    for (const auto &[k, v] : m_cache.probed) {
        const QVariant &now = size_t(k) < values.size() ? values[size_t(k)] : QVariant();
        if (now.metaType() != v.metaType() || now.isNull() != v.isNull() || now != v)
            return nullptr;
    }
    sqlite3_stmt *s = m_cache.statement.get();
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return s;
}

void Dataset::openStatementRows()
{
    // The occurrences are named first, so that the translation sees the bound values (a
    // prefix LIKE on a parameter then uses the fold index).
    paramOccurrenceCount();
    const std::vector<QVariant> values = paramValues();
    sqlite3_stmt *raw = cachedStatement(values);
    if (!raw) {
        dropStatementCache();
        std::vector<std::pair<int, QVariant>> probed;
        const TranslatedSql ts = JetSql::translate(m_sql, m_copy->catalog(), [&values, &probed](int k) {
            const QVariant v = k >= 0 && k < int(values.size()) ? values[size_t(k)] : QVariant();
            probed.emplace_back(k, v);
            return v;
        });
        // Values are bound by position, so the translation must name exactly as many occurrences
        // as were counted beforehand; otherwise values would land on the wrong parameters.
        if (ts.occurrences.size() != values.size())
            throw SqlError(u"Не удалось сопоставить параметры запроса"_s);

        sqlite3 *db = m_copy->handle();
        if (sqlite3_prepare_v2(db, ts.sql.constData(), int(ts.sql.size()), &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            throw SqlError(prepareError(db, m_copy.get()));
        }
        const int columns = sqlite3_column_count(raw);
        std::vector<Field> fields;
        std::vector<bool> declared(size_t(columns), false);
        for (int c = 0; c < columns; ++c) {
            Field f;
            f.name = QString::fromUtf8(sqlite3_column_name(raw, c));
            declared[size_t(c)] = kindOfDeclType(sqlite3_column_decltype(raw, c), &f.kind);
            fields.push_back(f);
        }
        // The cache is filled only once translation and preparation have succeeded, so a statement
        // that fails leaves an empty cache behind. From here on the cache owns the handle, and raw
        // is a borrowed pointer.
        m_cache.copy = m_copy;
        m_cache.jetSql = m_sql;
        m_cache.probed = std::move(probed);
        m_cache.fields = std::move(fields);
        m_cache.declared = std::move(declared);
        m_cache.statement.reset(raw);
    }
    for (size_t k = 0; k < values.size(); ++k)
        bindValue(raw, int(k) + 1, values[k]);

    const int columns = int(m_cache.fields.size());
    // Run again: the fields keep their names and only take the declared kinds back.
    const bool sameFields = m_fields.size() >= size_t(columns)
        && std::equal(m_cache.fields.begin(), m_cache.fields.end(), m_fields.begin(),
                      [](const Field &a, const Field &b) { return a.name == b.name && !b.lookup; });
    if (sameFields) {
        m_fields.resize(size_t(columns));
        for (int c = 0; c < columns; ++c)
            m_fields[size_t(c)].kind = m_cache.fields[size_t(c)].kind;
    } else {
        m_fields = m_cache.fields;
    }
    const std::vector<bool> &declared = m_cache.declared;
    m_columnCount = columns;

    clearStored();
    m_kindState.assign(size_t(columns), 0);
    for (int c = 0; c < columns; ++c)
        if (declared[size_t(c)])
            m_kindState[size_t(c)] = 2;
    m_fetchSpentMs = 0;
    m_fetchError.clear();
    m_fetchStmt = raw;
    const bool incremental = m_incrementalRows > 0;
    // Without incremental fetch there is no limit, so this either reaches the end or throws. With
    // it, a false result leaves m_fetchStmt set, and open() sees that through isFetching() and
    // starts the timer.
    if (stepStatement(-1, incremental ? size_t(m_incrementalRows) : size_t(-1)))
        stopFetch();
    inferKinds(0);
    resolveLookups();
    resolveDetailField();
    m_sort = parseSort(m_sortText);
    selectStatementRows();
}

void Dataset::selectStatementRows()
{
    m_order.clear();
    invalidateBlocks();
    const size_t n = m_storedRows;
    // With a sort set and rows still to come, nothing is shown yet. The master key is still
    // recorded below, and completeFetch() calls this again once all rows are there.
    const bool held = isFetching() && !m_sort.empty();
    if (m_master || m_masterValue) {
        QVariant key;
        m_masterKeyValid = masterValue(&key);
        m_masterKey = key;
        if (!m_masterKeyValid || held)
            return;
        for (size_t r = 0; r < n; ++r)
            if (equalStorage(storedCell(r, m_detailField), key))
                m_order.push_back(quint32(r));
    } else if (!held) {
        m_order.resize(n);
        std::iota(m_order.begin(), m_order.end(), quint32(0));
    }
    if (m_sort.empty() || m_order.empty())
        return;

    // Sort keys are read once into typed columns; positions then sort stably by them.
    struct KeyColumn
    {
        // Ranks order values of different types in one column: null, then numbers, text and bytes.
        // A descending key turns this round as well, so nulls then come last.
        std::vector<uint8_t> rank;          // 0 null, 1 number, 2 text, 3 bytes
        std::vector<double> number;
        std::vector<QString> text;
        std::vector<QByteArray> bytes;
        bool descending = false;
    };
    const size_t count = m_order.size();
    std::vector<KeyColumn> keys(m_sort.size());
    for (size_t k = 0; k < m_sort.size(); ++k) {
        KeyColumn &key = keys[k];
        key.descending = m_sort[k].descending;
        key.rank.resize(count);
        key.number.resize(count);
        const int f = m_sort[k].field;
        // Field numbers from m_columnCount on are lookup fields, in the order of m_lookups. Their
        // value is not stored but found through the row's key field, so the table of values has to
        // be built before the loop.
        const Lookup *lookup = f >= m_columnCount ? &m_lookups[size_t(f - m_columnCount)] : nullptr;
        if (lookup && !lookup->built)
            buildLookup(*lookup);
        for (size_t i = 0; i < count; ++i) {
            const QVariant v = lookup ? lookupIn(lookup->values, storedCell(m_order[i], lookup->keyField))
                                      : storedCell(m_order[i], f);
            const int r = rankOf(v);
            key.rank[i] = uint8_t(r);
            if (r == 1) {
                key.number[i] = v.toDouble();
            } else if (r == 2) {
                // Text and bytes get an array only when the first such value turns up, so a purely
                // numeric key costs no strings. Slots of other rows stay empty and are not read,
                // because the comparison goes by rank first.
                if (key.text.empty())
                    key.text.resize(count);
                key.text[i] = v.toString();
            } else if (r == 3) {
                if (key.bytes.empty())
                    key.bytes.resize(count);
                key.bytes[i] = v.toByteArray();
            }
        }
    }
    std::vector<quint32> perm(count);
    std::iota(perm.begin(), perm.end(), quint32(0));
    std::stable_sort(perm.begin(), perm.end(), [&keys](quint32 a, quint32 b) {
        for (const KeyColumn &key : keys) {
            int c = 0;
            const uint8_t ra = key.rank[a], rb = key.rank[b];
            if (ra != rb) {
                c = ra < rb ? -1 : 1;
            } else if (ra == 1) {
                c = key.number[a] < key.number[b] ? -1 : (key.number[a] > key.number[b] ? 1 : 0);
            } else if (ra == 2) {
                c = jetCompare(key.text[a], key.text[b]);
            } else if (ra == 3) {
                c = key.bytes[a] < key.bytes[b] ? -1 : (key.bytes[b] < key.bytes[a] ? 1 : 0);
            }
            if (key.descending)
                c = -c;
            if (c)
                return c < 0;
        }
        return false;
    });
    std::vector<quint32> sorted(count);
    // The key arrays are indexed by visible position, not by stored row, so the permutation has to
    // be applied to m_order. With m_order 4, 7, 9 and keys 30, 10, 20 the permutation is 1, 2, 0
    // and the new order 7, 9, 4.
    for (size_t i = 0; i < count; ++i)
        sorted[i] = m_order[perm[i]];
    m_order.swap(sorted);
}

// An empty result has no current row and is at both ends at once; otherwise the first row is
// current with only bof set. The reset is sent before the row change, so listeners drop old rows
// before they read the new current one.
void Dataset::applyOpenState()
{
    const int count = recordCount();
    m_current = count > 0 ? 0 : -1;
    m_bof = true;
    m_eof = count == 0;
    notifyReset();
    notifyRowChanged();
}

// --- Reading rows ----------------------------------------------------------------------------

void Dataset::invalidateBlocks() const
{
    // Blocks are keyed by row position, so any change of the row list or its order makes them
    // wrong even though the table itself has not changed.
    for (Block &b : m_blocks) {
        b.first = -1;
        b.count = 0;
        b.rows.clear();
        b.slot.clear();
    }
    m_nextBlock = 0;
}

// The cached block holding a table row, fetched when missing: one statement per BlockRows
// rows, so walking a table costs a fraction of a statement per row.
const DatasetRowStore &Dataset::tableBlock(int row, int *storeRow) const
{
    Block *block = nullptr;
    bool adjacent = false;
    for (Block &b : m_blocks) {
        if (b.first < 0)
            continue;
        if (row >= b.first && row < b.first + b.count) {
            block = &b;
            break;
        }
        if (row == b.first + b.count || row == b.first - 1)
            adjacent = true;
    }
    if (!block) {
        // Blocks are replaced in rotation. The returned reference points into a block, so it holds
        // only until a later fetch reuses that block; rawAt() takes the cell out at once.
        block = &m_blocks[size_t(m_nextBlock)];
        m_nextBlock = (m_nextBlock + 1) % BlockCount;
        const int total = recordCount();
        int first = row, count = 1;
        if (adjacent) {
            // Walking forwards or backwards: the next BlockRows rows in that direction.
            const bool backwards = std::any_of(m_blocks.begin(), m_blocks.end(),
                                               [row](const Block &b) { return b.first >= 0 && row == b.first - 1; });
            // With a cached block starting at row 100, row 99 loads rows 36 to 99, so the next
            // steps back are already there. Near the start the block begins at 0 and may overlap
            // the cached one. Walking forwards from row 0, fetched alone, row 1 loads rows 1 to
            // 64.
            first = backwards ? std::max(0, row - BlockRows + 1) : row;
            count = std::min(BlockRows, total - first);
        }
        block->first = first;
        block->count = count;
        block->rows.clear();
        block->slot.assign(size_t(count), -1);
        sqlite3_stmt *s;
        // Rows of consecutive rowids (always a row fetched alone) are one range of the table:
        // the rowid list statement would fill an IN table of BlockRows values.
        bool consecutive = !m_identityRows;
        // Rowids 7, 8, 9 qualify, 9, 8, 7 do not: the range has to rise by one at each position,
        // since the offset is later computed as the distance from the first rowid.
        for (int i = 1; consecutive && i < count; ++i)
            consecutive = m_rowids[size_t(first + i)] == m_rowids[size_t(first)] + i;
        if (m_identityRows || consecutive) {
            const qint64 low = m_identityRows ? qint64(first) + 1 : m_rowids[size_t(first)];
            s = m_fetchRange.get();
            sqlite3_reset(s);
            sqlite3_bind_int64(s, 1, low);
            sqlite3_bind_int64(s, 2, low + count - 1);
        } else {
            s = m_fetchSet.get();
            sqlite3_reset(s);
            for (int i = 0; i < BlockRows; ++i) {
                if (i < count)
                    sqlite3_bind_int64(s, i + 1, m_rowids[size_t(first + i)]);
                else
                    sqlite3_bind_null(s, i + 1);
            }
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            const qint64 rowid = sqlite3_column_int64(s, 0);
            int offset = -1;
            if (m_identityRows) {
                offset = int(rowid - 1 - first);
            } else if (consecutive) {
                offset = int(rowid - m_rowids[size_t(first)]);
            } else {
                for (int i = 0; i < count; ++i)
                    if (m_rowids[size_t(first + i)] == rowid) {
                        offset = i;
                        break;
                    }
            }
            if (offset < 0 || offset >= count)
                continue;
            // The slot records where the row landed in the packed store. Positions whose rowid was
            // not returned keep -1, and rawAt() reads them as null.
            block->slot[size_t(offset)] = qint32(block->rows.rowCount());
            block->rows.appendRow(s, m_columnCount, 1);
        }
        // The loop ends on an error just as it does on the last row. sqlite3_reset repeats the
        // error of the last step, so damage to the copy is still noticed here, while the rows not
        // read simply come out as null.
        noteDamage(sqlite3_reset(s), m_copy.get());
    }
    *storeRow = block->slot[size_t(row - block->first)];
    return block->rows;
}

// Never throws for a bad position: a closed dataset or an index out of range reads as null. A
// lookup field calls this function again for its key field and builds its table of values on first
// use, so opening a dataset does not pay for lookups that are not read.
QVariant Dataset::rawAt(int row, int field) const
{
    if (!m_open || row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        return {};
    if (field >= m_columnCount) {
        const Lookup &l = m_lookups[size_t(field - m_columnCount)];
        if (!l.built)
            buildLookup(l);
        return lookupIn(l.values, rawAt(row, l.keyField));
    }
    if (m_mode == Mode::Statement)
        return storedCell(m_order[size_t(row)], field);
    int storeRow = -1;
    const DatasetRowStore &rows = tableBlock(row, &storeRow);
    return storeRow < 0 ? QVariant() : rows.cell(size_t(storeRow), field);
}

} // namespace lineo
