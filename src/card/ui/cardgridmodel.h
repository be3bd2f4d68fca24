#pragma once
// The model of a grid of the card: dates shown as dd.mm.yyyy without a time, and, where the
// window asks for it, a background and a text colour per row.

#include "db/dataset/datasetmodel.h"

#include <QColor>

#include <functional>
#include <utility>

namespace lineo {

class CardGridModel : public DatasetModel
{
    Q_OBJECT
public:
    // Background and text colour of a row; invalid colours leave the grid's own.
    using RowColours = std::function<std::pair<QColor, QColor>(int row)>;

    explicit CardGridModel(Dataset *dataset, QObject *parent = nullptr);

    void setRowColours(RowColours colours) { m_colours = std::move(colours); }
    // The colours changed: every cell is drawn again.
    void recolour();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    RowColours m_colours;
};

} // namespace lineo
