/*
 * Turns a table model into pages in two steps. paginate() measures fonts, column widths and row
 * heights for one device and area and stores them, with the list of pages, in a Layout;
 * paintPage() then draws one page from those numbers. print() runs both on a paged device, setting
 * the margins first because they decide the area. Cell data is read from the model again while
 * painting, so the model's rows must not change between the two steps. Before paginate() has run,
 * painting does nothing and the getters return empty values.
 */
#include "gridprinter.h"

#include "twolevelheader.h"

#include "db/dates/datetext.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

// Widths of at least `least` each: a column below it gets it, taken from the others in
// proportion to what they have above theirs, so that the total stays when it can.
void raiseToLeast(QList<double> &width, const QList<double> &least)
{
    // Example: widths 20, 100, 80 with least 50, 40, 40 lack 30 and have 60 + 40 = 100 to spare,
    // so the share is 0.3 and the result is 50, 82, 68, still 200 in total.
    double deficit = 0, excess = 0;
    for (qsizetype i = 0; i < width.size(); ++i) {
        if (width[i] < least[i])
            deficit += least[i] - width[i];
        else
            excess += width[i] - least[i];
    }
    if (deficit <= 0)
        return;
    // Capped at 1 so that no giving column falls below its own least. When the deficit is larger
    // than the excess, each column ends at its least and the total grows.
    const double share = excess > 0 ? std::min(1.0, deficit / excess) : 0;
    for (qsizetype i = 0; i < width.size(); ++i)
        width[i] = width[i] < least[i] ? least[i] : width[i] - (width[i] - least[i]) * share;
}

// Widths that fill `room`: each wants its own, the widest give way first, none goes below its
// floor; when all wants fit, they grow in proportion.
QList<double> fillRoom(const QList<double> &want, const QList<double> &floor, double room)
{
    // Example: wants 300, 100, 50 with floors of 40 and a room of 300 give a cap of 150, so the
    // widths become 150, 100, 50. With a room of 900 the same wants are doubled instead.
    double total = 0;
    for (const double w : want)
        total += w;
    QList<double> out = want;
    // Covers an empty list too, which max_element() below could not be dereferenced for.
    if (total <= 0)
        return out;
    if (total <= room) {
        for (double &w : out)
            w *= room / total;
        return out;
    }
    // The cap on the widest columns, found by halving: the total at a cap grows with it.
    const auto at = [&](double cap) {
        double sum = 0;
        for (qsizetype i = 0; i < want.size(); ++i)
            sum += std::max(floor[i], std::min(want[i], cap));
        return sum;
    };
    // The cap for a total of exactly room lies between low and high. If the floors alone exceed
    // the room, low stays 0 and each column gets its floor, so the result can be wider than the
    // room.
    double low = 0, high = *std::max_element(want.begin(), want.end());
    // Sixty halvings narrow the interval far below one device unit, so no tolerance test is
    // needed.
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        (at(mid) > room ? high : low) = mid;
    }
    // Uses low, not high: low only moves to caps whose total was found to fit.
    for (qsizetype i = 0; i < want.size(); ++i)
        out[i] = std::max(floor[i], std::min(want[i], low));
    return out;
}

} // namespace

// The result of one paginate() call. paintPage() takes its positions from here instead of
// measuring columns and rows again, so what was counted and what is drawn agree.
struct GridPrinter::Layout
{
    double scale = 1;                  // device units per screen pixel, fit included
    QFont font, bold, titleFont;
    QList<double> widths;              // device units, per column
    QList<double> rowHeights;          // per model row
    double lineHeight = 0, padding = 0;
    double headerHeight = 0;           // column titles
    double pageHeaderHeight = 0, footerHeight = 0, titleHeight = 0;
    bool twoLevel = false;
    QRectF area;
    QList<Page> pages;
};

GridPrinter::GridPrinter(const QAbstractItemModel *model, QList<GridPrintColumn> columns, GridPrintOptions options)
    : m_model(model), m_columns(std::move(columns)), m_options(std::move(options))
{
    // Fixed once here, so that all pages carry the same date even when printing runs past
    // midnight.
    if (!m_options.today.isValid())
        m_options.today = QDate::currentDate();
}

