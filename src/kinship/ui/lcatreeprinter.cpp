#include "lcatreeprinter.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

constexpr double RowHeight = 20;   // at 96 dpi, as on screen
constexpr double Indent = 18;
constexpr double Padding = 4;
constexpr double MinimumPointSize = 9;

} // namespace

LcaTreePrinter::LcaTreePrinter(std::vector<LcaTreeNode> nodes, int personWidth, int levelWidth, QFont font)
    : m_nodes(std::move(nodes)), m_personWidth(std::max(personWidth, 1)), m_levelWidth(std::max(levelWidth, 1)),
      m_font(std::move(font))
{
    // In points on paper whatever the screen's size unit, and not below what reads on paper.
    if (m_font.pointSizeF() <= 0)
        m_font.setPointSizeF(std::max(1, m_font.pixelSize()) * 72.0 / 96.0);
    m_font.setPointSizeF(std::max(m_font.pointSizeF(), MinimumPointSize));
}

int LcaTreePrinter::paginate(const QPaintDevice *device, const QRect &area)
{
    m_area = area;
    m_scale = device ? device->logicalDpiY() / 96.0 : 1.0;
    m_rowHeight = RowHeight * m_scale;
    // The screen's widths, narrowed to the page when they do not fit.
    const double wanted = (m_personWidth + m_levelWidth) * m_scale;
    const double fit = wanted > area.width() ? area.width() / wanted : 1.0;
    m_personColumn = m_personWidth * m_scale * fit;
    m_levelColumn = m_levelWidth * m_scale * fit;
    m_rowsPerPage = std::max(1, int(area.height() / m_rowHeight) - 1);
    m_pages = std::max<int>(1, int((m_nodes.size() + size_t(m_rowsPerPage) - 1) / size_t(m_rowsPerPage)));
    return m_pages;
}

void LcaTreePrinter::paintPage(QPainter &painter, int page) const
{
    painter.save();
    painter.translate(m_area.topLeft());
    QFont font = m_font;
    const QPen line(QColor(160, 160, 160), std::max(1.0, m_scale * 0.75));

    // The column header.
    const QRectF person(0, 0, m_personColumn, m_rowHeight);
    const QRectF level(m_personColumn, 0, m_levelColumn, m_rowHeight);
    painter.setFont(font);
    for (const auto &[cell, title] : {std::pair{person, u"Персона"_s}, std::pair{level, u"Колено"_s}}) {
        painter.fillRect(cell, QColor(236, 233, 216));
        painter.setPen(line);
        painter.drawRect(cell);
        painter.setPen(Qt::black);
        painter.drawText(cell, Qt::AlignCenter, title);
    }

    const size_t first = size_t(page) * size_t(m_rowsPerPage);
    const size_t end = std::min(m_nodes.size(), first + size_t(m_rowsPerPage));
    // Where each node's row is on this page, for the lines to its parent.
    auto rowTop = [&](size_t i) { return m_rowHeight * (1 + double(i) - double(first)); };
    for (size_t i = first; i < end; ++i) {
        const LcaTreeNode &node = m_nodes[i];
        const double top = rowTop(i);
        const double x = Padding * m_scale + node.level * Indent * m_scale;
        const double middle = top + m_rowHeight / 2;
        if (node.parent >= 0) {
            // From the parent's line down to this row, then across to the text.
            const double parentX = Padding * m_scale + (node.level - 1) * Indent * m_scale + Indent * m_scale / 2;
            const double fromY = size_t(node.parent) >= first ? rowTop(size_t(node.parent)) + m_rowHeight : m_rowHeight;
            painter.setPen(QPen(QColor(128, 128, 128), std::max(1.0, m_scale * 0.5), Qt::DotLine));
            painter.drawLine(QPointF(parentX, fromY), QPointF(parentX, middle));
            painter.drawLine(QPointF(parentX, middle), QPointF(x - Padding * m_scale / 2, middle));
        }
        font.setBold(lcaNodeBold(node.kind));
        painter.setFont(font);
        painter.setPen(lcaNodeColor(node.kind));
        const QRectF text(x, top, std::max(1.0, m_personColumn - x - Padding * m_scale), m_rowHeight);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(node.text, Qt::ElideRight, int(text.width())));
        font.setBold(false);
        painter.setFont(font);
        painter.setPen(QColor(0, 64, 128));
        painter.drawText(QRectF(m_personColumn, top, m_levelColumn, m_rowHeight), Qt::AlignCenter,
                         QString::number(node.level));
        painter.setPen(line);
        painter.drawLine(QPointF(0, top + m_rowHeight), QPointF(m_personColumn + m_levelColumn, top + m_rowHeight));
    }
    painter.restore();
}

int LcaTreePrinter::print(QPagedPaintDevice *device)
{
    QPainter painter;
    if (!device || !painter.begin(device))
        return 0;
    const int pages = paginate(device, QRect(0, 0, device->width(), device->height()));
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device->newPage();
        paintPage(painter, page);
    }
    painter.end();
    return pages;
}

} // namespace lineo
