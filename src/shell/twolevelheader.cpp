#include "twolevelheader.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>
#include <QToolTip>

namespace lineo {

namespace {
constexpr int MarkRoom = 9;     // the sort mark's triangle at the right of a title
constexpr int Breathing = 4;    // room between a whole title and the cell's borders
}

TitleRows splitTitle(const QString &title)
{
    const qsizetype bar = title.indexOf(u'|');
    if (bar < 0)
        return {QString(), title};
    return {title.left(bar), title.mid(bar + 1)};
}

TwoLevelHeader::TwoLevelHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignCenter);
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { updateGeometry(); });
}

void TwoLevelHeader::setSortMark(int logicalIndex, SortMark mark)
{
    if (logicalIndex < 0)
        return;
    if (m_marks.size() <= logicalIndex)
        m_marks.resize(logicalIndex + 1, SortMark::None);
    m_marks[logicalIndex] = mark;
    viewport()->update();
}

TwoLevelHeader::SortMark TwoLevelHeader::sortMark(int logicalIndex) const
{
    return logicalIndex >= 0 && logicalIndex < m_marks.size() ? m_marks[logicalIndex] : SortMark::None;
}

void TwoLevelHeader::clearSortMarks()
{
    m_marks.clear();
    viewport()->update();
}

QString TwoLevelHeader::titleOf(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
}

bool TwoLevelHeader::hasTwoLevels() const
{
    for (int i = 0; i < count(); ++i)
        if (titleOf(i).contains(u'|'))
            return true;
    return false;
}

std::pair<int, int> TwoLevelHeader::bandOf(int logicalIndex) const
{
    const int own = visualIndex(logicalIndex);
    const QString upper = splitTitle(titleOf(logicalIndex)).upper;
    if (upper.isEmpty())
        return {own, own};
    const auto shares = [&](int visual) {
        const int logical = this->logicalIndex(visual);
        return !isSectionHidden(logical) && splitTitle(titleOf(logical)).upper == upper;
    };
    int first = own, last = own;
    while (first > 0 && shares(first - 1))
        --first;
    while (last + 1 < count() && shares(last + 1))
        ++last;
    return {first, last};
}

QSize TwoLevelHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    const int line = fontMetrics().height() + 6;
    s.setHeight(hasTwoLevels() ? 2 * line : std::max(s.height(), line));
    return s;
}

QRect TwoLevelHeader::textRectOf(const QRect &cell, bool withMark)
{
    QRect textRect = cell.adjusted(1, 1, -1, -1);
    if (withMark)
        textRect.setRight(textRect.right() - MarkRoom);
    return textRect;
}

int TwoLevelHeader::titleWidth(int logicalIndex) const
{
    const QString lower = splitTitle(titleOf(logicalIndex)).lower;
    const bool mark = sortMark(logicalIndex) != SortMark::None;
    return fontMetrics().horizontalAdvance(lower) + 2 + (mark ? MarkRoom : 0) + Breathing;
}

QRect TwoLevelHeader::upperBand(const QRect &rect, int logicalIndex) const
{
    const auto [first, last] = bandOf(logicalIndex);
    const int left = sectionViewportPosition(this->logicalIndex(first));
    const int right = sectionViewportPosition(this->logicalIndex(last)) + sectionSize(this->logicalIndex(last));
    return QRect(left, rect.top(), right - left, rect.height() / 2);
}

QRect TwoLevelHeader::lowerCell(const QRect &rect) const
{
    const int half = rect.height() / 2;
    return QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
}

QString TwoLevelHeader::clippedTitleAt(const QPoint &pos) const
{
    const int logical = logicalIndexAt(pos);
    if (logical < 0)
        return {};
    const QRect rect(sectionViewportPosition(logical), 0, sectionSize(logical), viewport()->height());
    const TitleRows rows = splitTitle(titleOf(logical));
    QString text = rows.lower;
    QRect textRect;
    if (rows.upper.isEmpty()) {
        textRect = textRectOf(rect, sortMark(logical) != SortMark::None);
    } else if (pos.y() < rect.height() / 2) {
        text = rows.upper;
        textRect = textRectOf(upperBand(rect, logical), false);
    } else {
        textRect = textRectOf(lowerCell(rect), sortMark(logical) != SortMark::None);
    }
    return fontMetrics().horizontalAdvance(text) > textRect.width() ? text : QString();
}

bool TwoLevelHeader::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = clippedTitleAt(help->pos());
        if (!text.isEmpty()) {
            QToolTip::showText(help->globalPos(), text, viewport());
            return true;
        }
        // A title shown whole has no tip of its own; the model may still give one.
        const int logical = logicalIndexAt(help->pos());
        if (logical < 0 || !model() || !model()->headerData(logical, orientation(), Qt::ToolTipRole).isValid()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
    }
    return QHeaderView::viewportEvent(event);
}

void TwoLevelHeader::paintCell(QPainter *painter, const QRect &cell, const QRect &clip, const QString &text,
                               int logicalIndex, bool withMark) const
{
    painter->save();
    painter->setClipRect(clip);
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = cell;
    opt.section = logicalIndex;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    opt.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    const SortMark mark = withMark ? sortMark(logicalIndex) : SortMark::None;
    const QRect textRect = textRectOf(cell, mark != SortMark::None);
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                      fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    if (mark != SortMark::None) {
        const int cx = cell.right() - 7;
        const int cy = cell.center().y();
        QPainterPath arrow;
        if (mark == SortMark::Ascending) {
            arrow.moveTo(cx - 4, cy + 2);
            arrow.lineTo(cx + 4, cy + 2);
            arrow.lineTo(cx, cy - 3);
        } else {
            arrow.moveTo(cx - 4, cy - 2);
            arrow.lineTo(cx + 4, cy - 2);
            arrow.lineTo(cx, cy + 3);
        }
        arrow.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(arrow, palette().color(QPalette::Dark));
    }
    painter->restore();
}

void TwoLevelHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const TitleRows rows = splitTitle(titleOf(logicalIndex));
    if (rows.upper.isEmpty()) {
        paintCell(painter, rect, rect, rows.lower, logicalIndex, true);
        return;
    }
    // The upper row spans the band; each section paints its own slice of it, so the band
    // shows one cell with its text centred over all of its columns.
    const QRect band = upperBand(rect, logicalIndex);
    const QRect lower = lowerCell(rect);
    paintCell(painter, band, QRect(rect.left(), rect.top(), rect.width(), band.height()), rows.upper, logicalIndex, false);
    paintCell(painter, lower, lower, rows.lower, logicalIndex, true);
}

} // namespace lineo
