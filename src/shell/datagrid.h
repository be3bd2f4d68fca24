#pragma once
// The data grid of the list windows: a table view over a DatasetModel. Whole rows are
// selected (several at once), the selection stays visible without focus and the current row
// follows the dataset's current row both ways. Rows are as high as a line of the grid's font;
// columns are fitted to the grid's width in the proportions of the given widths. Titles may
// have two rows ("Год|Рождения"); every column has its own sort mark, and a click on a title
// is only reported (titleClicked): the window decides the sort. Value columns may show icons
// instead of values, and rows with an odd row number may get an alternate colour. Enter and
// double click are reported; Ctrl+F opens the find dialog. Cells and titles shown clipped
// show their full text as a tool tip.
//
// The view asks the model only for the rows it shows, so a million rows cost no more to
// display than a screenful: all rows have one height and nothing is measured per row.

#include "twolevelheader.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QTableView>

namespace lineo {

class DataGridDelegate;
class DatasetModel;
class GridFindDialog;

class DataGrid : public QTableView
{
    Q_OBJECT
public:
    using SortMark = TwoLevelHeader::SortMark;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDatasetModel(DatasetModel *model);
    DatasetModel *datasetModel() const { return m_model; }

    // Widths on screen (pixels at the grid's font) before fitting; the fitted widths keep
    // their proportions and fill the viewport exactly, except that a date column gets at least
    // the width of its "dd.mm.yyyy" text and, as far as the room allows, every column the
    // width of its title, taken from the wider columns.
    void setColumnWidths(const QList<int> &widths);
    QList<int> columnWidths() const { return m_widths; }
    void fitColumns();
    int minimumColumnWidth(int column) const;

    TwoLevelHeader *titleHeader() const { return m_header; }
    void setSortMark(int column, SortMark mark);
    SortMark sortMark(int column) const { return m_header->sortMark(column); }

    // Column shows an icon for the value (the stored integer) instead of its text; values
    // without an icon show nothing.
    void setColumnIcons(int column, const QHash<qint64, QIcon> &icons);
    bool isIconColumn(int column) const { return m_icons.contains(column); }
    QIcon iconFor(int column, const QVariant &value) const;

    // Alternate colour of the rows with an odd row number (counted from 1); the others are
    // white. Off: the grid's normal colours.
    void setAlternateColor(const QColor &color);
    QColor alternateColor() const { return m_alternate; }
    void setAlternateRows(bool on);
    bool alternateRows() const { return m_alternateOn; }
    // The background a row is painted with (invalid: the grid's normal base).
    QColor rowBackground(int row) const;

    // The full text of a cell that is shown clipped; empty when it is shown whole. A clipped
    // cell, like a clipped title, shows its full text as a tool tip.
    QString clippedText(const QModelIndex &index) const;

    int currentRowIndex() const;
    void setCurrentRowIndex(int row);

    GridFindDialog *findDialog();
    void showFindDialog();

signals:
    void titleClicked(int column);
    void enterPressed();
    void rowDoubleClicked();
    void currentRowChanged(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void onModelRowChanged(int row);
    void onModelReset();
    void applyFont();

    DatasetModel *m_model = nullptr;
    TwoLevelHeader *m_header = nullptr;
    DataGridDelegate *m_delegate = nullptr;
    QList<int> m_widths;
    QHash<int, QHash<qint64, QIcon>> m_icons;
    QColor m_alternate;
    bool m_alternateOn = false;
    bool m_syncing = false;
    QPointer<GridFindDialog> m_find;
};

} // namespace lineo
