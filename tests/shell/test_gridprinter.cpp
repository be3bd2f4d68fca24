// The grid printer: page tokens, two-level titles, pages of rows and of columns, fitting
// to the page width and rows stretched to their text.
#include "shell/gridprinter.h"

#include "support/guiapplication.h"

#include "shell/twolevelheader.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

// An A4 page at 100 dpi.
QImage page()
{
    QImage image(827, 1169, QImage::Format_RGB32);
    // 3937 dots per metre is 100 dpi (3937 × 0.0254), so 827 by 1169 pixels stand for 8.27 by
    // 11.69 inches. Column widths and font metrics below depend on this resolution.
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(3937);
    // A new QImage has undefined pixels; the ink count in splitsRowsOverPagesInOrder compares with
    // pure white and needs a known background.
    image.fill(Qt::white);
    return image;
}

// Rows are numbered from 1 in column 0 and from 900 in column 1, so row index 39 holds "Персона
// 40" and "939". Column 2 repeats one text in every row: longText, or a short word when it is
// empty.
std::unique_ptr<QStandardItemModel> model(int rows, const QString &longText = {})
{
    auto m = std::make_unique<QStandardItemModel>(rows, 3);
    for (int r = 0; r < rows; ++r) {
        // The model takes ownership of the items.
        m->setItem(r, 0, new QStandardItem(u"Персона %1"_s.arg(r + 1)));
        m->setItem(r, 1, new QStandardItem(QString::number(900 + r)));
        m->setItem(r, 2, new QStandardItem(longText.isEmpty() ? u"Рюриковичи"_s : longText));
    }
    return m;
}

// Each entry is a model column, a title and a width in pixels at 96 dpi. The bar parts the upper
// title from the lower one. The widths add up to 410, about 427 pixels on the 100 dpi page, so all
// three columns fit across it.
const QList<GridPrintColumn> Columns = {{0, u"Имя"_s, 150}, {1, u"Год|Рожд."_s, 60}, {2, u"Год|Смерти"_s, 200}};

TEST(GridPrinter, substitutesThePageTokens)
{
    // The tokens for the page and the page count are written here in different letter case. The
    // page number is printed as passed, 2 as 2, while pageSpan and paintPage count pages from 0.
    EXPECT_EQ(GridPrinter::substitute(u"Страница &[page] из &[Pages], %[Today]"_s, 2, 7, QDate(2026, 12, 21)),
              u"Страница 2 из 7, 21.12.2026"_s);
}

TEST(GridPrinter, groupsTheUpperTitlesOfAdjacentColumns)
{
    const QList<GridPrintColumn> columns = {{0, u"Имя"_s}, {1, u"Год|Начала"_s}, {2, u"Год|Конца"_s},
                                            {3, u"Дата|Начала"_s}, {4, u"Дата|Конца"_s}, {5, u"Год|Снова"_s}};
    // Column 0 has no upper title and gives no band. Columns 1 and 2 share one, 3 and 4 the next;
    // column 5 repeats "Год" but is cut off from the first by "Дата", so it starts a band of its
    // own.
    const auto bands = GridPrinter::titleBands(columns);
    ASSERT_EQ(bands.size(), 3);
    EXPECT_EQ(bands[0].first, 1);
    EXPECT_EQ(bands[0].count, 2);
    EXPECT_EQ(bands[0].text, u"Год"_s);
    EXPECT_EQ(bands[1].text, u"Дата"_s);
    EXPECT_EQ(bands[2].first, 5);
    EXPECT_EQ(bands[2].count, 1);
}

TEST(GridPrinter, splitsRowsOverPagesInOrder)
{
    const auto m = model(300);
    GridPrintOptions o;
    o.titleLines = {u"Поиск исторических персон"_s};
    o.footerRight = u"Страница &[page] из &[Pages]"_s;
    GridPrinter printer(m.get(), Columns, o);
    QImage image = page();
    const int pages = printer.paginate(&image, QRectF(0, 0, image.width(), image.height()));
    // More than two pages are needed for the comparison below: page 1 must be a full page, not the
    // partly filled last one.
    ASSERT_GT(pages, 2);
    int next = 0;
    for (int i = 0; i < pages; ++i) {
        const auto span = printer.pageSpan(i);
        // Spans are half-open: each page starts at the row where the one before ended. With the
        // start at 0 and the end at 300, no row is lost or printed twice.
        EXPECT_EQ(span.firstRow, next);
        EXPECT_GT(span.endRow, span.firstRow);
        EXPECT_EQ(span.endColumn, 3);
        next = span.endRow;
    }
    EXPECT_EQ(next, 300);
    // The first page carries the title, so it holds fewer rows than the second.
    EXPECT_LT(printer.pageSpan(0).endRow, printer.pageSpan(1).endRow - printer.pageSpan(1).firstRow);

    QPainter painter(&image);
    printer.paintPage(painter, 0);
    painter.end();
    int inked = 0;
    // Every third pixel each way gives 276 × 390 = 107640 samples, so the limit of 1000 asks for
    // ink on about one percent of them.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            inked += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 1000);
}

