#pragma once
// A table model over a Dataset: one row per dataset row in the dataset's order, one
// column per chosen field. Follows the dataset (open, close, re-sort, master moves, lookup
// sources) with model resets, and keeps still while the dataset's controls are disabled.
// Rows that an incremental fetch appends are inserted at the end, without a reset, so that
// the views keep their selection, current row and scroll position.

#include "dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <vector>

namespace lineo {

class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        FieldNameRole = Qt::UserRole + 1,   // header and cells: the field name of the column
    };

    struct Column
    {
        QString field;   // dataset field name (any letter case)
        QString title;   // header text; the field name when empty
    };

    explicit DatasetModel(QObject *parent = nullptr);
    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_dataset; }

    // The shown columns, in order. Without any, every field of the dataset is shown.
    void setColumns(const std::vector<Column> &columns);
    const std::vector<Column> &columns() const { return m_columns; }
    int fieldOfColumn(int column) const;         // dataset field index, -1 when absent
    int columnOfField(const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Re-sorts the dataset by the column's field and goes to its first row.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The dataset's current row as a model row (-1 when none), and moving it.
    int currentRow() const;
    bool setCurrentRow(int row);

signals:
    void currentRowChanged(int row);
    // sort() called by a view failed; the dataset keeps its order.
    void errorOccurred(const QString &message);

private:
    void refresh();
    void onReset();
    void onRowChanged();
    void onResumed();
    void onRowsFetched();

    QPointer<Dataset> m_dataset;
    std::vector<Column> m_columns;
    std::vector<int> m_fields;          // dataset field per shown column (-1 when absent)
    std::vector<QString> m_titles;
    int m_rows = 0;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace lineo
