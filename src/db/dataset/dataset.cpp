#include "dataset.h"

#include "db/dates/datetext.h"
#include "db/jet/jetformat.h"
#include "db/sql/jetsql.h"
#include "db/connection/lineodatabase.h"
#include "db/sql/sqlcatalog.h"
#include "db/sql/sqlfunctions.h"
#include "db/workingcopy/workingcopy.h"

#include <QElapsedTimer>
#include <QTime>
#include <QTimerEvent>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numeric>

using namespace Qt::StringLiterals;

namespace lineo {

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

QString notConnectedMessage()
{
    return u"Нет соединения с базой данных: база данных не открыта"_s;
}

QString closedDatasetMessage()
{
    return u"Набор данных закрыт"_s;
}

QByteArray quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(u'"', u"\"\""_s);
    return '"' + q.toUtf8() + '"';
}

void noteDamage(int rc, WorkingCopy *copy)
{
    const int primary = rc & 0xFF;
    if (copy && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB))
        copy->discardCache();
}

// The engine's message. A working copy that SQLite finds damaged is forgotten, so that the next
// open of the database imports the Jet file again instead of failing the same way.
QString engineError(sqlite3 *db, WorkingCopy *copy)
{
    noteDamage(sqlite3_errcode(db), copy);
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// A statement SQLite could not prepare. Its parser has a fixed stack, which a translated statement
// with deeply nested expressions can exceed below the translator's own limit.
QString prepareError(sqlite3 *db, WorkingCopy *copy)
{
    if (std::strcmp(sqlite3_errmsg(db), "parser stack overflow") == 0)
        return u"Запрос слишком сложен: слишком глубокая вложенность выражений."_s;
    return engineError(db, copy);
}

Dataset::FieldKind kindOfJetType(jet::ColumnType type)
{
    using T = jet::ColumnType;
    switch (type) {
    case T::Bool: return Dataset::FieldKind::Bool;
    case T::Byte:
    case T::Short:
    case T::Long: return Dataset::FieldKind::Integer;
    case T::Money:
    case T::Float:
    case T::Double:
    case T::Numeric: return Dataset::FieldKind::Real;
    case T::DateTime: return Dataset::FieldKind::Date;
    case T::Binary:
    case T::OLE: return Dataset::FieldKind::Bytes;
    case T::Text:
    case T::Memo:
    case T::Guid: return Dataset::FieldKind::Text;
    }
    return Dataset::FieldKind::Text;
}

// Kind of a statement column from its declared type (see the working copy's table layout).
bool kindOfDeclType(const char *decl, Dataset::FieldKind *kind)
{
    if (!decl)
        return false;
    const QByteArray d = QByteArray(decl).trimmed().toUpper();
    using K = Dataset::FieldKind;
    if (d.startsWith("DATETIME"))
        *kind = K::Date;
    else if (d.startsWith("BOOLEAN"))
        *kind = K::Bool;
    else if (d.startsWith("VARBINARY") || d.startsWith("LONGBINARY") || d.startsWith("BLOB"))
        *kind = K::Bytes;
    else if (d.startsWith("INTEGER") || d.startsWith("INT"))
        *kind = K::Integer;
    else if (d.startsWith("CURRENCY") || d.startsWith("DOUBLE") || d.startsWith("NUMERIC")
             || d.startsWith("REAL") || d.startsWith("FLOAT"))
        *kind = K::Real;
    else if (d.startsWith("TEXT") || d.startsWith("LONGTEXT") || d.startsWith("GUID") || d.contains("CHAR"))
        *kind = K::Text;
    else
        return false;
    return true;
}

// A value handed in by a caller, as the working copy stores it.
QVariant toStorage(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QVariant(qint64(v.toBool() ? -1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return QVariant(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(v.toDouble());
    // Qt 6 does not count a default QDate or QDateTime as null: an invalid one is no date.
    case QMetaType::QDate:
        return v.toDate().isValid() ? QVariant(Dataset::jetFromDate(v.toDate())) : QVariant();
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? QVariant(Dataset::jetFromDateTime(v.toDateTime())) : QVariant();
    case QMetaType::QByteArray:
        return v;
    default:
        return QVariant(v.toString());
    }
}

bool isNumber(const QVariant &v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
}

// Order of storage values: null, numbers, text (Jet's collation), bytes.
int rankOf(const QVariant &v)
{
    if (v.isNull())
        return 0;
    if (isNumber(v))
        return 1;
    if (v.typeId() == QMetaType::QString)
        return 2;
    return 3;
}

int compareStorage(const QVariant &a, const QVariant &b)
{
    const int ra = rankOf(a), rb = rankOf(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1:
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        } else {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    case 2: {
        const int c = jetCompare(a.toString(), b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

// The one equality of storage values, used by locate, the master-detail filter and lookup
// fields: null equals nothing; numbers are equal by value; texts as the JET collation has them
// (case-insensitive, ё apart from е); a text compared with a number is read as a number; bytes
// by their bytes. As keys: a value's own key, and for a text that reads as a number also the
// key of that number. Two values are equal when their own keys are equal, or when one is a
// number whose own key is the other's number key.
struct EqualityKeys
{
    QString own;
    QString number; // texts that read as a number
};

QString numberKey(const QVariant &v)
{
    if (v.typeId() == QMetaType::LongLong)
        return u"n"_s + QString::number(v.toLongLong());
    const double d = v.toDouble();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
        return u"n"_s + QString::number(qint64(d));
    return u"d"_s + QString::number(d, 'g', 17);
}

EqualityKeys equalityKeys(const QVariant &v)
{
    EqualityKeys k;
    if (v.isNull())
        return k;
    if (isNumber(v)) {
        k.own = numberKey(v);
    } else if (v.typeId() == QMetaType::QByteArray) {
        k.own = u"b"_s + QString::fromLatin1(v.toByteArray().toHex());
    } else {
        const QString text = v.toString();
        k.own = u"t"_s + jetEqualityKey(text);
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (ok)
            k.number = numberKey(QVariant(d));
    }
    return k;
}

bool equalStorage(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
        return a.toLongLong() == b.toLongLong();
    const EqualityKeys x = equalityKeys(a);
    const EqualityKeys y = equalityKeys(b);
    if (isNumber(a) != isNumber(b))
        return isNumber(a) ? x.own == y.number : x.number == y.own;
    return x.own == y.own;
}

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

// Position of the first top-level FROM keyword of a SQLite statement, or -1.
qsizetype topLevelFrom(const QByteArray &sql)
{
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
            const bool before = i == 0 || !(std::isalnum(uchar(sql[i - 1])) || sql[i - 1] == '_');
            const bool after = i + 4 == sql.size() || !(std::isalnum(uchar(sql[i + 4])) || sql[i + 4] == '_');
            if (before && after)
                return i;
        }
    }
    return -1;
}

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
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    if (rc != SQLITE_DONE) {
        if (deadline.expired)
            throw SqlError(timeoutMessage());
        throw SqlError(engineError(db, copy));
    }
}

} // namespace

void Dataset::StmtDeleter::operator()(sqlite3_stmt *s) const
{
    sqlite3_finalize(s);
}

// ---------------------------------------------------------------------------------------

Dataset::Dataset(LineoDatabase *database, QObject *parent) : QObject(parent), m_database(database)
{
    watchDatabase();
}

Dataset::~Dataset()
{
    releaseRows();
    dropStatementCache();
    m_copy.reset();
}

void Dataset::setDatabase(LineoDatabase *database)
{
    m_database = database;
    watchDatabase();
    if (!m_open)
        dropStaleStatement();
}

void Dataset::watchDatabase()
{
    for (const QMetaObject::Connection &c : m_databaseConnections)
        disconnect(c);
    m_databaseConnections.clear();
    if (!m_database)
        return;
    // An open dataset keeps its copy and statement; close looks again.
    const auto moved = [this] {
        if (!m_open)
            dropStaleStatement();
    };
    m_databaseConnections.push_back(connect(m_database, &LineoDatabase::opened, this, moved));
    m_databaseConnections.push_back(connect(m_database, &LineoDatabase::closed, this, moved));
    m_databaseConnections.push_back(connect(m_database, &QObject::destroyed, this, moved));
}

void Dataset::dropStatementCache()
{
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

void Dataset::setTable(const QString &table)
{
    close();
    m_mode = Mode::Table;
    m_table = table;
}

void Dataset::setFilter(const QString &jetExpression)
{
    m_filter = jetExpression;
}

void Dataset::setSort(const QString &sortText)
{
    m_sortText = sortText;
}

void Dataset::openTable(const QString &table, const QString &sortText, const QString &filter)
{
    setTable(table);
    setSort(sortText);
    setFilter(filter);
    open();
}

void Dataset::setSql(const QString &jetSql)
{
    close();
    m_mode = Mode::Statement;
    m_sql = jetSql;
    clearParams();
    m_occurrences.clear();
    m_occurrenceKeys.clear();
    m_occurrencesKnown = false;
}

void Dataset::clearParams()
{
    m_namedParams.clear();
    m_positionParams.clear();
}

void Dataset::requireDatabase() const
{
    if (!m_database || !m_database->isOpen() || !m_database->workingCopy())
        throw SqlError(notConnectedMessage());
}

QStringList Dataset::paramNames() const
{
    paramOccurrenceCount();
    QStringList names;
    QStringList keys;
    for (const QString &n : m_occurrences) {
        const QString k = identifierKey(n);
        if (!keys.contains(k)) {
            keys << k;
            names << n;
        }
    }
    return names;
}

int Dataset::paramOccurrenceCount() const
{
    if (m_mode != Mode::Statement)
        return 0;
    if (!m_occurrencesKnown) {
        m_occurrences = JetSql::parameterOccurrences(m_sql);
        // Folded once: a statement run once per row of another binds its parameters as often.
        m_occurrenceKeys.clear();
        for (const QString &o : m_occurrences)
            m_occurrenceKeys.push_back(identifierKey(o));
        m_occurrencesKnown = true;
    }
    return int(m_occurrences.size());
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    paramOccurrenceCount();
    const QString key = identifierKey(name.startsWith(u':') ? name.mid(1) : name);
    const bool known = std::find(m_occurrenceKeys.begin(), m_occurrenceKeys.end(), key) != m_occurrenceKeys.end();
    if (!known)
        throw SqlError(u"Параметр не найден: %1"_s.arg(name));
    m_namedParams[key] = Binding{++m_bindSerial, value};
}

void Dataset::setParam(int occurrence, const QVariant &value)
{
    const int count = paramOccurrenceCount();
    if (occurrence < 1 || occurrence > count)
        throw SqlError(u"Нет параметра с номером %1 (в запросе параметров: %2)"_s.arg(occurrence).arg(count));
    m_positionParams[occurrence] = Binding{++m_bindSerial, value};
}

std::vector<QVariant> Dataset::paramValues() const
{
    const std::vector<QString> &occurrences = m_occurrences;
    std::vector<QVariant> values;
    values.reserve(occurrences.size());
    for (size_t k = 0; k < occurrences.size(); ++k) {
        const Binding *best = nullptr;
        const auto pos = m_positionParams.find(int(k) + 1);
        if (pos != m_positionParams.end())
            best = &pos->second;
        const auto named = m_namedParams.find(m_occurrenceKeys[k]);
        if (named != m_namedParams.end() && (!best || named->second.serial > best->serial))
            best = &named->second;
        if (!best)
            throw SqlError(u"Не задано значение параметра: %1"_s.arg(occurrences[k]));
        values.push_back(best->value);
    }
    return values;
}

// --- Open and close ----------------------------------------------------------------------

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
    applyOpenState();
    if (isFetching())
        m_fetchTimer = startTimer(0);
    else if (m_mode == Mode::Statement && m_incrementalRows > 0)
        emit fetchFinished();
}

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
    m_incrementalRows = std::max(0, firstRows);
}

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
        if (++rows >= maxRows)
            break;
        // The clock is read every few rows: a row costs about a microsecond.
        if (budgetMs >= 0 && rows % 64 == 0 && deadline.timer.elapsed() >= budgetMs)
            break;
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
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
    inferKinds(before);
    publishRows(before);
    if (done) {
        m_fetchError = error;
        completeFetch();
    }
}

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
    releaseRows();
    m_open = false;
    m_copy.reset();
    dropStaleStatement();
    m_current = -1;
    m_bof = m_eof = true;
    notifyReset();
    notifyRowChanged();
}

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

