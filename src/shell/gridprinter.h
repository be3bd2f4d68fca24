#pragma once
// Prints a grid: its visible columns (with two-level titles where a title holds "|"), its
// rows in the model's current order, title lines above the grid on the first page and page
// header and footer texts with the tokens "&[page]", "&[Pages]" and "%[Today]". Pages are
// laid out first, so the page count is known on every page. Paints on any paged device
// (a printer, a PDF writer, the preview's pages).

#include <QAbstractItemModel>
#include <QColor>
#include <QDate>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QString>
#include <QStringList>

#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace lineo {

struct GridPrintColumn
{
    int modelColumn = 0;
    QString title;        // "Год|Рожд." prints "Год" over the columns that share it
    int width = 80;       // the column's width on screen, in pixels at 96 dpi
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

struct GridPrintOptions
{
    QStringList titleLines;        // above the grid, first page
    QString headerLeft, headerCenter, headerRight;
    QString footerLeft, footerCenter, footerRight;
    QMarginsF marginsMm{1, 1, 1, 1}; // inside the printable area
    bool fitToPageWidth = false;   // scale the columns down to the page width
    bool colored = false;          // the model's colours (and the alternate row colour)
    bool stretchRows = false;      // rows as high as their wrapped text
    bool optimalColumnWidths = false; // columns as wide as their texts instead of the grid's widths
    QColor alternateRowColor;      // every second row, when colored and valid
    QFont font;                    // the grid's font; point size kept on paper
    QDate today;                   // for %[Today]; default: the current date
};

class GridPrinter
{
public:
    GridPrinter(const QAbstractItemModel *model, QList<GridPrintColumn> columns, GridPrintOptions options = {});

    // Prints every page; returns the page count, 0 when the device cannot be painted on.
    int print(QPagedPaintDevice *device);

    // Lays the grid out on pages of the given area of a device (its units) and returns the
    // page count; paintPage() then draws page index (from 0). For previews and tests.
    int paginate(const QPaintDevice *device, const QRectF &area);
    void paintPage(QPainter &painter, int index) const;

    struct PageSpan
    {
        int firstRow = 0, endRow = 0;       // model rows [firstRow, endRow)
        int firstColumn = 0, endColumn = 0; // printed columns
    };
    PageSpan pageSpan(int index) const;

    // After paginate(): the printed columns' widths (device units) and the fonts of the cells
    // and of the column titles. Fitting to the page width keeps every title whole, widening
    // narrow columns from the wider ones and, when the titles need more than the page, making
    // the print's font smaller.
    QList<double> columnWidths() const;
    QFont cellFont() const;
    QFont headerFont() const;
    double cellPadding() const;

    // The page text with its tokens replaced.
    static QString substitute(const QString &text, int page, int pages, const QDate &today);

    // The top parts of two-level titles, as spans of adjacent columns: (first, count, text).
    struct Band
    {
        int first = 0;
        int count = 0;
        QString text;
    };
    static QList<Band> titleBands(const QList<GridPrintColumn> &columns);

private:
    struct Page
    {
        int firstRow = 0, endRow = 0;
        int firstColumn = 0, endColumn = 0;
        bool first = false;
    };
    struct Layout;

    const QAbstractItemModel *m_model;
    QList<GridPrintColumn> m_columns;
    GridPrintOptions m_options;
    std::shared_ptr<Layout> m_layout;
};

} // namespace lineo