TEST(GridPrinter, wideGridsFitOrSpillToColumnPages)
{
    const auto m = model(10);
    const QList<GridPrintColumn> wide = {{0, u"Имя"_s, 500}, {1, u"Год"_s, 400}, {2, u"Дом"_s, 500}};
    QImage image = page();
    const QRectF area(0, 0, image.width(), image.height());

    // At 100 dpi the columns are about 521, 417 and 521 pixels wide. Two neighbours need 938 of
    // the 827 available, so each column gets its own page, and all ten rows are repeated on each.
    GridPrinter spill(m.get(), wide);
    ASSERT_EQ(spill.paginate(&image, area), 3);
    EXPECT_EQ(spill.pageSpan(0).endColumn, 1);
    EXPECT_EQ(spill.pageSpan(1).firstColumn, 1);
    EXPECT_EQ(spill.pageSpan(2).endRow, 10);

    GridPrintOptions fit;
    fit.fitToPageWidth = true;
    GridPrinter fitted(m.get(), wide, fit);
    ASSERT_EQ(fitted.paginate(&image, area), 1);
    EXPECT_EQ(fitted.pageSpan(0).endColumn, 3);
}

// One grid for titlesArePrintedWhole. The name labels failures, fit switches fitting to the page
// width, and fontShrinks is the expected answer to whether the font gets smaller than the width
// ratio alone would make it.
struct TitleCase
{
    const char *name;
    QList<GridPrintColumn> columns;
    bool fit;
    bool fontShrinks;
};

// The titles of the search result, at widths of a grid on a wide screen; a grid of many
// narrow columns whose titles need more than the page; a narrow column in a printout that
// spills to column pages.
const std::vector<TitleCase> &titleCases()
{
    // Model columns are reused, since the model has three; widths are matched to titles by place
    // in the list. The searchResult widths add up to 1178, about 1227 pixels on the page, so
    // fitting alone scales 9 points to about 6.1.
    static const std::vector<TitleCase> c = {
        {"searchResult",
         {{0, u"Код"_s, 48},          {1, u"Фамилия"_s, 140},     {2, u"Имя"_s, 130},         {0, u"Отчество"_s, 146},
          {1, u"Прозвище"_s, 130},    {2, u"Происхождение"_s, 104}, {0, u"Династия (дом)"_s, 94},
          {1, u"Год|Рождения"_s, 70}, {2, u"Год|Смерти"_s, 49},   {0, u"Дата|Рождения"_s, 78}, {1, u"Дата|Смерти"_s, 76},
          {2, u"Пол"_s, 45},          {0, u"Доп."_s, 30},         {1, u"Фото"_s, 38}},
         true, false},
        {"manyNarrowColumns", [] {
             // The 24 columns take 500 pixels and would fit at full size, so a smaller font can
             // come just from the titles. Plain titles alternate with two-level ones, which leaves
             // every band one column wide.
             QList<GridPrintColumn> many;
             for (int i = 0; i < 24; ++i)
                 many.append({i % 3, i % 2 ? u"Происхождение"_s : u"Дата|Рождения"_s, 20});
             return many;
         }(), true, true},
        {"spilledNarrowColumn", {{0, u"Имя"_s, 400}, {1, u"Происхождение"_s, 12}, {2, u"Дом"_s, 500}}, false, false},
    };
    return c;
}