void Dataset::resolveLookups()
{
    m_fields.resize(size_t(m_columnCount));
    for (Lookup &l : m_lookups) {
        l.keyField = -1;
        for (int i = 0; i < m_columnCount; ++i)
            if (identifierKey(m_fields[size_t(i)].name) == identifierKey(l.keyColumn)) {
                l.keyField = i;
                break;
            }
        if (l.keyField < 0)
            throw SqlError(u"Поле не найдено: %1"_s.arg(l.keyColumn));
        l.built = false;
        Field f;
        f.name = l.name;
        f.lookup = true;
        f.kind = FieldKind::Text;
        if (l.source && l.source->isOpen()) {
            const int rf = l.source->fieldIndex(l.resultColumn);
            if (rf >= 0)
                f.kind = l.source->field(rf).kind;
        }
        m_fields.push_back(f);
    }
    // A reopen with the same fields (a statement run again with other values) keeps the
    // names already folded.
    const bool same = m_indexedNames.size() == m_fields.size()
        && std::equal(m_fields.begin(), m_fields.end(), m_indexedNames.begin(),
                      [](const Field &f, const QString &name) { return f.name == name; });
    if (same)
        return;
    m_indexedNames.clear();
    for (const Field &f : m_fields)
        m_indexedNames.push_back(f.name);
    m_fieldIndex.clear();
    m_spellings.clear();
    for (int i = 0; i < int(m_fields.size()); ++i) {
        const QString k = identifierKey(m_fields[size_t(i)].name);
        if (!m_fieldIndex.contains(k))
            m_fieldIndex.insert(k, i);
    }
    // A column selected twice is named with its table ("Names01.Birth_Year"); its bare name
    // still reaches the first of them.
    for (int i = 0; i < int(m_fields.size()); ++i) {
        const QString &name = m_fields[size_t(i)].name;
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0)
            continue;
        const QString k = identifierKey(name.mid(dot + 1));
        if (!m_fieldIndex.contains(k))
            m_fieldIndex.insert(k, i);
    }
}

