// The grid printer: page tokens, two-level titles, pages of rows and of columns, fitting
// to the page width and rows stretched to their text.
#include "shell/gridprinter.h"

#include "support/guiapplication.h"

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
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(3937);
    image.fill(Qt::white);
    return image;
}

std::unique_ptr<QStandardItemModel> model(int rows, const QString &longText = {})
{
    auto m = std::make_unique<QStandardItemModel>(rows, 3);
    for (int r = 0; r < rows; ++r) {
        m->setItem(r, 0, new QStandardItem(u"Персона %1"_s.arg(r + 1)));
        m->setItem(r, 1, new QStandardItem(QString::number(900 + r)));
        m->setItem(r, 2, new QStandardItem(longText.isEmpty() ? u"Рюриковичи"_s : longText));
    }
    return m;
}

const QList<GridPrintColumn> Columns = {{0, u"Имя"_s, 150}, {1, u"Год|Рожд."_s, 60}, {2, u"Год|Смерти"_s, 200}};

TEST(GridPrinter, substitutesThePageTokens)
{
    EXPECT_EQ(GridPrinter::substitute(u"Страница &[page] из &[Pages], %[Today]"_s, 2, 7, QDate(2026, 12, 21)),
              u"Страница 2 из 7, 21.12.2026"_s);
}

TEST(GridPrinter, groupsTheUpperTitlesOfAdjacentColumns)
{
    const QList<GridPrintColumn> columns = {{0, u"Имя"_s}, {1, u"Год|Начала"_s}, {2, u"Год|Конца"_s},
                                            {3, u"Дата|Начала"_s}, {4, u"Дата|Конца"_s}, {5, u"Год|Снова"_s}};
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
    ASSERT_GT(pages, 2);
    int next = 0;
    for (int i = 0; i < pages; ++i) {
        const auto span = printer.pageSpan(i);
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

TEST(GridPrinter, stretchedRowsTakeTheHeightOfTheirText)
{
    const auto m = model(60, QString(u"длинный текст примечания "_s).repeated(8));
    QImage image = page();
    const QRectF area(0, 0, image.width(), image.height());
    GridPrinter plain(m.get(), Columns);
    GridPrintOptions o;
    o.stretchRows = true;
    GridPrinter stretched(m.get(), Columns, o);
    EXPECT_GT(stretched.paginate(&image, area), plain.paginate(&image, area));
}

TEST(GridPrinter, printsToPdf)
{
    QTemporaryDir dir;
    const auto m = model(120);
    QPdfWriter pdf(dir.filePath(u"grid.pdf"_s));
    GridPrintOptions o;
    o.footerRight = u"Страница &[page] из &[Pages]"_s;
    o.colored = true;
    o.alternateRowColor = QColor(245, 245, 245);
    GridPrinter printer(m.get(), Columns, o);
    EXPECT_GE(printer.print(&pdf), 2);
}

} // namespace
