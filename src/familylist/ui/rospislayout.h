#pragma once
// Laying out and painting the paragraphs of a family-list document, shared by the view and
// by printing. Lengths of the document (margins, indents) are pixels at 96 dpi, scaled by
// `scale` for other devices; every line has the same height.

#include "familylist/ui/rospisdocument.h"

#include <QColor>

#include <memory>

class QFont;
class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPointF;
class QTextLayout;

namespace lineo {

class RospisLayout
{
public:
    // The height of every line: that of the taller of the plain and the bold face.
    static int lineHeight(const QFont &font, const QPaintDevice *device);
    static int indentOf(const RospisDocument::Block &block, double scale);
    // The space above a paragraph: the larger of its top margin and the previous one's bottom.
    static int gapBefore(const RospisDocument &doc, int block, double scale);
    // Lines of a paragraph not laid out yet: one per line break, more for a line that is
    // surely wider than `width`.
    static int estimatedLines(QStringView text, int width, double averageCharWidth);

    // The paragraph laid out to `width`, line n at n * lineHeight.
    static std::unique_ptr<QTextLayout> layoutBlock(const RospisDocument &doc, int block, const QFont &font,
                                                    const QColor &link, int width, int lineHeight,
                                                    const QPaintDevice *device);
    static void drawBullet(QPainter &painter, const QPointF &origin, int lineHeight, double scale, const QColor &color);

    // The whole document page by page, numbered at the foot; the number of pages, or 0 when
    // the device cannot be painted.
    static int print(const RospisDocument &doc, const QFont &font, QPagedPaintDevice *device);
};

} // namespace lineo