void Dataset::openTableRows()
{
    const SqlTable *t = m_copy->catalog().table(m_table);
    if (!t)
        throw SqlError(u"Таблица не найдена: %1"_s.arg(m_table));
    m_table = t->name;
    m_tableSql = quoteIdentifier(t->name);

    m_fields.clear();
    QByteArray columns;
    for (const SqlColumn &c : t->columns) {
        m_fields.push_back(Field{c.name, kindOfJetType(c.type), false});
        if (!columns.isEmpty())
            columns += ", ";
        columns += quoteIdentifier(c.name);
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
        const qsizetype from = topLevelFrom(ts.sql);
        if (from < 0)
            throw SqlError(u"Не удалось применить фильтр: %1"_s.arg(m_filter));
        m_filterSql = "rowid IN (SELECT rowid " + ts.sql.mid(from) + ")";
    }

    sqlite3 *db = m_copy->handle();
    const QByteArray list = columns.isEmpty() ? QByteArray("NULL") : columns;
    QByteArray placeholders;
    for (int i = 1; i <= BlockRows; ++i)
        placeholders += (i > 1 ? ",?" : "?") + QByteArray::number(i);
    const QByteArray range = "SELECT rowid, " + list + " FROM " + m_tableSql
                             + " WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid";
    const QByteArray set = "SELECT rowid, " + list + " FROM " + m_tableSql + " WHERE rowid IN (" + placeholders + ")";
    for (const auto &[sql, target] : {std::pair{&range, &m_fetchRange}, std::pair{&set, &m_fetchSet}}) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, sql->constData(), int(sql->size()), &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            throw SqlError(engineError(db, m_copy.get()));
        }
        target->reset(s);
    }

    resolveDetailField();
    m_sort = parseSort(m_sortText);
    selectTableRows();
}