TEST(GridPrinter, titlesArePrintedWhole)
{
    const auto m = model(5, u"Рюриковичи, ветвь старшая"_s);
    for (const TitleCase &c : titleCases()) {
        SCOPED_TRACE(c.name);
        QImage image = page();
        const QRectF area(0, 0, image.width(), image.height());
        GridPrintOptions o;
        o.fitToPageWidth = c.fit;
        o.stretchRows = true;
        o.font.setPointSizeF(9);
        GridPrinter printer(m.get(), c.columns, o);
        ASSERT_GE(printer.paginate(&image, area), 1);
        const QList<double> widths = printer.columnWidths();
        ASSERT_EQ(widths.size(), c.columns.size());
        // Measured after paginate, which may shrink the font, and against the image, so that text
        // and column widths are in the same pixels.
        const QFontMetricsF fm(printer.headerFont(), &image);
        const double padding = printer.cellPadding();
        double total = 0;
        for (int i = 0; i < widths.size(); ++i) {
            const QString lower = splitTitle(c.columns[i].title).lower;
            EXPECT_GE(widths[i], fm.horizontalAdvance(lower) + 2 * padding) << i << " " << lower.toStdString();
            total += widths[i];
        }
        for (const GridPrinter::Band &b : GridPrinter::titleBands(c.columns)) {
            double band = 0;
            // An upper title may spread over all columns of its band, so their widths are summed
            // before comparing.
            for (int i = b.first; i < b.first + b.count; ++i)
                band += widths[i];
            EXPECT_GE(band, fm.horizontalAdvance(b.text) + 2 * padding) << b.text.toStdString();
        }
        if (c.fit) {
            EXPECT_LE(total, area.width() + 0.5);
        }
        // Smaller than fitting the screen widths to the page makes it only when the titles need it.
        double screen = 0;
        for (const GridPrintColumn &column : c.columns)
            screen += column.width * image.logicalDpiX() / 96.0;
        // The size expected from fitting the grid widths alone; min keeps a narrow grid from being
        // enlarged. The factor 0.99 below lets small rounding differences pass as not shrunk.
        const double fitted = c.fit ? 9 * std::min(1.0, area.width() / screen) : 9;
        EXPECT_EQ(printer.cellFont().pointSizeF() < fitted * 0.99, c.fontShrinks) << printer.cellFont().pointSizeF();
    }
}

// Optimal widths follow the texts: a wide column of short names gives room to a narrow one
// of long texts, which then wraps over fewer lines; the page width and the titles hold.
TEST(GridPrinter, optimalWidthsFollowTheTextsWithinThePage)
{
    const auto m = model(40, QString(u"жена князя Ивана Михайловича Катырева-Ростовского "_s).repeated(2));
    // The widths are deliberately the wrong way round: the long text gets 40 and the short names
    // 500, so widths taken from the grid wrap column 2 over many lines.
    const QList<GridPrintColumn> columns = {{0, u"Имя"_s, 500}, {1, u"Год"_s, 300}, {2, u"Происхождение"_s, 40}};
    QImage image = page();
    const QRectF area(0, 0, image.width(), image.height());
    GridPrintOptions o;
    o.fitToPageWidth = true;
    o.stretchRows = true;
    GridPrinter fromGrid(m.get(), columns, o);
    const int gridPages = fromGrid.paginate(&image, area);
    // The first printer has already paginated, so the two page counts differ by this option alone.
    o.optimalColumnWidths = true;
    GridPrinter optimal(m.get(), columns, o);
    const int optimalPages = optimal.paginate(&image, area);
    EXPECT_LT(optimalPages, gridPages);
    const QList<double> widths = optimal.columnWidths();
    EXPECT_GT(widths[2], widths[0]);
    EXPECT_NEAR(widths[0] + widths[1] + widths[2], area.width(), 1);
    const QFontMetricsF fm(optimal.cellFont(), &image);
    // "Персона 40" and "939" stand in the last of the 40 rows and are as long as any text in their
    // columns.
    EXPECT_GE(widths[0], fm.horizontalAdvance(u"Персона 40"_s));
    EXPECT_GE(widths[1], fm.horizontalAdvance(u"939"_s));
    const QFontMetricsF bold(optimal.headerFont(), &image);
    EXPECT_GE(widths[1], bold.horizontalAdvance(u"Год"_s) + 2 * optimal.cellPadding());
}

TEST(GridPrinter, stretchedRowsTakeTheHeightOfTheirText)
{
    const auto m = model(60, QString(u"длинный текст примечания "_s).repeated(8));
    QImage image = page();
    const QRectF area(0, 0, image.width(), image.height());
    // Default options leave rows unstretched. Both printers use the same model, columns and area,
    // so the extra pages come from the wrapped text in column 2.
    GridPrinter plain(m.get(), Columns);
    GridPrintOptions o;
    o.stretchRows = true;
    GridPrinter stretched(m.get(), Columns, o);
    EXPECT_GT(stretched.paginate(&image, area), plain.paginate(&image, area));
}

TEST(GridPrinter, printsToPdf)
{
    // Declared before the writer, so the folder is removed after the writer is destroyed.
    QTemporaryDir dir;
    const auto m = model(120);
    QPdfWriter pdf(dir.filePath(u"grid.pdf"_s));
    GridPrintOptions o;
    o.footerRight = u"Страница &[page] из &[Pages]"_s;
    o.colored = true;
    o.alternateRowColor = QColor(245, 245, 245);
    GridPrinter printer(m.get(), Columns, o);
    // No paginate call comes first: print works out the pages for the PDF device itself.
    EXPECT_GE(printer.print(&pdf), 2);
}

} // namespace
