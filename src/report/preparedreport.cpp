#include "preparedreport.h"

#include "db/richtext/rtfreader.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lineo::report {

namespace {

constexpr double PadX = 2;
constexpr double PadY = 1;

void drawFrames(QPainter &painter, const PreparedObject &o)
{
    if (!o.frames)
        return;
    painter.setPen(QPen(Qt::black, 1));
    const QRectF r = o.rect;
    if (o.frames & FrameLeft)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (o.frames & FrameTop)
        painter.drawLine(r.topLeft(), r.topRight());
    if (o.frames & FrameRight)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (o.frames & FrameBottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void drawText(QPainter &painter, const PreparedObject &o)
{
    if (!o.content || o.lineCount <= 0)
        return;
    const TextContent &c = *o.content;
    painter.save();
    painter.setClipRect(o.rect.adjusted(0, 0, 0, 0.5), Qt::IntersectClip);
    const double top = o.contentTop();
    painter.translate(o.rect.left() + PadX, o.rect.top() + PadY + o.offsetY - top);
    painter.scale(1 / LayoutScale, 1 / LayoutScale);
    painter.setPen(o.color);
    if (c.document) {
        QAbstractTextDocumentLayout::PaintContext context;
        const double bottom = c.lines[size_t(o.firstLine + o.lineCount - 1)].bottom;
        context.clip = QRectF(0, top * LayoutScale, c.width * LayoutScale + 1, (bottom - top) * LayoutScale);
        context.palette.setColor(QPalette::Text, o.color);
        c.document->documentLayout()->draw(&painter, context);
    } else if (c.layout) {
        for (int i = o.firstLine; i < o.firstLine + o.lineCount; ++i)
            c.layout->lineAt(i).draw(&painter, QPointF(0, 0));
    }
    painter.restore();
}

void drawCheckBox(QPainter &painter, const PreparedObject &o)
{
    const double side = std::min({o.rect.width(), o.rect.height(), 13.0});
    const QRectF box(o.rect.left() + (o.rect.width() - side) / 2, o.rect.top() + (o.rect.height() - side) / 2, side, side);
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    if (o.checked) {
        painter.setPen(QPen(Qt::black, 1.6));
        painter.drawLine(QPointF(box.left() + side * 0.2, box.top() + side * 0.5),
                         QPointF(box.left() + side * 0.42, box.top() + side * 0.75));
        painter.drawLine(QPointF(box.left() + side * 0.42, box.top() + side * 0.75),
                         QPointF(box.left() + side * 0.8, box.top() + side * 0.25));
    }
    painter.restore();
}

void drawPicture(QPainter &painter, const PreparedObject &o)
{
    if (o.picture.isNull())
        return;
    const QSizeF size = o.picture.size();
    if (size.isEmpty())
        return;
    const QSizeF fitted = size.scaled(o.rect.size(), Qt::KeepAspectRatio);
    const QRectF target(o.rect.left() + (o.rect.width() - fitted.width()) / 2,
                        o.rect.top() + (o.rect.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    o.picture.paint(painter, target);
    painter.restore();
}

} // namespace

QString TextContent::textOf(int first, int count) const
{
    QString out;
    int lastBlock = -1;
    for (int i = first; i < first + count && i < int(lines.size()); ++i) {
        const Line &line = lines[size_t(i)];
        QString part;
        if (document)
            part = document->findBlockByNumber(line.block).text().mid(line.start, line.length);
        else
            part = text.mid(line.start, line.length);
        if (document && lastBlock >= 0 && line.block != lastBlock)
            out += u'\n';
        out += part;
        lastBlock = line.block;
    }
    out.replace(QChar::LineSeparator, u'\n');
    out.replace(QChar::Nbsp, u' ');
    QStringList lines = out.split(u'\n');
    for (QString &l : lines)
        l = l.trimmed();
    return lines.join(u'\n').trimmed();
}

double PreparedObject::contentTop() const
{
    if (!content || firstLine <= 0 || firstLine > int(content->lines.size()))
        return 0;
    return content->lines[size_t(firstLine - 1)].bottom;
}

QString PreparedObject::text() const
{
    switch (kind) {
    case ObjectKind::CheckBox:
        return checked ? u"[x]"_s : u"[ ]"_s;
    case ObjectKind::Picture:
    case ObjectKind::SubReport:
        return {};
    case ObjectKind::Text:
    case ObjectKind::RichText:
        break;
    }
    return content ? content->textOf(firstLine, lineCount) : QString();
}

void PreparedReport::paintPage(QPainter &painter, int page) const
{
    if (page < 0 || page >= pageCount())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PreparedObject &o : pages[size_t(page)].objects) {
        if (o.fill.isValid())
            painter.fillRect(o.rect, o.fill);
        switch (o.kind) {
        case ObjectKind::Text:
        case ObjectKind::RichText:
            drawText(painter, o);
            break;
        case ObjectKind::CheckBox:
            drawCheckBox(painter, o);
            break;
        case ObjectKind::Picture:
            drawPicture(painter, o);
            break;
        case ObjectKind::SubReport:
            break;
        }
        drawFrames(painter, o);
    }
    painter.restore();
}

void PreparedReport::paintPage(QPainter &painter, int page, const QRectF &target) const
{
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / pageSize.width(), target.height() / pageSize.height());
    paintPage(painter, page);
    painter.restore();
}

std::vector<PreparedReport::Hit> PreparedReport::find(const QString &what) const
{
    std::vector<Hit> hits;
    if (what.isEmpty())
        return hits;
    for (int p = 0; p < pageCount(); ++p)
        for (const auto &row : readingRows(pages[size_t(p)]))
            for (const PreparedObject *o : row)
                if (o->text().contains(what, Qt::CaseInsensitive))
                    hits.push_back({p, o->rect});
    return hits;
}

std::vector<std::vector<const PreparedObject *>> readingRows(const PreparedPage &page, std::vector<int> *rowBands)
{
    std::vector<const PreparedObject *> sorted;
    sorted.reserve(page.objects.size());
    for (const PreparedObject &o : page.objects)
        sorted.push_back(&o);
    std::stable_sort(sorted.begin(), sorted.end(), [](const PreparedObject *a, const PreparedObject *b) {
        if (a->band != b->band)
            return a->band < b->band;
        if (std::abs(a->rect.top() - b->rect.top()) > 2)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    std::vector<std::vector<const PreparedObject *>> rows;
    for (const PreparedObject *o : sorted) {
        if (rows.empty() || rows.back().front()->band != o->band || std::abs(rows.back().front()->rect.top() - o->rect.top()) > 2) {
            rows.emplace_back();
            if (rowBands)
                rowBands->push_back(o->band);
        }
        rows.back().push_back(o);
    }
    return rows;
}

QPaintDevice &layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(96.0 * LayoutScale / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

std::shared_ptr<TextContent> layoutPlainText(const QString &text, const QFont &font, double width, Qt::Alignment align,
                                             bool wordWrap)
{
    auto c = std::make_shared<TextContent>();
    c->width = width;
    c->text = text;
    c->text.replace(u"\r\n"_s, u"\n"_s);
    c->text.replace(u'\n', QChar::LineSeparator);
    c->layout = std::make_unique<QTextLayout>(c->text, font, &layoutDevice());
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    c->layout->setTextOption(option);
    c->layout->setCacheEnabled(true);
    c->layout->beginLayout();
    double y = 0;
    const double lineWidth = std::max(1.0, width * LayoutScale);
    for (;;) {
        QTextLine line = c->layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        const double height = line.height();
        c->lines.push_back({y / LayoutScale, (y + height) / LayoutScale, 0, line.textStart(), line.textLength()});
        y += height;
    }
    c->layout->endLayout();
    return c;
}

std::shared_ptr<TextContent> layoutRichText(const QVariant &value, const QFont &font, double width)
{
    auto c = std::make_shared<TextContent>();
    c->width = width;
    c->document = std::make_unique<QTextDocument>();
    QTextDocument &doc = *c->document;
    doc.documentLayout()->setPaintDevice(&layoutDevice());
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    if (value.typeId() == QMetaType::QByteArray)
        RtfReader::read(value.toByteArray(), doc);
    else
        doc.setPlainText(value.toString());
    doc.setTextWidth(std::max(1.0, width * LayoutScale));
    doc.documentLayout()->documentSize();   // lays the document out
    int blockNumber = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next(), ++blockNumber) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        const QRectF blockRect = doc.documentLayout()->blockBoundingRect(block);
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = blockRect.top() + line.y();
            c->lines.push_back({top / LayoutScale, (top + line.height()) / LayoutScale, blockNumber, line.textStart(),
                                line.textLength()});
        }
    }
    if (!c->lines.empty())
        c->lines.back().bottom = std::max(c->lines.back().bottom, doc.size().height() / LayoutScale);
    return c;
}

} // namespace lineo::report
