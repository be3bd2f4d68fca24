#include "twolevelheader.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

namespace lineo {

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

QString TwoLevelHeader::upperPart(const QString &title)
{
    const qsizetype bar = title.indexOf(u'|');
    return bar < 0 ? QString() : title.left(bar);
}

QString TwoLevelHeader::lowerPart(const QString &title)
{
    const qsizetype bar = title.indexOf(u'|');
    return bar < 0 ? title : title.mid(bar + 1);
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
    const QString upper = upperPart(titleOf(logicalIndex));
    if (upper.isEmpty())
        return {own, own};
    const auto shares = [&](int visual) {
        const int logical = this->logicalIndex(visual);
        return !isSectionHidden(logical) && upperPart(titleOf(logical)) == upper;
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

    QRect textRect = cell.adjusted(1, 1, -1, -1);
    const SortMark mark = withMark ? sortMark(logicalIndex) : SortMark::None;
    if (mark != SortMark::None)
        textRect.setRight(textRect.right() - 9);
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
    const QString title = titleOf(logicalIndex);
    const QString upper = upperPart(title);
    if (upper.isEmpty()) {
        paintCell(painter, rect, rect, title, logicalIndex, true);
        return;
    }
    // The upper row spans the band; each section paints its own slice of it, so the band
    // shows one cell with its text centred over all of its columns.
    const auto [first, last] = bandOf(logicalIndex);
    const int left = sectionViewportPosition(this->logicalIndex(first));
    const int right = sectionViewportPosition(this->logicalIndex(last)) + sectionSize(this->logicalIndex(last));
    const int half = rect.height() / 2;
    const QRect band(left, rect.top(), right - left, half);
    const QRect lower(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    paintCell(painter, band, QRect(rect.left(), rect.top(), rect.width(), half), upper, logicalIndex, false);
    paintCell(painter, lower, lower, lowerPart(title), logicalIndex, true);
}

} // namespace lineo
