#pragma once
// The dynasties and causes windows: one table in a grid with sortable titles, the find button
// "Поиск", the navigator, and "Перейти" opening the person list of the current row.

#include "listwindow.h"

#include "lists/referencetables.h"
#include "shell/gridprinter.h"
#include "db/dataset/dataset.h"

class QPushButton;

namespace lineo {

class DataGrid;
class DatasetModel;

class ReferenceWindow : public ListWindow
{
    Q_OBJECT
public:
    ~ReferenceWindow() override;

    ReferenceTables::Kind kind() const { return m_kind; }
    Dataset &table() { return m_table; }
    DataGrid *grid() const { return m_grid; }

    // The person list of the current row; nothing on an empty list.
    void GoBtnClick();
    void FindBtnClick();
    void GridTitleBtnClick(int column);
    void PrintBtnClick();
    // How the grid prints.
    virtual GridPrintOptions printOptions() const = 0;

    // The workspace opens the window at this size.
    QSize sizeHint() const override { return {500, 480}; }

protected:
    ReferenceWindow(ReferenceTables::Kind kind, const QString &gridName, int helpTopic, LineoDatabase *database,
                    QWidget *parent);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow(const QString &gridName);

    ReferenceTables::Kind m_kind;
    Dataset m_table;
    DatasetModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    QPushButton *FindBtn = nullptr;
    QPushButton *GoBtn = nullptr;
    QPushButton *PrintBtn = nullptr;
    QPushButton *ExitBtn = nullptr;
};

} // namespace lineo
