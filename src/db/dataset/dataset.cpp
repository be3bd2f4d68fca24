#include "dataset.h"

#include "datasetfetch.h"
#include "datasetvalues.h"

#include "db/connection/lineodatabase.h"
#include "db/sql/jetsql.h"
#include "db/sql/sqlcatalog.h"

#include <QTime>

#include <sqlite3.h>

#include <algorithm>

// The parts of Dataset: this file holds what it shows, its parameters, sort and position;
// datasetvalues.cpp the typed values; datasetlinks.cpp lookup fields and master and detail;
// datasetfetch.cpp opening, fetching and reading rows.

using namespace Qt::StringLiterals;

namespace lineo {

using namespace storage;
using namespace datasetsql;

namespace {

QString notConnectedMessage()
{
    return u"Нет соединения с базой данных: база данных не открыта"_s;
}

QString closedDatasetMessage()
{
    return u"Набор данных закрыт"_s;
}

} // namespace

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

// --- Sort ------------------------------------------------------------------------------------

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
                conditions << sqlite::quotedUtf8(m_fields[size_t(m_detailField)].name) + " = :lineo_master";
            conditions << sqlite::quotedUtf8(m_fields[size_t(f)].name) + " = :lineo_key";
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
