#pragma once
// The title row of a data grid. A title "Год|Рождения" is drawn in two rows: "Год" once over
// all neighbouring columns whose titles share that upper part, "Рождения" below. Every
// column carries its own sort mark (ascending, descending or none), drawn as a small
// triangle at its right; a click on a title is reported, the grid's owner decides the sort.

#include <QHeaderView>
#include <QList>

namespace lineo {

class TwoLevelHeader : public QHeaderView
{
    Q_OBJECT
public:
    enum class SortMark { None, Ascending, Descending };

    explicit TwoLevelHeader(QWidget *parent = nullptr);

    void setSortMark(int logicalIndex, SortMark mark);
    SortMark sortMark(int logicalIndex) const;
    void clearSortMarks();

    // The parts of a title: the upper one (empty for a one-row title) and the lower one.
    static QString upperPart(const QString &title);
    static QString lowerPart(const QString &title);

    // The logical sections sharing the upper part of a section's title, as the first and
    // last visual index; both are the section's own visual index for a one-row title.
    std::pair<int, int> bandOf(int logicalIndex) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QString titleOf(int logicalIndex) const;
    bool hasTwoLevels() const;
    void paintCell(QPainter *painter, const QRect &cell, const QRect &clip, const QString &text,
                   int logicalIndex, bool withMark) const;

    QList<SortMark> m_marks;
};

} // namespace lineo
