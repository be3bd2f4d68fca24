#pragma once
// The person-list window (TFKings): the rulers of a state, the members of a dynasty (their
// founders in bold) or the persons who died of a cause, with the count of persons; a row
// opens the person's card. Mode and code are fixed when the window is created.

#include "listwindow.h"

#include "db/dataset/dataset.h"

class QLabel;
class QPushButton;

namespace lineo {

class DataGrid;
class KingsGridModel;

class TFKings : public ListWindow
{
    Q_OBJECT
public:
    // database: the connection; by default the main window's.
    TFKings(int mode, qint64 code, QWidget *parent = nullptr, LineoDatabase *database = nullptr);
    ~TFKings() override;

    int mode() const { return m_mode; }
    qint64 code() const { return m_code; }
    Dataset &kings() { return m_kings; }
    DataGrid *grid() const { return KingsGrid; }
    KingsGridModel *model() const { return m_model; }
    QString countText() const;

    // Opens the card of the current row; nothing on an empty list.
    void GoBtnClick();
    void KingsGridTitleBtnClick(int column);
    void PrintBtnClick();
    // The lines printed above the grid: the window's caption.
    QStringList printTitleLines() const;

    // The workspace opens the window at this size.
    QSize sizeHint() const override { return {800, 460}; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void openList();

    int m_mode;
    qint64 m_code;
    Dataset m_kings;
    KingsGridModel *m_model = nullptr;
    DataGrid *KingsGrid = nullptr;
    QLabel *CountLabel = nullptr;
    QPushButton *GoBtn = nullptr;
    QPushButton *PrintBtn = nullptr;
    QPushButton *ExitBtn = nullptr;
};

} // namespace lineo
