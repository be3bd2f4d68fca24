#pragma once
// The person list's model: the dataset's rows, with every cell of a bold row (a dynasty's
// founder in the dynasty mode) in a bold font, on screen and on paper.

#include "db/dataset/datasetmodel.h"

#include <QFont>

namespace lineo {

class KingsGridModel : public DatasetModel
{
    Q_OBJECT
public:
    KingsGridModel(int mode, QObject *parent = nullptr);

    // The font the bold rows are drawn in is this font made bold.
    void setBaseFont(const QFont &font) { m_font = font; }
    bool isBoldRow(int row) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    int m_mode;
    QFont m_font;
};

} // namespace lineo
