#include "datasetlinks.h"

#include "dataset.h"
#include "datasetvalues.h"

#include "db/sql/sqlcatalog.h"

using namespace Qt::StringLiterals;

namespace lineo {

namespace storage {

void addLookupRow(LookupTable &table, int row, const QVariant &key, const QVariant &value)
{
    const EqualityKeys k = equalityKeys(key);
    if (!table.contains(k.own))
        table.insert(k.own, {row, value});
    if (!k.number.isEmpty() && !table.contains(u"x"_s + k.number))
        table.insert(u"x"_s + k.number, {row, value});
}

QVariant lookupIn(const LookupTable &table, const QVariant &raw)
{
    if (raw.isNull())
        return {};
    const EqualityKeys k = equalityKeys(raw);
    const auto own = table.constFind(k.own);
    const auto other = isNumber(raw) ? table.constFind(u"x"_s + k.own)
                                     : (k.number.isEmpty() ? table.constEnd() : table.constFind(k.number));
    if (own == table.constEnd())
        return other == table.constEnd() ? QVariant() : other->second;
    if (other == table.constEnd() || own->first < other->first)
        return own->second;
    return other->second;
}

} // namespace storage

using namespace storage;

// --- Lookup fields ---------------------------------------------------------------------------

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
        if (!key.isNull())
            addLookupRow(l.values, r, key, src->rawAt(r, rc));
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

} // namespace lineo
