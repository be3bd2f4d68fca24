/*
 * Presents a Dataset to Qt views through a cached shape: refresh() copies the column-to-field map,
 * the titles and the row count, and these change only inside a model reset or a row insertion. The
 * dataset's signals drive those changes, and the handlers do nothing while its controls are
 * disabled. Cell values are not cached; data() reads them from the dataset on demand. Requests
 * from views go the other way, with sort() and setCurrentRow() passing them on to the dataset.
 */
#include "datasetmodel.h"

#include "db/base/error.h"

using namespace Qt::StringLiterals;

namespace lineo {

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent) {}

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent) : QAbstractTableModel(parent)
{
    setDataset(dataset);
}

void DatasetModel::setDataset(Dataset *dataset)
{
    beginResetModel();
    // Dropping the old connections first keeps a former dataset from resetting this model, and
    // keeps a dataset that is set twice from running each handler twice.
    for (const QMetaObject::Connection &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    if (dataset) {
        m_connections.push_back(connect(dataset, &Dataset::reset, this, &DatasetModel::onReset));
        m_connections.push_back(connect(dataset, &Dataset::currentRowChanged, this, &DatasetModel::onRowChanged));
        m_connections.push_back(connect(dataset, &Dataset::resumed, this, &DatasetModel::onResumed));
        m_connections.push_back(connect(dataset, &Dataset::rowsFetched, this, &DatasetModel::onRowsFetched));
        // QPointer is already null when destroyed is emitted, so onReset() passes its check and
        // refresh() leaves the model without rows.
        m_connections.push_back(connect(dataset, &QObject::destroyed, this, &DatasetModel::onReset));
    }
    refresh();
    endResetModel();
}

void DatasetModel::setColumns(const std::vector<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    refresh();
    endResetModel();
}

// Caches the shape of the dataset; the model reports only what it last announced.
void DatasetModel::refresh()
{
    m_fields.clear();
    m_titles.clear();
    const Dataset *d = m_dataset;
    const bool open = d && d->isOpen();
    if (m_columns.empty()) {
        if (open)
            for (int f = 0; f < d->fieldCount(); ++f) {
                m_fields.push_back(f);
                m_titles.push_back(d->field(f).name);
            }
    } else {
        for (const Column &c : m_columns) {
            // With a closed dataset the configured columns map to -1 but keep their titles: two of
            // them give columnCount() 2 and rowCount() 0.
            m_fields.push_back(open ? d->fieldIndex(c.field) : -1);
            m_titles.push_back(c.title.isEmpty() ? c.field : c.title);
        }
    }
    m_rows = open ? d->recordCount() : 0;
}

void DatasetModel::onReset()
{
    // The cache keeps its old shape while controls are disabled; onResumed() catches up with one
    // full reset.
    if (m_dataset && m_dataset->controlsDisabled())
        return;
    beginResetModel();
    refresh();
    endResetModel();
}

void DatasetModel::onResumed()
{
    onReset();
}

// The rows announced so far stay as they are; what the dataset has beyond them is appended.
void DatasetModel::onRowsFetched()
{
    if (!m_dataset || m_dataset->controlsDisabled() || !m_dataset->isOpen())
        return;
    const int rows = m_dataset->recordCount();
    if (rows <= m_rows)
        return;
    // With 200 rows announced and 300 in the dataset, this inserts rows 200 to 299. m_rows may
    // change only between the begin and end calls, because views compare rowCount() with what was
    // announced.
    beginInsertRows(QModelIndex(), m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

void DatasetModel::onRowChanged()
{
    if (m_dataset && m_dataset->controlsDisabled())
        return;
    emit currentRowChanged(currentRow());
}

int DatasetModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < int(m_fields.size()) ? m_fields[size_t(column)] : -1;
}

// Searches the dataset's own field names first, then the configured names, which still finds a
// column whose field is absent or whose dataset is closed.
int DatasetModel::columnOfField(const QString &field) const
{
    const QString key = identifierKey(field);
    if (m_dataset)
        for (size_t c = 0; c < m_fields.size(); ++c)
            if (m_fields[c] >= 0 && m_fields[c] < m_dataset->fieldCount()
                && identifierKey(m_dataset->field(m_fields[c]).name) == key)
                return int(c);
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (identifierKey(m_columns[c].field) == key)
            return int(c);
    return -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_dataset || index.row() >= m_rows || index.column() >= int(m_fields.size()))
        return {};
    const int f = m_fields[size_t(index.column())];
    // A field of -1 arises only from configured columns, so m_columns has an entry at the same
    // index.
    if (role == FieldNameRole)
        return f >= 0 ? QVariant(m_dataset->field(f).name) : QVariant(m_columns[size_t(index.column())].field);
    if (f < 0 || f >= m_dataset->fieldCount())
        return {};
    const Dataset::FieldKind kind = m_dataset->field(f).kind;
    switch (role) {
    case Qt::DisplayRole:
        // A Bool field gives no text, because its value is shown through Qt::CheckStateRole
        // instead.
        if (kind == Dataset::FieldKind::Bool)
            return {};
        return m_dataset->textAt(index.row(), f);
    case Qt::EditRole:
        return m_dataset->valueAt(index.row(), f);
    case Qt::CheckStateRole:
        if (kind != Dataset::FieldKind::Bool)
            return {};
        return m_dataset->valueAt(index.row(), f).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (kind == Dataset::FieldKind::Integer || kind == Dataset::FieldKind::Real)
            return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && section < m_rows)
            return section + 1;
        return {};
    }
    if (section < 0 || section >= int(m_titles.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_titles[size_t(section)];
    if (role == FieldNameRole) {
        const int f = m_fields[size_t(section)];
        if (m_dataset && f >= 0 && f < m_dataset->fieldCount())
            return m_dataset->field(f).name;
        return section < int(m_columns.size()) ? QVariant(m_columns[size_t(section)].field) : QVariant();
    }
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const int field = fieldOfColumn(index.column());
    // The flag goes by the field's kind, not by the value. setData() is not overridden, so a click
    // on the box changes nothing in the dataset.
    if (m_dataset && field >= 0 && field < m_dataset->fieldCount()
        && m_dataset->field(field).kind == Dataset::FieldKind::Bool)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void DatasetModel::sort(int column, Qt::SortOrder order)
{
    const int f = fieldOfColumn(column);
    if (!m_dataset || !m_dataset->isOpen() || f < 0 || m_dataset->isEmpty())
        return;
    const QString name = m_dataset->field(f).name;
    try {
        // The brackets keep a name with spaces together: field Order Date, descending, becomes
        // "[Order Date] DESC".
        m_dataset->sortBy(u"["_s + name + (order == Qt::DescendingOrder ? u"] DESC"_s : u"] ASC"_s));
    } catch (const SqlError &e) {
        // Views call sort() from their event handlers, where an exception must not pass.
        emit errorOccurred(e.message());
    }
}

int DatasetModel::currentRow() const
{
    if (!m_dataset || !m_dataset->isOpen())
        return -1;
    // recNo() counts from 1 and model rows from 0, so a recNo() of 0 gives -1. A row the dataset
    // has but the model has not yet announced also gives -1.
    const int r = m_dataset->recNo() - 1;
    return r < m_rows ? r : -1;
}

bool DatasetModel::setCurrentRow(int row)
{
    if (!m_dataset || !m_dataset->isOpen() || row < 0 || row >= m_rows)
        return false;
    return m_dataset->moveTo(row + 1);
}

} // namespace lineo
