#include "familylist/ui/rospislayout.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace lineo {

namespace {

constexpr int IndentStep = 40;
constexpr QChar LineSeparator(0x2028);

} // namespace

int RospisLayout::lineHeight(const QFont &font, const QPaintDevice *device)
{
    QFont bold(font);
    bold.setBold(true);
    const QFontMetricsF plain(font, device);
    const QFontMetricsF heavy(bold, device);
    return int(std::ceil(std::max(plain.height(), heavy.height())));
}

int RospisLayout::indentOf(const RospisDocument::Block &block, double scale)
{
    return int(std::lround(IndentStep * block.indent * scale));
}

int RospisLayout::gapBefore(const RospisDocument &doc, int block, double scale)
{
    const auto &blocks = doc.blocks();
    const RospisDocument::Block &b = blocks[std::size_t(block)];
    const int margin = block == 0 ? b.topMargin : std::max(b.topMargin, blocks[std::size_t(block - 1)].bottomMargin);
    return int(std::lround(margin * scale));
}

int RospisLayout::estimatedLines(QStringView text, int width, double averageCharWidth)
{
    const double perLine = std::max(1.0, width / std::max(averageCharWidth, 1.0));
    int lines = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(LineSeparator, from);
        const qsizetype length = (at < 0 ? text.size() : at) - from;
        lines += std::max(1, int(std::ceil(double(length) / perLine)));
        if (at < 0)
            return lines;
        from = at + 1;
    }
}

std::unique_ptr<QTextLayout> RospisLayout::layoutBlock(const RospisDocument &doc, int block, const QFont &font,
                                                       const QColor &link, int width, int lineHeight,
                                                       const QPaintDevice *device)
{
    const RospisDocument::Block &b = doc.blocks()[std::size_t(block)];
    auto layout = std::make_unique<QTextLayout>(doc.blockText(block).toString(), font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);

    QList<QTextLayout::FormatRange> formats;
    const auto &runs = doc.runs();
    const std::uint32_t end = b.start + b.length;
    for (std::size_t r = doc.firstRunAt(int(b.start)); r < runs.size() && runs[r].start < end; ++r) {
        const RospisDocument::Run &run = runs[r];
        if (run.style == 0 && run.link == 0)
            continue;
        const std::uint32_t from = std::max(run.start, b.start);
        const std::uint32_t to = r + 1 < runs.size() ? std::min(runs[r + 1].start, end) : end;
        if (to <= from)
            continue;
        QTextCharFormat format;
        if (run.style & RospisDocument::Bold)
            format.setFontWeight(QFont::Bold);
        if (run.style & RospisDocument::Italic)
            format.setFontItalic(true);
        if ((run.style & RospisDocument::Underline) || run.link != 0)
            format.setFontUnderline(true);
        if (run.link != 0)
            format.setForeground(link);
        formats.append({int(from - b.start), int(to - from), format});
    }
    layout->setFormats(formats);

    layout->beginLayout();
    for (int n = 0;; ++n) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, double(n) * lineHeight));
    }
    layout->endLayout();
    return layout;
}

void RospisLayout::drawBullet(QPainter &painter, const QPointF &origin, int lineHeight, double scale, const QColor &color)
{
    const double size = std::max(3.0, lineHeight / 3.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(origin.x() - 14 * scale - size / 2, origin.y() + (lineHeight - size) / 2, size, size));
    painter.restore();
}

int RospisLayout::print(const RospisDocument &doc, const QFont &font, QPagedPaintDevice *device)
{
    QPainter painter(device);
    if (!painter.isActive())
        return 0;
    const double scale = device->logicalDpiY() / 96.0;
    QFont printFont(font);
    if (printFont.pointSizeF() <= 0)
        printFont.setPointSizeF(10);
    const int height = lineHeight(printFont, device);
    const int pageWidth = device->width();
    const int bodyHeight = std::max(height, device->height() - 2 * height);
    const QColor text(Qt::black);
    const QColor link(Qt::blue);
    painter.setFont(printFont);
    painter.setPen(text);

    int pages = 1;
    const auto footer = [&] {
        painter.setPen(text);
        painter.drawText(QRect(0, device->height() - height, pageWidth, height), Qt::AlignCenter,
                         QString::number(pages));
    };
    int y = 0;
    for (int b = 0; b < doc.blockCount(); ++b) {
        const RospisDocument::Block &block = doc.blocks()[std::size_t(b)];
        const int left = indentOf(block, scale);
        const std::unique_ptr<QTextLayout> layout
            = layoutBlock(doc, b, printFont, link, std::max(height, pageWidth - left), height, device);
        if (y > 0)
            y += gapBefore(doc, b, scale);
        for (int i = 0; i < layout->lineCount(); ++i) {
            if (y > 0 && y + height > bodyHeight) {
                footer();
                device->newPage();
                ++pages;
                y = 0;
            }
            const QTextLine line = layout->lineAt(i);
            if (i == 0 && block.bullet)
                drawBullet(painter, QPointF(left, y), height, scale, text);
            painter.setPen(text);
            line.draw(&painter, QPointF(left, y - line.y()));
            y += height;
        }
    }
    footer();
    return pages;
}

} // namespace lineo
