#include "familylist/ui/rospisview.h"

#include "familylist/ui/rospislayout.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

constexpr int DocumentMargin = 4;
constexpr std::size_t CacheLimit = 400;   // laid-out paragraphs kept beyond the screen's

} // namespace

struct RospisView::Laid
{
    std::unique_ptr<QTextLayout> layout;
    int lines = 1;
};

RospisView::RospisView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    m_lineHeight = RospisLayout::lineHeight(font(), nullptr);
}

RospisView::~RospisView() = default;

void RospisView::setHtml(QStringView html)
{
    m_doc = RospisDocument::fromHtml(html);
    resetGeometry();
}

void RospisView::setPlainText(const QString &text)
{
    m_doc = RospisDocument::fromPlainText(text);
    resetGeometry();
}

void RospisView::resetGeometry()
{
    m_laid.clear();
    m_anchor = m_cursor = 0;
    m_layoutWidth = -1;
    verticalScrollBar()->setValue(0);
    estimateHeights();
    viewport()->update();
}

int RospisView::textLeft(int block) const
{
    return DocumentMargin + RospisLayout::indentOf(m_doc.blocks()[std::size_t(block)], 1.0);
}

int RospisView::textWidth(int block) const
{
    return std::max(20, viewport()->width() - DocumentMargin - textLeft(block));
}

int RospisView::gap(int block) const
{
    return RospisLayout::gapBefore(m_doc, block, 1.0);
}

