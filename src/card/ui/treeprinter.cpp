#include "treeprinter.h"

#include "shell/gridprintpreview.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QIcon>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTreeView>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lineo {

TreePrinter::TreePrinter(const QTreeView *view) : m_view(view), m_font(view->font()) {}

QList<TreePrinter::Row> TreePrinter::visibleRows(const QTreeView *view)
{
    QList<Row> rows;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return rows;
    // Depth first, children after their node, only below expanded nodes.
    std::vector<std::pair<QModelIndex, int>> stack;
    for (int r = model->rowCount() - 1; r >= 0; --r)
        stack.emplace_back(model->index(r, 0), 0);
    while (!stack.empty()) {
        const auto [index, depth] = stack.back();
        stack.pop_back();
        rows.append({index, depth});
        if (!view->isExpanded(index))
            continue;
        for (int r = model->rowCount(index) - 1; r >= 0; --r)
            stack.emplace_back(model->index(r, 0, index), depth + 1);
    }
    return rows;
}

// The columns are as wide as their printed texts need; a tree wider than the page is printed
// in a smaller font (down to MinScale of the view's), and what still does not fit is cut.
int TreePrinter::paginate(const QPaintDevice *device, const QRectF &area)
{
    constexpr double MinScale = 0.6;
    m_area = area;
    m_rows = visibleRows(m_view);
    const double dpiScale = device->logicalDpiX() / 96.0;
    QFont base = m_view->font();
    if (base.pointSizeF() <= 0)
        base.setPointSizeF(9);

    QList<int> columns;
    const QHeaderView *header = m_view->header();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!m_view->isColumnHidden(c))
            columns.append(c);
    }
    // The widest text of each column and the deepest indentation, at the view's font.
    const auto measure = [&](const QFont &font, QList<double> &widths) {
        const QFontMetricsF fm(QFont(font, device));
        m_rowHeight = std::ceil(fm.height() * 1.35);
        m_padding = fm.averageCharWidth() * 0.5;
        m_icon = std::min(16.0 * dpiScale, m_rowHeight * 0.9);
        m_indent = m_view->indentation() * dpiScale * font.pointSizeF() / base.pointSizeF();
        widths = QList<double>(columns.size(), 0.0);
        for (const Row &row : m_rows)
            for (int c = 0; c < columns.size(); ++c) {
                double w = fm.horizontalAdvance(row.index.siblingAtColumn(columns[c]).data().toString()) + 2 * m_padding;
                if (c == 0)
                    w += row.depth * m_indent + m_icon + m_padding;
                widths[c] = std::max(widths[c], w);
            }
    };
    QList<double> widths;
    m_font = base;
    measure(m_font, widths);
    double total = 0;
    for (double w : widths)
        total += w;
    if (total > area.width() && total > 0) {
        const double scale = std::max(MinScale, area.width() / total);
        m_font.setPointSizeF(base.pointSizeF() * scale);
        measure(m_font, widths);
        total = 0;
        for (double w : widths)
            total += w;
        // Still too wide: the widest column gives way.
        if (total > area.width()) {
            const auto widest = std::max_element(widths.begin(), widths.end());
            *widest = std::max(0.0, *widest - (total - area.width()));
        }
    }
    m_columns.clear();
    for (int c = 0; c < columns.size(); ++c)
        m_columns.append({columns[c], widths[c]});
    m_rowsPerPage = std::max(1, int(area.height() / m_rowHeight));
    return std::max(1, int((m_rows.size() + m_rowsPerPage - 1) / m_rowsPerPage));
}

void TreePrinter::paintPage(QPainter &painter, int index) const
{
    const QAbstractItemModel *model = m_view->model();
    if (!model)
        return;
    painter.save();
    painter.setFont(QFont(m_font, painter.device()));
    const QColor text = m_view->palette().color(QPalette::Text);
    const int first = index * m_rowsPerPage;
    const int end = std::min<int>(int(m_rows.size()), first + m_rowsPerPage);
    double y = m_area.top();
    for (int r = first; r < end; ++r, y += m_rowHeight) {
        const Row &row = m_rows[r];
        if (!row.index.isValid())
            continue;
        double x = m_area.left();
        for (int c = 0; c < m_columns.size(); ++c) {
            const Column &col = m_columns[c];
            const QModelIndex cell = row.index.siblingAtColumn(col.model);
            QRectF box(x, y, col.width, m_rowHeight);
            x += col.width;
            painter.save();
            painter.setClipRect(box);
            QRectF content = box.adjusted(m_padding, 0, -m_padding, 0);
            if (c == 0) {
                content.setLeft(content.left() + row.depth * m_indent);
                const QIcon icon = cell.data(Qt::DecorationRole).value<QIcon>();
                if (!icon.isNull()) {
                    const QRectF target(content.left(), y + (m_rowHeight - m_icon) / 2, m_icon, m_icon);
                    icon.paint(&painter, target.toAlignedRect());
                }
                content.setLeft(content.left() + m_icon + m_padding);
            }
            const QVariant fg = cell.data(Qt::ForegroundRole);
            painter.setPen(fg.canConvert<QBrush>() ? fg.value<QBrush>().color() : text);
            const QString s = painter.fontMetrics().elidedText(cell.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                               int(content.width()));
            painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, s);
            painter.restore();
        }
    }
    painter.restore();
}

int TreePrinter::print(QPagedPaintDevice *device)
{
    QPainter painter;
    if (!painter.begin(device))
        return 0;
    const QRectF area(QPointF(0, 0), QSizeF(device->width(), device->height()));
    const int pages = paginate(device, area);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            device->newPage();
        paintPage(painter, p);
    }
    painter.end();
    return pages;
}

bool TreePrinter::exportPdf(const QTreeView *view, const QString &fileName)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(fileName);
    pdf.setDocName(QFileInfo(fileName).completeBaseName());
    pdf.setPageSize(QPageSize(QPageSize::A4));
    TreePrinter job(view);
    return job.print(&pdf) > 0 && QFileInfo(fileName).size() > 0;
}

void TreePrinter::preview(const QTreeView *view, QWidget *parent)
{
    showPrintPreview(
        parent, printCaptionOf(parent),
        [view](QPrinter *p) {
            TreePrinter job(view);
            job.print(p);
        },
        [view](const QString &fileName) { return exportPdf(view, fileName); });
}

} // namespace lineo
