#pragma once
// The three grids of the common-ancestor window: ResultGrid over the rows of ResultTable (maroon
// text, two-level titles, "?" drawn for a year 0) and the two path grids over PathTbl1 and
// PathTbl2 (the "Колено" column drawn: the row's position from 1). Read-only, whole rows
// selected, columns fitted to the grid's width in the proportions of their widths.

#include "kinship/commonancestorsearch.h"

#include <QAbstractTableModel>
#include <QList>
#include <QTableView>

#include <vector>

namespace lineo {

class TwoLevelHeader;

class LcaResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameId, Name1, Name2, Surname, NickName, Dynasty, BirthYear, DeathYear, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<LcaAncestorRow> rows);
    const std::vector<LcaAncestorRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<LcaAncestorRow> m_rows;
};

class LcaPathModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Koleno, NameId, NameFull, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<LcaPathRow> rows);
    const std::vector<LcaPathRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<LcaPathRow> m_rows;
};

// The grid view; the window gives each grid its model, widths and cell painter.
class LcaGrid : public QTableView
{
    Q_OBJECT
public:
    // What a cell shows in place of its text (the drawn cells): empty for the model's text.
    enum class Drawn { None, YearQuestionMark, RowNumber };

    explicit LcaGrid(QWidget *parent = nullptr);

    void setColumns(const QList<int> &widths, const QList<Drawn> &drawn);
    Drawn drawnColumn(int column) const { return column < m_drawn.size() ? m_drawn[column] : Drawn::None; }
    // The text a cell shows on screen: its own, "?" for a drawn year 0, the row number.
    QString shownText(int row, int column) const;
    int currentRowIndex() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
    void fitColumns();

signals:
    void rowDoubleClicked();
    void currentRowChanged(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    TwoLevelHeader *m_header = nullptr;
    QList<int> m_widths;
    QList<Drawn> m_drawn;
};

} // namespace lineo