void RospisView::estimateHeights()
{
    m_layoutWidth = viewport()->width();
    const int n = m_doc.blockCount();
    const double average = QFontMetricsF(font()).averageCharWidth();
    m_heights.assign(std::size_t(n), 0);
    for (int b = 0; b < n; ++b) {
        const auto it = m_laid.find(b);
        const int lines = it != m_laid.end()
                              ? it->second->lines
                              : RospisLayout::estimatedLines(m_doc.blockText(b), textWidth(b), average);
        m_heights[std::size_t(b)] = gap(b) + qint64(lines) * m_lineHeight;
    }
    // Fenwick tree, one-based.
    m_tree.assign(std::size_t(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        m_tree[std::size_t(i)] += m_heights[std::size_t(i - 1)];
        const int j = i + (i & -i);
        if (j <= n)
            m_tree[std::size_t(j)] += m_tree[std::size_t(i)];
    }
    updateScrollBars();
}

void RospisView::setBlockHeight(int block, qint64 height)
{
    const qint64 delta = height - m_heights[std::size_t(block)];
    if (delta == 0)
        return;
    m_heights[std::size_t(block)] = height;
    const int n = int(m_heights.size());
    for (int i = block + 1; i <= n; i += i & -i)
        m_tree[std::size_t(i)] += delta;
}

qint64 RospisView::blockTop(int block) const
{
    qint64 sum = DocumentMargin;
    for (int i = block; i > 0; i -= i & -i)
        sum += m_tree[std::size_t(i)];
    return sum;
}

int RospisView::blockAtY(qint64 y) const
{
    const int n = int(m_heights.size());
    if (n == 0)
        return -1;
    qint64 rest = y - DocumentMargin;
    int pos = 0;
    int step = 1;
    while (step * 2 <= n)
        step *= 2;
    for (; step > 0; step /= 2) {
        if (pos + step <= n && m_tree[std::size_t(pos + step)] <= rest) {
            pos += step;
            rest -= m_tree[std::size_t(pos)];
        }
    }
    return std::clamp(pos, 0, n - 1);
}

qint64 RospisView::contentHeight() const
{
    return blockTop(int(m_heights.size())) + DocumentMargin;
}

void RospisView::updateScrollBars()
{
    QScrollBar *bar = verticalScrollBar();
    const qint64 range = std::max<qint64>(0, contentHeight() - viewport()->height());
    bar->setRange(0, int(std::min<qint64>(range, INT_MAX)));
    bar->setPageStep(std::max(1, viewport()->height() - m_lineHeight));
    bar->setSingleStep(m_lineHeight);
}

RospisView::Laid &RospisView::laid(int block)
{
    auto it = m_laid.find(block);
    if (it != m_laid.end())
        return *it->second;
    auto entry = std::make_unique<Laid>();
    entry->layout = RospisLayout::layoutBlock(m_doc, block, font(), palette().color(QPalette::Link), textWidth(block),
                                              m_lineHeight, nullptr);
    entry->lines = std::max(1, entry->layout->lineCount());
    Laid &result = *entry;
    m_laid.emplace(block, std::move(entry));
    setBlockHeight(block, gap(block) + qint64(result.lines) * m_lineHeight);
    return result;
}

void RospisView::layoutVisible()
{
    if (m_doc.blockCount() == 0)
        return;
    if (m_layoutWidth != viewport()->width()) {
        // A new width: every paragraph wraps anew; the top paragraph stays at the top.
        const qint64 y = verticalScrollBar()->value();
        const int top = blockAtY(y);
        const qint64 offset = y - blockTop(top);
        m_laid.clear();
        estimateHeights();
        verticalScrollBar()->setValue(int(std::min<qint64>(blockTop(top) + offset, INT_MAX)));
    }
    QScrollBar *bar = verticalScrollBar();
    // At the end the view stays at the end, though the last paragraphs may wrap to more lines
    // than were counted.
    const bool atEnd = bar->maximum() > 0 && bar->value() == bar->maximum();
    for (int round = 0; round < 8; ++round) {
        const qint64 y0 = bar->value();
        const int first = blockAtY(y0);
        int last = first;
        for (int b = first; b < m_doc.blockCount(); ++b) {
            laid(b);
            last = b;
            if (blockTop(b + 1) >= y0 + viewport()->height())
                break;
        }
        trimCache(first, last);
        updateScrollBars();
        if (!atEnd || bar->value() == bar->maximum())
            break;
        bar->setValue(bar->maximum());
    }
}

void RospisView::trimCache(int first, int last)
{
    if (m_laid.size() <= CacheLimit)
        return;
    for (auto it = m_laid.begin(); it != m_laid.end();) {
        if (it->first < first - 50 || it->first > last + 50)
            it = m_laid.erase(it);
        else
            ++it;
    }
}

void RospisView::paintEvent(QPaintEvent *)
{
    layoutVisible();
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    if (m_doc.blockCount() == 0)
        return;
    const qint64 y0 = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int selStart = selectionStart();
    const int selEnd = selectionEnd();
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Active, QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::Active, QPalette::HighlightedText));
    for (int b = blockAtY(y0); b < m_doc.blockCount(); ++b) {
        const qint64 top = blockTop(b);
        if (top >= y0 + height)
            break;
        const RospisDocument::Block &block = m_doc.blocks()[std::size_t(b)];
        Laid &entry = laid(b);
        const QPointF origin(textLeft(b), double(top + gap(b) - y0));
        QList<QTextLayout::FormatRange> selections;
        const int start = int(block.start);
        const int end = start + int(block.length);
        if (selEnd > start && selStart < end + 1 && selStart != selEnd) {
            QTextLayout::FormatRange range;
            range.start = std::max(selStart, start) - start;
            range.length = std::min(selEnd, end) - start - range.start;
            range.format = selected;
            if (range.length > 0)
                selections << range;
        }
        if (block.bullet)
            RospisLayout::drawBullet(painter, origin, m_lineHeight, 1.0, palette().color(QPalette::Text));
        entry.layout->draw(&painter, origin, selections);
    }
}

void RospisView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutVisible();
}

void RospisView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void RospisView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        m_lineHeight = RospisLayout::lineHeight(font(), nullptr);
        m_laid.clear();
        m_layoutWidth = -1;
        if (isVisible())
            layoutVisible();
        else
            estimateHeights();
        viewport()->update();
    }
}

