#pragma once
// The search window (TfmMainSearch): the criteria panel (its own widget) with the picture
// preview of the current person, the result grid with its tool bar and context menu, and the
// button row.
// The caption chooses the mode: browsing persons and opening their cards, or choosing the
// first or the second person of a common-ancestor search.
//
// A search reads its result incrementally on the one UI thread: the first rows are in the
// grid, the preview and the commands at once, the rest arrive in short slices from the event
// loop while the window stays live. Listing a million persons takes a second or two of the
// engine's time, which must not freeze the program. The count text says "Идет поиск..."
// until the last row is in.

#include "db/dataset/dataset.h"
#include "db/dataset/datasetmodel.h"
#include "db/picture/picture.h"
#include "search/searchcriteria.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace lineo {

class DataGrid;
class LineoDatabase;
class SearchCriteriaPanel;

class SearchWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Plain, FirstLcaPerson, SecondLcaPerson };

    // database: the connection; by default the main window's.
    explicit SearchWindow(const QString &caption, QWidget *parent = nullptr, LineoDatabase *database = nullptr);
    ~SearchWindow() override;

    static Mode modeOfCaption(const QString &caption);
    Mode mode() const { return m_mode; }

    void StartSearch();
    void ClearParams();
    void ShowAndHideBtn();
    // The choose command: opens the chosen person's card, or hands the person to the
    // common-ancestor search and closes.
    void ChoosePerson();

    // The criteria as the panel holds them.
    SearchCriteria criteria() const;

    // The result is still arriving.
    bool isSearching() const { return m_searching; }
    // Rows read before the search window's result first shows.
    static constexpr int FirstRows = 300;
    QString countText() const;
    Dataset &result() { return m_result; }
    Dataset &pictures() { return m_pictures; }
    DataGrid *grid() const { return m_grid; }
    DatasetModel *resultModel() const { return m_model; }
    const Picture &previewPicture() const { return m_preview; }

    // The folder of the placeholder picture; by default the program folder.
    void setPictureFolder(const QString &folder) { m_pictureFolder = folder; }
    QString placeholderPath() const;

    // The grid's columns: field, title, width, sortable.
    struct Column
    {
        QString field;
        QString title;
        int width;
        bool sortable;
    };
    static const QList<Column> &gridColumns();

    static QString failureText();   // "Не могу открыть эту Анкету.\r..."

signals:
    // After a search has ended, whatever its outcome (also after "No" in the question box);
    // for a search with rows, when the last row has arrived.
    void searchFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildCriteriaPanel(QWidget *panel);
    void buildResultArea(QGroupBox *box);
    void bindDateColumns(const QStringList &fields);
    void setCountText(const QString &text);
    void SearchRowsArrived();
    void SearchFetchFinished();
    void failSearch(const QString &message);
    void stopSearch();
    void ShowPreview();
    void showPicture();
    bool hasRows() const;

    void FindGridTitleBtnClick(int column);
    void FindGridDblClick();
    void showChooseHint();
    void FindGridContextPopup(const QPoint &pos);
    void tbHFindClick();
    void PrintBtnClick();
    void SetkaChkBoxClick();
    void ExitBtnClick();

    QString m_caption;
    Mode m_mode = Mode::Plain;
    QPointer<LineoDatabase> m_database;
    QString m_pictureFolder;

    Dataset m_result;
    Dataset m_pictures;
    DatasetModel *m_model = nullptr;
    QString m_sortText;             // the sort chosen by the last title click
    bool m_searching = false;
    bool m_firstRowsShown = false;
    Picture m_preview;

    // Plain search without the person card: the choose command is not available.
    bool m_canChoose = true;

    SearchCriteriaPanel *m_criteria = nullptr;
    QLabel *SmallImage = nullptr;

    // Result
    DataGrid *m_grid = nullptr;
    QToolButton *tbHFirst = nullptr;
    QToolButton *tbHPrior = nullptr;
    QToolButton *tbHNext = nullptr;
    QToolButton *tbHLast = nullptr;
    QToolButton *tbHFind = nullptr;
    QToolButton *tbHGo = nullptr;
    QToolButton *PrintBtn = nullptr;
    QCheckBox *SetkaChkBox = nullptr;
    QMenu *m_popup = nullptr;
    QAction *pmView = nullptr;
    QAction *pmFind = nullptr;
    QPushButton *GoToPersonBtn = nullptr;
    QPushButton *ExitBtn = nullptr;
};

} // namespace lineo
