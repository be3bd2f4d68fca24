#pragma once
// Prints the descendant tree of a common ancestor with its column header ("Персона",
// "Колено") at the top of every page: each node on its own row, indented by its level, with
// the tree's lines, the colours and weights of the screen. Paints on any paged device (a
// printer, a PDF writer) and, page by page, on any painter (the preview, tests).

#include "lcatreenodes.h"

#include <QFont>
#include <QRect>

#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;

namespace lineo {

class LcaTreePrinter
{
public:
    // widths: the two columns on screen, pixels at 96 dpi; font: the tree's font.
    LcaTreePrinter(std::vector<LcaTreeNode> nodes, int personWidth, int levelWidth, QFont font);

    // Lays the rows out on pages of area (device pixels at the device's resolution) and
    // returns the page count (at least 1).
    int paginate(const QPaintDevice *device, const QRect &area);
    void paintPage(QPainter &painter, int page) const;
    // Every page; returns the page count, 0 when the device cannot be painted on.
    int print(QPagedPaintDevice *device);

    int rowsPerPage() const { return m_rowsPerPage; }

private:
    std::vector<LcaTreeNode> m_nodes;
    int m_personWidth;
    int m_levelWidth;
    QFont m_font;
    // The layout of paginate().
    QRect m_area;
    double m_scale = 1;
    double m_rowHeight = 20;
    double m_personColumn = 0;
    double m_levelColumn = 0;
    int m_rowsPerPage = 1;
    int m_pages = 1;
};

} // namespace lineo
