#include "kingsgridmodel.h"

#include "lists/personlist.h"

namespace lineo {

KingsGridModel::KingsGridModel(int mode, QObject *parent) : DatasetModel(parent), m_mode(mode) {}

bool KingsGridModel::isBoldRow(int row) const
{
    const Dataset *ds = dataset();
    return ds && ds->isOpen() && row >= 0 && row < ds->recordCount() && PersonList::isBold(*ds, row, m_mode);
}

QVariant KingsGridModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::FontRole && index.isValid()) {
        if (!isBoldRow(index.row()))
            return {};
        QFont bold = m_font;
        bold.setBold(true);
        return bold;
    }
    return DatasetModel::data(index, role);
}

} // namespace lineo