QString GridPrinter::substitute(const QString &text, int page, int pages, const QDate &today)
{
    // The replacement is case-sensitive, and the tokens differ in their closing part as well, so
    // replacing "&[page]" leaves "&[Pages]" intact for the next step.
    QString out = text;
    out.replace(u"&[page]"_s, QString::number(page));
    out.replace(u"&[Pages]"_s, QString::number(pages));
    out.replace(u"%[Today]"_s, shortDateText(today));
    return out;
}

// Example: the titles "Год|Рожд.", "Год|Смерти", "Имя" give one band, first 0, count 2, text
// "Год". Columns are indexes into the printed list, not model columns.
QList<GridPrinter::Band> GridPrinter::titleBands(const QList<GridPrintColumn> &columns)
{
    QList<Band> bands;
    for (int i = 0; i < columns.size(); ++i) {
        const QString top = splitTitle(columns.at(i).title).upper;
        if (top.isEmpty())
            continue;
        // The last band grows only if it ends right before this column. The same upper text after
        // a column without one, or with another one, starts a new band.
        if (!bands.isEmpty() && bands.last().first + bands.last().count == i && bands.last().text == top)
            ++bands.last().count;
        else
            bands.append({i, 1, top});
    }
    return bands;
}

int GridPrinter::paginate(const QPaintDevice *device, const QRectF &area)
{
    // A fresh layout each time: nothing is left from an earlier device or area, and a copy of this
    // printer that shares the old layout keeps it unchanged.
    m_layout = std::make_shared<Layout>();
    Layout &l = *m_layout;
    l.area = area;
    const double dpi = device->logicalDpiX();
    // Column widths are in pixels at 96 dpi, so at 600 dpi the scale is 6.25 and a column of 80
    // pixels takes 500 units.
    l.scale = dpi / 96.0;
    double total = 0;
    for (const GridPrintColumn &c : m_columns)
        total += c.width * l.scale;
    // Only ever shrinks: columns of 6000 units on a page of 4500 give 0.75, while a narrow grid
    // keeps 1. The same factor goes into the font below, so a 12 pt text becomes 9 pt.
    double fit = 1;
    if (m_options.fitToPageWidth && total > area.width() && total > 0)
        fit = area.width() / total;
    l.scale *= fit;

    l.font = m_options.font;
    // A font whose size was set in pixels reports a point size of -1, so it needs a point size
    // before it can be scaled.
    if (l.font.pointSizeF() <= 0)
        l.font.setPointSizeF(9);
    l.font.setPointSizeF(std::max(3.0, l.font.pointSizeF() * fit));
    l.bold = l.font;
    l.bold.setBold(true);
    l.titleFont = m_options.font;
    // Dividing by fit undoes the shrinking, so the title lines keep their size however wide the
    // grid is: 9 pt with a fit of 0.5 gives 4.5 / 0.5 * 1.3 = 11.7 pt.
    l.titleFont.setPointSizeF(std::max(8.0, l.font.pointSizeF() / fit * 1.3));
    l.titleFont.setBold(true);

    for (const GridPrintColumn &c : m_columns) {
        l.widths.append(c.width * l.scale);
        l.twoLevel = l.twoLevel || c.title.contains(u'|');
    }

    // Titles are printed whole: a column narrower than its title is widened from the others'
    // share; when the titles need more than the page is wide, the print's font shrinks.
    const QList<Band> bands = titleBands(m_columns);
    // The least width of each column in the given bold font: its lower title plus three paddings,
    // or an equal part of the band's upper text if that is more. A band text needing 300 over
    // three columns asks for 100 from each.
    const auto titleNeeds = [&](const QFontMetricsF &fmBold, double padding) {
        QList<double> need;
        for (const GridPrintColumn &c : m_columns)
            need.append(fmBold.horizontalAdvance(splitTitle(c.title).lower) + 3 * padding);
        for (const Band &b : bands) {
            const double share = (fmBold.horizontalAdvance(b.text) + 3 * padding) / b.count;
            for (int i = b.first; i < b.first + b.count; ++i)
                need[i] = std::max(need[i], share);
        }
        return need;
    };
    QList<double> need;
    // Measures, then shrinks and measures again, since text width does not follow the point size
    // exactly. The loop leaves right after measuring, so need always belongs to the final font and
    // padding. It stops after eight shrinks or at 3 pt, even if the titles are still too wide.
    for (int attempt = 0;; ++attempt) {
        l.padding = std::max(1.0, 2 * l.scale);
        need = titleNeeds(QFontMetricsF(l.bold, device), l.padding);
        double total = 0;
        for (const double n : need)
            total += n;
        if (!m_options.fitToPageWidth || total <= area.width() || attempt == 8 || l.font.pointSizeF() <= 3.0)
            break;
        // The 0.98 goes slightly below the computed size to save further rounds: titles of 5000
        // units on 4000 give 0.8 * 0.98 = 0.784. One round takes at most half.
        const double shrink = std::max(0.5, area.width() / total * 0.98);
        l.font.setPointSizeF(std::max(3.0, l.font.pointSizeF() * shrink));
        l.bold.setPointSizeF(l.font.pointSizeF());
        l.scale *= shrink;
    }
    if (m_options.optimalColumnWidths && m_model) {
        // As wide as the widest text of the column (of the first rows of a long list), with
        // room for an icon; on the page width the widest columns give way first.
        constexpr int MeasuredRows = 5000;
        const QFontMetricsF fmCell(l.font, device);
        const int rows = std::min(m_model->rowCount(), MeasuredRows);
        QList<double> want;
        for (int i = 0; i < m_columns.size(); ++i) {
            // Starting from the font height leaves room for an icon in a column whose cells have
            // no text, because paintPage() draws icons at about that size.
            double text = fmCell.height();
            for (int r = 0; r < rows; ++r)
                text = std::max(text, fmCell.horizontalAdvance(
                                          m_model->index(r, m_columns.at(i).modelColumn).data(Qt::DisplayRole).toString()));
            want.append(std::max(need.at(i), text + 3 * l.padding));
        }
        // need is a floor here, so long cell texts give way but titles do not. Without fitting,
        // the columns take what they want and may run over to further pages.
        l.widths = m_options.fitToPageWidth ? fillRoom(want, need, area.width()) : want;
    }
    // After optimal widths this changes nothing, as they are not below need. For the grid's own
    // widths it is the step that makes room for the titles.
    raiseToLeast(l.widths, need);

    const QFontMetricsF fm(l.font, device);
    const QFontMetricsF fmBold(l.bold, device);
    l.lineHeight = std::ceil(fm.height() + 2 * l.padding);
    l.headerHeight = std::ceil(fmBold.height() + 2 * l.padding) * (l.twoLevel ? 2 : 1);

    // Without a model there are no rows, so neither the loop below nor the one in paintPage()
    // touches the null pointer.
    const int rows = m_model ? m_model->rowCount() : 0;
    l.rowHeights.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        double h = l.lineHeight;
        if (m_options.stretchRows) {
            for (int i = 0; i < m_columns.size(); ++i) {
                const QString text = m_model->index(r, m_columns.at(i).modelColumn).data(Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                // Height is practically unlimited, so the box returned is the full height of the
                // text wrapped at the cell's inner width. The minimum of 1 keeps the width
                // positive in a column narrower than its paddings.
                const QRectF box = fm.boundingRect(QRectF(0, 0, std::max(1.0, l.widths.at(i) - 2 * l.padding), 1e9),
                                                   Qt::TextWordWrap, text);
                h = std::max(h, std::ceil(box.height() + 2 * l.padding));
            }
        }
        l.rowHeights.append(h);
    }

    const bool header = !QString(m_options.headerLeft + m_options.headerCenter + m_options.headerRight).isEmpty();
    const bool footer = !QString(m_options.footerLeft + m_options.footerCenter + m_options.footerRight).isEmpty();
    l.pageHeaderHeight = header ? l.lineHeight * 1.5 : 0;
    l.footerHeight = footer ? l.lineHeight * 1.5 : 0;
    const QFontMetricsF fmTitle(l.titleFont, device);
    // paintPage() moves down by the same sum, so the two have to be changed together or the rows
    // of the first page will not end where they were counted.
    l.titleHeight = m_options.titleLines.isEmpty()
                        ? 0
                        : double(m_options.titleLines.size()) * std::ceil(fmTitle.height() * 1.2) + l.lineHeight / 2;

    // Column bands that fit the page width, each at least one column.
    QList<QPair<int, int>> columnBands;
    for (int i = 0; i < m_columns.size();) {
        int end = i;
        double w = 0;
        // The test end == i takes the first column even if it is wider than the page; otherwise i
        // would not advance. The half unit absorbs rounding, so widths fitted to the page do not
        // push the last column out. Widths of 400, 400, 400 on 1000 give the bands 0 to 2 and 2 to
        // 3, ends excluded.
        while (end < m_columns.size() && (end == i || w + l.widths.at(end) <= area.width() + 0.5))
            w += l.widths.at(end++);
        columnBands.append({i, end});
        i = end;
    }
    // With no columns an empty band still yields a page, which carries the title lines and the
    // page header and footer.
    if (columnBands.isEmpty())
        columnBands.append({0, 0});

    // Row chunks: the first page also carries the title lines.
    int row = 0;
    bool firstPage = true;
    // Runs at least once, so a grid without rows prints one set of pages with its column titles.
    do {
        double room = area.height() - l.pageHeaderHeight - l.footerHeight - l.headerHeight
                      - (firstPage ? l.titleHeight : 0);
        int end = row;
        // The first row of a page is taken even if it is higher than the room left, since row
        // would otherwise stay where it is and the loop would not end.
        while (end < rows && (end == row || room >= l.rowHeights.at(end))) {
            room -= l.rowHeights.at(end);
            ++end;
        }
        // The pages of one row chunk come side by side before the next rows: two column bands and
        // three chunks give six pages. All pages of the first chunk are marked first, so the title
        // lines appear on each and the rows stay level across them.
        for (const auto &[c0, c1] : columnBands)
            l.pages.append({row, end, c0, c1, firstPage});
        row = end;
        firstPage = false;
    } while (row < rows);
    return int(l.pages.size());
}

