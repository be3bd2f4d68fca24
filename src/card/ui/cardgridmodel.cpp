#include "cardgridmodel.h"

using namespace Qt::StringLiterals;

namespace lineo {

CardGridModel::CardGridModel(Dataset *dataset, QObject *parent) : DatasetModel(dataset, parent) {}

void CardGridModel::recolour()
{
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

QVariant CardGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && m_colours) {
        const auto [back, text] = m_colours(index.row());
        const QColor &c = role == Qt::BackgroundRole ? back : text;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    if (role == Qt::DisplayRole) {
        const QVariant v = DatasetModel::data(index, Qt::EditRole);
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(u"dd.MM.yyyy"_s);
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date().toString(u"dd.MM.yyyy"_s);
    }
    return DatasetModel::data(index, role);
}

} // namespace lineo
