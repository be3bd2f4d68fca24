#pragma once
// Prints a card's tree as its view shows it: the rows that are visible (the expanded nodes'
// children, in the view's order) with their indentation, icons, texts and colours, the
// view's visible columns as wide as their texts (a smaller font when the page is narrower);
// no column header. Pages are laid out first; paints on any paged device (a printer, a PDF writer,
// the preview's pages).

#include <QFont>
#include <QList>
#include <QModelIndex>
#include <QRectF>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QTreeView;
class QWidget;

namespace lineo {

class TreePrinter
{
public:
    explicit TreePrinter(const QTreeView *view);

    // The rows as the view shows them: (index in column 0, depth below the top).
    struct Row
    {
        QModelIndex index;
        int depth = 0;
    };
    static QList<Row> visibleRows(const QTreeView *view);

    // Prints every page; returns the page count, 0 when the device cannot be painted on.
    int print(QPagedPaintDevice *device);

    // Lays the rows out on pages of the given area of a device and returns the page count.
    int paginate(const QPaintDevice *device, const QRectF &area);
    void paintPage(QPainter &painter, int index) const;
    int rowsPerPage() const { return m_rowsPerPage; }
    const QList<Row> &rows() const { return m_rows; }

    // The preview window (modal) with its print and PDF commands.
    static void preview(const QTreeView *view, QWidget *parent);
    static bool exportPdf(const QTreeView *view, const QString &fileName);

private:
    struct Column
    {
        int model = 0;
        double width = 0;    // device units
    };
    const QTreeView *m_view;
    QList<Row> m_rows;
    QList<Column> m_columns;
    QFont m_font;
    QRectF m_area;
    double m_rowHeight = 0;
    double m_indent = 0;
    double m_icon = 0;
    double m_padding = 0;
    int m_rowsPerPage = 1;
};

} // namespace lineo