QByteArray Dataset::tableOrderBy() const
{
    QByteArray order;
    for (const SortKey &k : m_sort) {
        order += quoteIdentifier(m_fields[size_t(k.field)].name);
        order += k.descending ? " DESC, " : ", ";
    }
    return order + "rowid";
}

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
        if (!m_masterKeyValid || key.isNull()) {
            m_identityRows = true;      // no rows
            return;
        }
        conditions << quoteIdentifier(m_fields[size_t(m_detailField)].name) + " = :lineo_master";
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
    sqlite3_reset(raw);
    sqlite3_clear_bindings(raw);
    if (const int i = sqlite3_bind_parameter_index(raw, ":lineo_master"))
        bindValue(raw, i, key);
    runStatement(db, m_copy.get(), raw, [this](sqlite3_stmt *st) { m_rowids.push_back(sqlite3_column_int64(st, 0)); });
    sqlite3_reset(raw);
    m_rowids.shrink_to_fit();
}

sqlite3_stmt *Dataset::cachedStatement(const std::vector<QVariant> &values)
{
    if (m_cache.copy != m_copy)
        dropStatementCache();
    if (!m_cache.statement || m_cache.jetSql != m_sql)
        return nullptr;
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
        const Lookup *lookup = f >= m_columnCount ? &m_lookups[size_t(f - m_columnCount)] : nullptr;
        if (lookup && !lookup->built)
            buildLookup(*lookup);
        for (size_t i = 0; i < count; ++i) {
            const QVariant v = lookup ? lookupValue(*lookup, storedCell(m_order[i], lookup->keyField))
                                      : storedCell(m_order[i], f);
            const int r = rankOf(v);
            key.rank[i] = uint8_t(r);
            if (r == 1) {
                key.number[i] = v.toDouble();
            } else if (r == 2) {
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
    for (size_t i = 0; i < count; ++i)
        sorted[i] = m_order[perm[i]];
    m_order.swap(sorted);
}

void Dataset::applyOpenState()
{
    const int count = recordCount();
    m_current = count > 0 ? 0 : -1;
    m_bof = true;
    m_eof = count == 0;
    notifyReset();
    notifyRowChanged();
}

std::vector<Dataset::SortKey> Dataset::parseSort(const QString &sortText) const
{
    std::vector<SortKey> keys;
    QStringList parts;
    QString part;
    bool inBracket = false;
    for (const QChar ch : sortText) {
        if (ch == u'[')
            inBracket = true;
        else if (ch == u']')
            inBracket = false;
        if (ch == u',' && !inBracket) {
            parts << part;
            part.clear();
        } else {
            part += ch;
        }
    }
    parts << part;
    for (const QString &raw : parts) {
        const QString p = raw.trimmed();
        if (p.isEmpty())
            continue;
        QString name, rest;
        if (p.startsWith(u'[')) {
            const qsizetype close = p.indexOf(u']');
            if (close < 0)
                throw SqlError(u"Неверный порядок сортировки: %1"_s.arg(sortText));
            name = p.mid(1, close - 1);
            rest = p.mid(close + 1).trimmed();
        } else {
            const qsizetype space = p.indexOf(u' ');
            name = space < 0 ? p : p.left(space);
            rest = space < 0 ? QString() : p.mid(space + 1).trimmed();
        }
        SortKey key;
        if (rest.isEmpty() || rest.compare(u"ASC"_s, Qt::CaseInsensitive) == 0)
            key.descending = false;
        else if (rest.compare(u"DESC"_s, Qt::CaseInsensitive) == 0)
            key.descending = true;
        else
            throw SqlError(u"Неверный порядок сортировки: %1"_s.arg(sortText));
        key.field = fieldIndex(name);
        if (key.field < 0)
            throw SqlError(u"Поле не найдено: %1"_s.arg(name));
        if (m_mode == Mode::Table && key.field >= m_columnCount)
            throw SqlError(u"Таблицу нельзя упорядочить по подстановочному полю: %1"_s.arg(name));
        keys.push_back(key);
    }
    return keys;
}

void Dataset::sortBy(const QString &sortText)
{
    if (!m_open)
        throw SqlError(closedDatasetMessage());
    std::vector<SortKey> keys = parseSort(sortText);
    finishFetch();
    m_sortText = sortText;
    m_sort = std::move(keys);
    if (m_mode == Mode::Table)
        selectTableRows();
    else
        selectStatementRows();
    applyOpenState();
}

// --- Fields and position -------------------------------------------------------------------

int Dataset::fieldIndex(const QString &name) const
{
    // Callers read by the same few spellings over and over; folding each time would cost
    // an allocation per read.
    const auto it = m_spellings.constFind(name);
    if (it != m_spellings.constEnd())
        return *it;
    const int f = m_fieldIndex.value(identifierKey(name), -1);
    m_spellings.insert(name, f);
    return f;
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const Field &f : m_fields)
        names << f.name;
    return names;
}

int Dataset::recordCount() const
{
    if (!m_open)
        return 0;
    if (m_mode == Mode::Table)
        return m_identityRows ? int(m_identityCount) : int(m_rowids.size());
    return int(m_order.size());
}

void Dataset::setCurrent(int row, bool bof, bool eof)
{
    const bool changed = row != m_current;
    m_current = row;
    m_bof = bof;
    m_eof = eof;
    if (changed)
        notifyRowChanged();
}

void Dataset::first()
{
    if (!m_open)
        throw SqlError(closedDatasetMessage());
    const int n = recordCount();
    setCurrent(n ? 0 : -1, true, n == 0);
}

void Dataset::last()
{
    if (!m_open)
        throw SqlError(closedDatasetMessage());
    finishFetch();
    const int n = recordCount();
    setCurrent(n ? n - 1 : -1, n == 0, true);
}

void Dataset::next()
{
    if (!m_open)
        throw SqlError(closedDatasetMessage());
    if (m_current + 1 >= recordCount())
        finishFetch();
    const int n = recordCount();
    if (m_current + 1 < n)
        setCurrent(m_current + 1, false, false);
    else
        m_eof = true;
}

void Dataset::prior()
{
    if (!m_open)
        throw SqlError(closedDatasetMessage());
    if (m_current > 0)
        setCurrent(m_current - 1, false, false);
    else
        m_bof = true;
}

bool Dataset::moveTo(int recNo)
{
    if (!m_open)
        throw SqlError(closedDatasetMessage());
    if (recNo > recordCount())
        finishFetch();
    if (recNo < 1 || recNo > recordCount())
        return false;
    setCurrent(recNo - 1, false, false);
    return true;
}

qint64 Dataset::rowidAt(int row) const
{
    return m_identityRows ? qint64(row) + 1 : m_rowids[size_t(row)];
}

bool Dataset::locate(const QString &column, const QVariant &value)
{
    if (!m_open)
        throw SqlError(closedDatasetMessage());
    const int f = fieldIndex(column);
    if (f < 0)
        throw SqlError(u"Поле не найдено: %1"_s.arg(column));
    const QVariant key = toStorage(value);
    if (key.isNull())
        return false;
    int n = recordCount();
    if (n == 0 && isFetching())
        finishFetch();
    n = recordCount();
    if (n == 0)
        return false;

    int found = -1;
    if (m_mode == Mode::Table && f < m_columnCount) {
        // A keyed lookup in SQLite rather than a scan: the first match in the current order.
        sqlite3 *db = m_copy->handle();
        if (!m_locate || m_locateField != f) {
            QList<QByteArray> conditions;
            if (!m_filterSql.isEmpty())
                conditions << m_filterSql;
            if (m_master || m_masterValue)
                conditions << quoteIdentifier(m_fields[size_t(m_detailField)].name) + " = :lineo_master";
            conditions << quoteIdentifier(m_fields[size_t(f)].name) + " = :lineo_key";
            const QByteArray q = "SELECT rowid FROM " + m_tableSql + " WHERE " + conditions.join(" AND ")
                                 + " ORDER BY " + tableOrderBy() + " LIMIT 1";
            sqlite3_stmt *raw = nullptr;
            if (sqlite3_prepare_v2(db, q.constData(), int(q.size()), &raw, nullptr) != SQLITE_OK) {
                sqlite3_finalize(raw);
                throw SqlError(engineError(db, m_copy.get()));
            }
            m_locate.reset(raw);
            m_locateField = f;
        }
        sqlite3_stmt *s = m_locate.get();
        sqlite3_reset(s);
        if (const int i = sqlite3_bind_parameter_index(s, ":lineo_master"))
            bindValue(s, i, m_masterKey);
        bindValue(s, sqlite3_bind_parameter_index(s, ":lineo_key"), key);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            const qint64 rowid = sqlite3_column_int64(s, 0);
            if (m_identityRows) {
                found = int(rowid - 1);
            } else {
                if (m_rowPosition.empty()) {
                    const qint64 maxRowid = *std::max_element(m_rowids.begin(), m_rowids.end());
                    m_rowPosition.assign(size_t(maxRowid) + 1, -1);
                    for (size_t i = 0; i < m_rowids.size(); ++i)
                        m_rowPosition[size_t(m_rowids[i])] = qint32(i);
                }
                if (rowid >= 0 && rowid < qint64(m_rowPosition.size()))
                    found = m_rowPosition[size_t(rowid)];
            }
        } else if (rc != SQLITE_DONE) {
            sqlite3_reset(s);
            throw SqlError(engineError(db, m_copy.get()));
        }
        sqlite3_reset(s);
    } else {
        for (int r = 0; r < n; ++r)
            if (equalStorage(rawAt(r, f), key)) {
                found = r;
                break;
            }
        if (found < 0 && isFetching()) {
            // Past the rows read so far: the rest is read now and searched on.
            finishFetch();
            const int from = m_sort.empty() ? n : 0;
            n = recordCount();
            for (int r = from; r < n; ++r)
                if (equalStorage(rawAt(r, f), key)) {
                    found = r;
                    break;
                }
        }
    }
    if (found < 0 || found >= n)
        return false;
    setCurrent(found, false, false);
    return true;
}

