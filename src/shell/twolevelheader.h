#pragma once
// The title row of a data grid. A title "Год|Рождения" is drawn in two rows: "Год" once over
// all neighbouring columns whose titles share that upper part, "Рождения" below. Every
// column carries its own sort mark (ascending, descending or none), drawn as a small
// triangle at its right; a click on a title is reported, the grid's owner decides the sort.

#include <QHeaderView>
#include <QList>
#include <QString>

namespace lineo {

// The rows of a grid title: "Год|Рождения" is "Год" over "Рождения"; a title without "|" has
// no upper row. Grids and their printouts split titles by this one rule.
struct TitleRows
{
    QString upper;
    QString lower;
};
TitleRows splitTitle(const QString &title);

class TwoLevelHeader : public QHeaderView
{
    Q_OBJECT
public:
    enum class SortMark { None, Ascending, Descending };

    explicit TwoLevelHeader(QWidget *parent = nullptr);

    void setSortMark(int logicalIndex, SortMark mark);
    SortMark sortMark(int logicalIndex) const;
    void clearSortMarks();

    // The logical sections sharing the upper part of a section's title, as the first and
    // last visual index; both are the section's own visual index for a one-row title.
    std::pair<int, int> bandOf(int logicalIndex) const;

    // The width a section needs to show its title (the lower row of a two-row title) whole,
    // with its sort mark.
    int titleWidth(int logicalIndex) const;
    // The full text of the title part at a point of the viewport when it is shown clipped;
    // empty when it is shown whole. A clipped part shows it as a tool tip.
    QString clippedTitleAt(const QPoint &pos) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    bool viewportEvent(QEvent *event) override;

private:
    QString titleOf(int logicalIndex) const;
    bool hasTwoLevels() const;
    // The band of the upper row and the cell of the lower row of a section at rect.
    QRect upperBand(const QRect &rect, int logicalIndex) const;
    QRect lowerCell(const QRect &rect) const;
    // Where the text of a cell goes: inside its border, left of the sort mark if it has one.
    static QRect textRectOf(const QRect &cell, bool withMark);
    void paintCell(QPainter *painter, const QRect &cell, const QRect &clip, const QString &text,
                   int logicalIndex, bool withMark) const;

    QList<SortMark> m_marks;
};

} // namespace lineo
