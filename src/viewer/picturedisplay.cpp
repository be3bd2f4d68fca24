/*
 * Works out the drawn size first and the origin from it.
 */
#include "picturedisplay.h"

namespace lineo {

QRect PictureDisplay::target(const QSize &picture, const QSize &area) const
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    QSize size = picture;
    const bool larger = picture.width() > area.width() || picture.height() > area.height();
    // In an 800x600 area, 1600x900 becomes 800x450 with proportions kept.
    if (scaled || (proportional && larger)) {
        if (proportional)
            size.scale(area, Qt::KeepAspectRatio);
        else
            size = area;
        // Integer scaling can reach zero: 5000x2 fitted into 100x100 would have height 0.
        size = size.expandedTo(QSize(1, 1));
    }
    QPoint origin(0, 0);
    if (centred)
        origin = QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
    return QRect(origin, size);
}

} // namespace lineo
