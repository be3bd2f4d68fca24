#pragma once
// The reigns window (TFGovern, "Правление"): the states in the order of their names with the
// coat of arms of the current one; typing in "Поиск" moves to the first state at or after the
// text; a state opens the list of its rulers.

#include "listwindow.h"

#include "db/dataset/dataset.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace lineo {

class ArmsView;
class DataGrid;
class DatasetModel;

class TFGovern : public ListWindow
{
    Q_OBJECT
public:
    explicit TFGovern(QWidget *parent = nullptr, LineoDatabase *database = nullptr);
    ~TFGovern() override;

    Dataset &places() { return m_places; }
    DataGrid *grid() const { return PlaceGrid; }
    QLineEdit *findEdit() const { return FindEdit; }
    ArmsView *arms() const { return Image1; }

    // The folder of the placeholder picture; by default the program folder.
    void setPictureFolder(const QString &folder);
    QString placeholderPath() const;

    void FindEditChange(const QString &text);
    // The rulers of the current state; nothing on an empty list.
    void GoBtnClick();
    void PrintBtnClick();
    // The current state's coat of arms, or the placeholder.
    void ShowArms();

    // The workspace opens the window at this size.
    QSize sizeHint() const override { return {860, 500}; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();

    Dataset m_places;
    DatasetModel *m_model = nullptr;
    DataGrid *PlaceGrid = nullptr;
    QLineEdit *FindEdit = nullptr;
    QGroupBox *ArmsBox = nullptr;
    ArmsView *Image1 = nullptr;
    QPushButton *GoBtn = nullptr;
    QPushButton *PrintBtn = nullptr;
    QPushButton *ExitBtn = nullptr;
    QString m_pictureFolder;
};

} // namespace lineo