// An index outside the page list gives an empty span, all zeros.
GridPrinter::PageSpan GridPrinter::pageSpan(int index) const
{
    if (!m_layout || index < 0 || index >= m_layout->pages.size())
        return {};
    const Page &p = m_layout->pages.at(index);
    return {p.firstRow, p.endRow, p.firstColumn, p.endColumn};
}

QList<double> GridPrinter::columnWidths() const
{
    return m_layout ? m_layout->widths : QList<double>();
}

QFont GridPrinter::cellFont() const
{
    return m_layout ? m_layout->font : QFont();
}

QFont GridPrinter::headerFont() const
{
    return m_layout ? m_layout->bold : QFont();
}

double GridPrinter::cellPadding() const
{
    return m_layout ? m_layout->padding : 0;
}

void GridPrinter::paintPage(QPainter &painter, int index) const
{
    if (!m_layout || index < 0 || index >= m_layout->pages.size())
        return;
    const Layout &l = *m_layout;
    const Page &page = l.pages.at(index);
    const int number = index + 1;
    const int pages = int(l.pages.size());
    const QRectF &area = l.area;
    const QColor gridLine(0x80, 0x80, 0x80);
    // Half a screen pixel, but at least one device unit, so the lines stay visible at low
    // resolutions.
    const QPen linePen(gridLine, std::max(1.0, l.scale * 0.5));
    // y runs down the page by the heights that paginate() subtracted from the room; a new block on
    // the page needs its height in both places.
    double y = area.top();

    auto pageTexts = [&](double top, double height, const QString &left, const QString &center, const QString &right) {
        painter.setFont(l.font);
        painter.setPen(Qt::black);
        const QRectF box(area.left(), top, area.width(), height);
        const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
        painter.drawText(box, flags | Qt::AlignLeft, substitute(left, number, pages, m_options.today));
        painter.drawText(box, flags | Qt::AlignHCenter, substitute(center, number, pages, m_options.today));
        painter.drawText(box, flags | Qt::AlignRight, substitute(right, number, pages, m_options.today));
    };

    if (l.pageHeaderHeight > 0) {
        pageTexts(y, l.pageHeaderHeight, m_options.headerLeft, m_options.headerCenter, m_options.headerRight);
        y += l.pageHeaderHeight;
    }
    if (page.first && l.titleHeight > 0) {
        painter.setFont(l.titleFont);
        painter.setPen(Qt::black);
        const QFontMetricsF fm(l.titleFont, painter.device());
        const double h = std::ceil(fm.height() * 1.2);
        for (const QString &line : m_options.titleLines) {
            painter.drawText(QRectF(area.left(), y, area.width(), h), Qt::AlignHCenter | Qt::AlignVCenter,
                             substitute(line, number, pages, m_options.today));
            y += h;
        }
        y += l.lineHeight / 2;
    }

    // Column x positions of this band.
    QList<double> x{area.left()};
    // Holds one entry more than the page has columns: entry k is the left edge of column
    // firstColumn + k, and the last entry is the right edge of the grid.
    for (int c = page.firstColumn; c < page.endColumn; ++c)
        x.append(x.last() + l.widths.at(c));
    const double right = x.last();

    // Column titles.
    painter.setFont(l.bold);
    painter.setPen(linePen);
    const double half = l.twoLevel ? l.headerHeight / 2 : l.headerHeight;
    painter.fillRect(QRectF(area.left(), y, right - area.left(), l.headerHeight), QColor(0xEE, 0xEE, 0xEE));
    const QList<Band> bands = titleBands(m_columns);
    for (int c = page.firstColumn; c < page.endColumn; ++c) {
        const GridPrintColumn &col = m_columns.at(c);
        const double cx = x.at(c - page.firstColumn), w = l.widths.at(c);
        const TitleRows rows = splitTitle(col.title);
        const bool split = !rows.upper.isEmpty();
        // A title without an upper part takes the full header height, even beside two-level ones.
        const QRectF lower(cx, split ? y + half : y, w, split ? half : l.headerHeight);
        painter.setPen(linePen);
        painter.drawRect(lower);
        painter.setPen(Qt::black);
        painter.drawText(lower.adjusted(l.padding, 0, -l.padding, 0), Qt::AlignCenter | Qt::TextSingleLine,
                         rows.lower);
    }
    for (const Band &b : bands) {
        // Bands are built over all columns and clipped to this page. A band over columns 2 to 4 on
        // a page holding 0 to 3 is drawn over 2 and 3, and the next page repeats its text over
        // column 4.
        const int c0 = std::max(b.first, page.firstColumn), c1 = std::min(b.first + b.count, page.endColumn);
        if (c0 >= c1)
            continue;
        const QRectF upper(x.at(c0 - page.firstColumn), y, x.at(c1 - page.firstColumn) - x.at(c0 - page.firstColumn), half);
        painter.setPen(linePen);
        painter.drawRect(upper);
        painter.setPen(Qt::black);
        painter.drawText(upper, Qt::AlignCenter | Qt::TextSingleLine, b.text);
    }
    y += l.headerHeight;

    // Rows.
    painter.setFont(l.font);
    for (int r = page.firstRow; r < page.endRow; ++r) {
        const double h = l.rowHeights.at(r);
        for (int c = page.firstColumn; c < page.endColumn; ++c) {
            const GridPrintColumn &col = m_columns.at(c);
            const QModelIndex index = m_model->index(r, col.modelColumn);
            const QRectF cell(x.at(c - page.firstColumn), y, l.widths.at(c), h);
            if (m_options.colored) {
                const QVariant background = index.data(Qt::BackgroundRole);
                // The model's own brush wins over the alternate colour. Stripes go by the model
                // row, so they continue across pages instead of restarting on each.
                if (background.canConvert<QBrush>() && background.value<QBrush>().style() != Qt::NoBrush)
                    painter.fillRect(cell, background.value<QBrush>());
                else if (m_options.alternateRowColor.isValid() && r % 2 == 1)
                    painter.fillRect(cell, m_options.alternateRowColor);
            }
            QRectF textBox = cell.adjusted(l.padding, 0, -l.padding, 0);
            const QVariant decoration = index.data(Qt::DecorationRole);
            QPixmap pixmap;
            if (decoration.canConvert<QIcon>() && decoration.typeId() == QMetaType::QIcon)
                pixmap = decoration.value<QIcon>().pixmap(64, 64);
            else if (decoration.typeId() == QMetaType::QPixmap)
                pixmap = decoration.value<QPixmap>();
            else if (decoration.typeId() == QMetaType::QImage)
                pixmap = QPixmap::fromImage(decoration.value<QImage>());
            if (!pixmap.isNull()) {
                // The icon is as high as a line of text, not as the row, so in a stretched row it
                // stays small and is centred vertically.
                const double side = std::min(l.lineHeight - 2 * l.padding, cell.width() - 2 * l.padding);
                painter.drawPixmap(QRectF(textBox.left(), y + (h - side) / 2, side, side), pixmap, pixmap.rect());
                textBox.setLeft(textBox.left() + side + l.padding);
            }
            const QVariant fontValue = index.data(Qt::FontRole);
            if (fontValue.typeId() == QMetaType::QFont) {
                QFont f = fontValue.value<QFont>();
                // Keeps the cell's family and style, such as bold, but not its size, because the
                // rows were measured with the print's size.
                f.setPointSizeF(l.font.pointSizeF());
                painter.setFont(f);
            } else {
                // The painter may still hold the font of the cell before.
                painter.setFont(l.font);
            }
            QColor ink = Qt::black;
            if (m_options.colored) {
                const QVariant fg = index.data(Qt::ForegroundRole);
                if (fg.canConvert<QBrush>() && fg.value<QBrush>().style() != Qt::NoBrush)
                    ink = fg.value<QBrush>().color();
            }
            painter.setPen(ink);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (m_options.stretchRows) {
                painter.drawText(textBox, int(col.alignment) | Qt::TextWordWrap, text);
            } else {
                // Measured with the painter's current font, as the cell may have brought its own.
                const QFontMetricsF fm(painter.font(), painter.device());
                painter.drawText(textBox, int(col.alignment) | Qt::TextSingleLine,
                                 fm.elidedText(text, Qt::ElideRight, textBox.width()));
            }
            painter.setPen(linePen);
            // Drawn after the fill and the text, so the cell's background does not cover its
            // border.
            painter.drawRect(cell);
        }
        y += h;
    }

    // Placed from the bottom of the area, not from y, so it stays in the same place on a page that
    // is not full.
    if (l.footerHeight > 0)
        pageTexts(area.bottom() - l.footerHeight, l.footerHeight, m_options.footerLeft, m_options.footerCenter,
                  m_options.footerRight);
}

int GridPrinter::print(QPagedPaintDevice *device)
{
    if (!device)
        return 0;
    // Has to come before width() and height() are read below, since these describe the page inside
    // its margins.
    device->setPageMargins(m_options.marginsMm, QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(device))
        return 0;
    const int pages = paginate(device, QRectF(0, 0, device->width(), device->height()));
    for (int i = 0; i < pages; ++i) {
        // The device already stands on its first page once painting has begun; a call before page
        // 0 would leave an empty sheet.
        if (i > 0)
            device->newPage();
        paintPage(painter, i);
    }
    painter.end();
    return pages;
}

} // namespace lineo