int RospisView::positionAt(const QPoint &point, bool between)
{
    if (m_doc.blockCount() == 0)
        return between ? 0 : -1;
    layoutVisible();
    const qint64 y = verticalScrollBar()->value() + qint64(point.y());
    if (y >= contentHeight() - DocumentMargin)
        return between ? int(m_doc.text().size()) : -1;
    const int b = blockAtY(y);
    const RospisDocument::Block &block = m_doc.blocks()[std::size_t(b)];
    Laid &entry = laid(b);
    const qint64 textTop = blockTop(b) + gap(b);
    if (y < textTop)
        return between ? int(block.start) : -1;
    const int lineIndex = int((y - textTop) / m_lineHeight);
    if (lineIndex >= entry.layout->lineCount())
        return between ? int(block.start + block.length) : -1;
    const QTextLine line = entry.layout->lineAt(lineIndex);
    const double x = point.x() - textLeft(b);
    if (between)
        return int(block.start) + line.xToCursor(x, QTextLine::CursorBetweenCharacters);
    if (x < line.x() || x >= line.x() + line.naturalTextWidth())
        return -1;
    const int local = line.xToCursor(x, QTextLine::CursorOnCharacter);
    if (local < line.textStart() || local >= line.textStart() + line.textLength() || local >= int(block.length))
        return -1;
    return int(block.start) + local;
}

QString RospisView::anchorAt(const QPoint &point)
{
    const int pos = positionAt(point);
    return pos < 0 ? QString() : m_doc.linkAt(pos);
}

QRect RospisView::positionRect(int pos)
{
    if (m_doc.blockCount() == 0)
        return {};
    layoutVisible();
    const int b = m_doc.blockAt(pos);
    const RospisDocument::Block &block = m_doc.blocks()[std::size_t(b)];
    Laid &entry = laid(b);
    const int local = std::clamp(pos - int(block.start), 0, int(block.length));
    QTextLine line = entry.layout->lineForTextPosition(local);
    if (!line.isValid())
        line = entry.layout->lineAt(entry.layout->lineCount() - 1);
    const double x = line.cursorToX(local);
    const double next = local < int(block.length) ? line.cursorToX(local + 1) : x + 1;
    const qint64 top = blockTop(b) + gap(b) + qint64(line.lineNumber()) * m_lineHeight - verticalScrollBar()->value();
    return QRect(int(textLeft(b) + x), int(std::clamp<qint64>(top, INT_MIN / 2, INT_MAX / 2)),
                 std::max(1, int(std::ceil(next - x))), m_lineHeight);
}

void RospisView::ensureVisible(int pos)
{
    if (m_doc.blockCount() == 0)
        return;
    const QRect rect = positionRect(pos);
    // A line off the screen comes to a third of the height, with the lines around it.
    if (rect.top() < 0 || rect.bottom() >= viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.top() - viewport()->height() / 3);
}

bool RospisView::scrollToAnchor(const QString &name)
{
    const int pos = m_doc.anchorPosition(name);
    if (pos < 0)
        return false;
    layoutVisible();
    const int b = m_doc.blockAt(pos);
    laid(b);
    const QRect rect = positionRect(pos);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.top());
    return true;
}

void RospisView::setCursorPosition(int anchor, int cursor, bool reveal)
{
    const int size = int(m_doc.text().size());
    m_anchor = std::clamp(anchor, 0, size);
    m_cursor = std::clamp(cursor, 0, size);
    if (reveal) {
        ensureVisible(m_cursor);
        ensureVisible(selectionStart());
    }
    viewport()->update();
}

void RospisView::setSelection(int start, int end)
{
    setCursorPosition(start, end, true);
}

void RospisView::moveToStart()
{
    setCursorPosition(0, 0, false);
}