// --- Reading -----------------------------------------------------------------------------

void Dataset::invalidateBlocks() const
{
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
        block = &m_blocks[size_t(m_nextBlock)];
        m_nextBlock = (m_nextBlock + 1) % BlockCount;
        const int total = recordCount();
        int first = row, count = 1;
        if (adjacent) {
            // Walking forwards or backwards: the next BlockRows rows in that direction.
            const bool backwards = std::any_of(m_blocks.begin(), m_blocks.end(),
                                               [row](const Block &b) { return b.first >= 0 && row == b.first - 1; });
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
            block->slot[size_t(offset)] = qint32(block->rows.rowCount());
            block->rows.appendRow(s, m_columnCount, 1);
        }
        noteDamage(sqlite3_reset(s), m_copy.get());
    }
    *storeRow = block->slot[size_t(row - block->first)];
    return block->rows;
}

QVariant Dataset::rawAt(int row, int field) const
{
    if (!m_open || row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        return {};
    if (field >= m_columnCount) {
        const Lookup &l = m_lookups[size_t(field - m_columnCount)];
        if (!l.built)
            buildLookup(l);
        return lookupValue(l, rawAt(row, l.keyField));
    }
    if (m_mode == Mode::Statement)
        return storedCell(m_order[size_t(row)], field);
    int storeRow = -1;
    const DatasetRowStore &rows = tableBlock(row, &storeRow);
    return storeRow < 0 ? QVariant() : rows.cell(size_t(storeRow), field);
}

// The value of the first source row whose key equals raw (equalStorage). The table holds each
// source row under its own key and a text that reads as a number also under "x" + that number's
// key, the entries a number looks up besides its own.
QVariant Dataset::lookupValue(const Lookup &l, const QVariant &raw)
{
    if (raw.isNull())
        return {};
    const EqualityKeys k = equalityKeys(raw);
    const auto own = l.values.constFind(k.own);
    const auto other = isNumber(raw) ? l.values.constFind(u"x"_s + k.own)
                                     : (k.number.isEmpty() ? l.values.constEnd() : l.values.constFind(k.number));
    if (own == l.values.constEnd())
        return other == l.values.constEnd() ? QVariant() : other->second;
    if (other == l.values.constEnd() || own->first < other->first)
        return own->second;
    return other->second;
}

void Dataset::buildLookup(const Lookup &l) const
{
    l.values.clear();
    l.built = true;
    Dataset *src = l.source;
    if (!src || !src->isOpen())
        return;
    try {
        src->finishFetch();
    } catch (const SqlError &) {
        // The rows the source has are used.
    }
    const int sk = src->fieldIndex(l.sourceKeyColumn);
    const int rc = src->fieldIndex(l.resultColumn);
    if (sk < 0 || rc < 0)
        return;
    l.kind = src->field(rc).kind;
    const int n = src->recordCount();
    for (int r = 0; r < n; ++r) {
        const QVariant key = src->rawAt(r, sk);
        if (key.isNull())
            continue;
        const EqualityKeys k = equalityKeys(key);
        if (!l.values.contains(k.own))
            l.values.insert(k.own, {r, src->rawAt(r, rc)});
        if (!k.number.isEmpty() && !l.values.contains(u"x"_s + k.number))
            l.values.insert(u"x"_s + k.number, {r, src->rawAt(r, rc)});
    }
}

void Dataset::addLookupField(const QString &name, const QString &keyColumn, Dataset *source,
                             const QString &sourceKeyColumn, const QString &resultColumn)
{
    Lookup l;
    l.name = name;
    l.keyColumn = keyColumn;
    l.source = source;
    l.sourceKeyColumn = sourceKeyColumn;
    l.resultColumn = resultColumn;
    m_lookups.push_back(l);
    if (source) {
        connect(source, &Dataset::reset, this, &Dataset::onLookupSourceReset, Qt::UniqueConnection);
        connect(source, &QObject::destroyed, this, &Dataset::onLookupSourceReset);
    }
    if (m_open) {
        // The new field joins the open dataset at once.
        resolveLookups();
        notifyReset();
    }
}

void Dataset::onLookupSourceReset()
{
    bool any = false;
    for (size_t i = 0; i < m_lookups.size(); ++i) {
        Lookup &l = m_lookups[i];
        l.built = false;
        l.values.clear();
        any = true;
        if (m_open && l.source && l.source->isOpen()) {
            const int rf = l.source->fieldIndex(l.resultColumn);
            if (rf >= 0)
                m_fields[size_t(m_columnCount) + i].kind = l.source->field(rf).kind;
        }
    }
    if (any && m_open)
        notifyReset();
}

int Dataset::requireField(const QString &column) const
{
    if (!m_open)
        return -1;
    const int f = fieldIndex(column);
    if (f < 0)
        throw SqlError(u"Поле не найдено: %1"_s.arg(column));
    return f;
}

QVariant Dataset::rawCurrent(const QString &column, int *field) const
{
    const int f = requireField(column);
    *field = f;
    if (f < 0 || m_current < 0)
        return {};
    return rawAt(m_current, f);
}

QVariant Dataset::dateFromJet(double jetDays)
{
    if (!jet::isValidJetDate(jetDays))
        return {};
    const jet::DateParts p = jet::fromJetDate(jetDays);
    const QDate date(p.year, p.month, p.day);
    if (p.msecOfDay == 0)
        return QVariant(date);
    return QVariant(QDateTime(date, QTime::fromMSecsSinceStartOfDay(p.msecOfDay), Qt::UTC));
}

double Dataset::jetFromDate(const QDate &date)
{
    return jet::toJetDate(date.year(), date.month(), date.day());
}

double Dataset::jetFromDateTime(const QDateTime &dateTime)
{
    const QDate d = dateTime.date();
    return jet::toJetDate(d.year(), d.month(), d.day(), dateTime.time().msecsSinceStartOfDay());
}

QVariant Dataset::typed(const QVariant &raw, FieldKind kind)
{
    if (raw.isNull())
        return {};
    switch (kind) {
    case FieldKind::Integer:
        if (raw.typeId() == QMetaType::LongLong)
            return raw;
        return raw; // a real stays a real: rounding would change the value
    case FieldKind::Real:
        if (isNumber(raw))
            return QVariant(raw.toDouble());
        return raw;
    case FieldKind::Date:
        if (isNumber(raw))
            return dateFromJet(raw.toDouble());
        return raw;
    case FieldKind::Bool:
        if (isNumber(raw))
            return QVariant(raw.toDouble() != 0);
        return raw;
    case FieldKind::Bytes:
        return raw;
    case FieldKind::Text:
        if (raw.typeId() == QMetaType::QString)
            return raw;
        return raw;
    }
    return raw;
}

QString Dataset::displayText(const QVariant &v, FieldKind kind)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return shortDateText(v.toDate());
    case QMetaType::QDateTime:
        return dateTimeText(v.toDateTime());
    case QMetaType::Bool:
        return v.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray:
        return kind == FieldKind::Bytes ? u"(BLOB)"_s : QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

QVariant Dataset::value(const QString &column) const
{
    int f;
    const QVariant raw = rawCurrent(column, &f);
    return f < 0 ? QVariant() : typed(raw, m_fields[size_t(f)].kind);
}

QVariant Dataset::valueAt(int row, int field) const
{
    if (field < 0 || field >= fieldCount())
        return {};
    return typed(rawAt(row, field), m_fields[size_t(field)].kind);
}

QString Dataset::textAt(int row, int field) const
{
    if (field < 0 || field >= fieldCount())
        return {};
    return displayText(valueAt(row, field), m_fields[size_t(field)].kind);
}

QString Dataset::asText(const QString &column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    return displayText(v, FieldKind::Text);
}

qint64 Dataset::asInteger(const QString &column) const
{
    int f;
    const QVariant raw = rawCurrent(column, &f);
    if (raw.isNull())
        return 0;
    switch (raw.typeId()) {
    case QMetaType::LongLong:
        return raw.toLongLong();
    case QMetaType::Double:
        return m_fields[size_t(f)].kind == FieldKind::Date ? qint64(std::trunc(raw.toDouble()))
                                                           : qRound64(raw.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        const QString t = raw.toString().trimmed();
        const qint64 i = t.toLongLong(&ok);
        if (ok)
            return i;
        const double d = t.toDouble(&ok);
        return ok ? qRound64(d) : 0;
    }
    default:
        return 0;
    }
}

double Dataset::asDouble(const QString &column) const
{
    int f;
    const QVariant raw = rawCurrent(column, &f);
    if (raw.isNull())
        return 0;
    if (isNumber(raw))
        return raw.toDouble();
    if (raw.typeId() == QMetaType::QString)
        return raw.toString().trimmed().toDouble();
    return 0;
}

bool Dataset::asBool(const QString &column) const
{
    int f;
    const QVariant raw = rawCurrent(column, &f);
    if (raw.isNull())
        return false;
    if (isNumber(raw))
        return raw.toDouble() != 0;
    if (raw.typeId() == QMetaType::QString) {
        const QString t = raw.toString().trimmed();
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            return d != 0;
        return t.compare(u"true"_s, Qt::CaseInsensitive) == 0 || t.compare(u"yes"_s, Qt::CaseInsensitive) == 0
               || t.compare(u"да"_s, Qt::CaseInsensitive) == 0;
    }
    return false;
}

QDateTime Dataset::asDateTime(const QString &column) const
{
    int f;
    const QVariant raw = rawCurrent(column, &f);
    if (raw.isNull())
        return {};
    QVariant v;
    if (isNumber(raw)) {
        v = dateFromJet(raw.toDouble());
    } else if (raw.typeId() == QMetaType::QString) {
        const QString t = raw.toString().trimmed();
        QDate d = QDate::fromString(t, u"dd.MM.yyyy"_s);
        if (!d.isValid())
            d = QDate::fromString(t, Qt::ISODate);
        v = d.isValid() ? QVariant(d) : QVariant();
    }
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    return v.toDateTime();
}

QDate Dataset::asDate(const QString &column) const
{
    return asDateTime(column).date();
}

QByteArray Dataset::asBytes(const QString &column) const
{
    int f;
    const QVariant raw = rawCurrent(column, &f);
    if (raw.isNull())
        return {};
    if (raw.typeId() == QMetaType::QByteArray)
        return raw.toByteArray();
    if (raw.typeId() == QMetaType::QString)
        return raw.toString().toUtf8();
    return {};
}

bool Dataset::isNull(const QString &column) const
{
    int f;
    return rawCurrent(column, &f).isNull();
}

// --- Master and detail -----------------------------------------------------------------------

void Dataset::setMaster(Dataset *master, const QString &masterColumn, const QString &detailColumn)
{
    setMaster(master, [masterColumn](const Dataset &m) { return m.value(masterColumn); }, detailColumn);
}

void Dataset::setMaster(Dataset *master, const MasterValue &masterValue, const QString &detailColumn)
{
    clearMaster();
    m_master = master;
    m_masterValue = masterValue;
    m_detailColumn = detailColumn;
    connectMaster();
    if (m_open) {
        resolveDetailField();
        m_masterKeyValid = false;
        onMasterChanged();
    }
}

void Dataset::resolveDetailField()
{
    m_detailField = -1;
    if (!m_master && !m_masterValue)
        return;
    m_detailField = fieldIndex(m_detailColumn);
    if (m_detailField < 0 || m_detailField >= m_columnCount)
        throw SqlError(u"Поле не найдено: %1"_s.arg(m_detailColumn));
}

void Dataset::connectMaster()
{
    if (!m_master)
        return;
    m_masterConnections.push_back(connect(m_master, &Dataset::reset, this, &Dataset::onMasterChanged));
    m_masterConnections.push_back(connect(m_master, &Dataset::currentRowChanged, this, &Dataset::onMasterChanged));
    m_masterConnections.push_back(connect(m_master, &QObject::destroyed, this, &Dataset::onMasterChanged));
}

void Dataset::clearMaster()
{
    for (const QMetaObject::Connection &c : m_masterConnections)
        disconnect(c);
    m_masterConnections.clear();
    const bool had = m_master || m_masterValue;
    m_master = nullptr;
    m_masterValue = nullptr;
    m_detailColumn.clear();
    m_detailField = -1;
    if (had && m_open) {
        if (m_mode == Mode::Table)
            selectTableRows();
        else
            selectStatementRows();
        applyOpenState();
    }
}

bool Dataset::masterValue(QVariant *value) const
{
    if (!m_master || !m_masterValue || !m_master->isOpen() || m_master->recNo() == 0)
        return false;
    *value = toStorage(m_masterValue(*m_master));
    return true;
}

void Dataset::onMasterChanged()
{
    if (!m_open)
        return;
    QVariant key;
    bool valid = false;
    try {
        valid = masterValue(&key);
    } catch (const SqlError &) {
        valid = false;
    }
    if (valid == m_masterKeyValid && (!valid || (key.isNull() && m_masterKey.isNull())
                                      || (!key.isNull() && !m_masterKey.isNull()
                                          && compareStorage(key, m_masterKey) == 0
                                          && key.typeId() == m_masterKey.typeId())))
        return;
    try {
        if (m_mode == Mode::Table)
            selectTableRows();
        else
            selectStatementRows();
    } catch (const SqlError &) {
        // The master moved to a row the detail cannot follow: show no rows.
        m_rowids.clear();
        m_identityRows = m_mode == Mode::Table;
        m_identityCount = 0;
        m_order.clear();
    }
    applyOpenState();
}

// --- The table's last change -------------------------------------------------------------------

QDateTime Dataset::tableLastChanged() const
{
    if (m_mode != Mode::Table)
        throw SqlError(u"Набор данных не является таблицей"_s);
    requireDatabase();
    const double d = m_database->tableLastChanged(m_table);
    const QVariant v = dateFromJet(d);
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    return v.toDateTime();
}

// --- Suspending the views ----------------------------------------------------------------------

void Dataset::disableControls()
{
    if (m_disableCount++ == 0)
        emit suspended();
}

void Dataset::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    emit resumed();
    const bool reset = m_pendingReset;
    const bool row = m_pendingRowChange;
    m_pendingReset = m_pendingRowChange = false;
    if (reset)
        emit this->reset();
    if (row || reset)
        emit currentRowChanged();
}

void Dataset::notifyReset()
{
    if (m_disableCount > 0)
        m_pendingReset = true;
    else
        emit reset();
}

void Dataset::notifyRowChanged()
{
    if (m_disableCount > 0)
        m_pendingRowChange = true;
    else
        emit currentRowChanged();
}

} // namespace lineo