void RospisView::moveToEnd()
{
    const int end = int(m_doc.text().size());
    setCursorPosition(end, end, false);
}

void RospisView::selectAll()
{
    setCursorPosition(0, int(m_doc.text().size()), false);
}

void RospisView::copy() const
{
    if (selectionStart() != selectionEnd())
        QApplication::clipboard()->setText(selectedText());
}

bool RospisView::find(const QString &text, bool backward, bool matchCase)
{
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int from = backward ? selectionStart() : selectionEnd();
    const int at = m_doc.find(text, from, backward, cs);
    if (at < 0)
        return false;
    setSelection(at, at + int(text.size()));
    return true;
}

bool RospisView::selectNextLink(bool forward)
{
    const auto &runs = m_doc.runs();
    if (runs.empty())
        return false;
    const int from = forward ? selectionEnd() : selectionStart();
    std::size_t found = runs.size();
    if (forward) {
        for (std::size_t r = m_doc.firstRunAt(from); r < runs.size(); ++r) {
            if (runs[r].link != 0 && int(runs[r].start) >= from) {
                found = r;
                break;
            }
        }
    } else {
        for (std::size_t r = m_doc.firstRunAt(std::max(from - 1, 0)) + 1; r-- > 0;) {
            if (runs[r].link != 0 && int(runs[r].start) < from) {
                found = r;
                break;
            }
        }
    }
    if (found == runs.size())
        return false;
    // The link's whole extent: its runs may differ in style.
    std::size_t first = found;
    while (first > 0 && runs[first - 1].link == runs[found].link)
        --first;
    std::size_t last = found;
    while (last + 1 < runs.size() && runs[last + 1].link == runs[found].link)
        ++last;
    const int end = last + 1 < runs.size() ? int(runs[last + 1].start) : int(m_doc.text().size());
    setSelection(int(runs[first].start), end);
    return true;
}

bool RospisView::focusNextPrevChild(bool next)
{
    // Tab goes from link to link as in a browser, then on to the next control.
    if (hasFocus() && selectNextLink(next))
        return true;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void RospisView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    m_pressPoint = point;
    m_pressLink = anchorAt(point);
    const int pos = positionAt(point, true);
    if (event->modifiers() & Qt::ShiftModifier)
        setCursorPosition(m_anchor, pos, false);
    else
        setCursorPosition(pos, pos, false);
    m_selecting = true;
}

void RospisView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        if (point.y() < 0)
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (point.y() > viewport()->height())
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        setCursorPosition(m_anchor, positionAt(point, true), false);
        return;
    }
    viewport()->setCursor(anchorAt(point).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void RospisView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_selecting) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_selecting = false;
    const QPoint point = event->position().toPoint();
    const bool moved = (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance();
    if (!moved && !m_pressLink.isEmpty() && anchorAt(point) == m_pressLink) {
        const QString link = m_pressLink;
        m_pressLink.clear();
        emit anchorClicked(QUrl(link));
    }
}

void RospisView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int pos = positionAt(event->position().toPoint());
    if (pos < 0)
        return;
    const QString &text = m_doc.text();
    int start = pos;
    int end = pos;
    while (start > 0 && text[start - 1].isLetterOrNumber())
        --start;
    while (end < text.size() && text[end].isLetterOrNumber())
        ++end;
    setCursorPosition(start, end, false);
}

void RospisView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && selectionStart() != selectionEnd()) {
        const QString link = m_doc.linkAt(selectionStart());
        if (!link.isEmpty() && m_doc.linkAt(selectionEnd() - 1) == link) {
            emit anchorClicked(QUrl(link));
            return;
        }
    }
    QScrollBar *bar = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        return;
    case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        return;
    case Qt::Key_Space:
        bar->triggerAction(event->modifiers() & Qt::ShiftModifier ? QAbstractSlider::SliderPageStepSub
                                                                 : QAbstractSlider::SliderPageStepAdd);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

} // namespace lineo
