#pragma once
// The person card TFHAnketa: one person of Names01 and every relative the database links to
// them, on eight pages (the person, parents with uncles and aunts, spouses and children,
// brothers and sisters with cousins, events, the two trees, notes), with the preview of the
// person's pictures. The person is loaded while the window is created; each relatives page
// reads its lists afresh whenever it is selected. Every go-to command opens the relative's
// card through the main window. The card only reads: no control changes the database.
//
// The card is identified by its person code (its tag); its caption is the person caption, or
// the distinct caption the main window gives a second person of the same caption.

#include "card/personcard.h"
#include "viewer/picturebrowser.h"

#include "db/person/calendarstyle.h"
#include "db/picture/picture.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;

namespace lineo {

class CardGridModel;
class DataGrid;
class DatasetModel;
class FieldBinder;
class LineoDatabase;
class PicturePreview;
class ReadOnlyComboBox;
class TreePage;

class TFHAnketa : public QWidget, public PictureBrowser
{
    Q_OBJECT
public:
    enum Page {
        PersonPage, ParentsPage, SpousesPage, SiblingsPage, EventsPage, DescendantsPage, AncestorsPage, NotesPage,
        PageCount
    };
    static QString pageCaption(int page);
    static int pageHelpTopic(int page);

    // The card of a person. database: by default the main window's. A failure while the
    // person is loaded is swallowed: the card shows what was loaded before it.
    explicit TFHAnketa(qint64 personCode, QWidget *parent = nullptr, LineoDatabase *database = nullptr);
    ~TFHAnketa() override;

    qint64 personCode() const { return m_code; }
    PersonCard &card() { return m_card; }
    QTabWidget *pages() const { return PageControl1; }
    TreePage *descendantsPage() const { return m_descendantsPage; }
    TreePage *ancestorsPage() const { return m_ancestorsPage; }

    // Each time the card becomes the active child window: the date edits by the calendar
    // style, the picture counter and preview, the notes icon, the print command.
    void FormActivate();

    void ShowParents();
    void ShowSpouse();
    void ShowChildren();
    void ShowBrothers();
    void ShowEvents();

    // --- PictureBrowser -----------------------------------------------------------------
    QString caption() const override;
    int count() const override;
    int position() const override;
    void setPosition(int k) override;
    QVariant foto() const override;
    QString memos() const override;
    // Shows the current picture row in the preview ("NoImage2.bmp" without one).
    void PrevImgFromBase() override;

    QString pictureCounterText() const;
    const Picture &previewPicture() const;
    // The preview windows of the last card and notes reports, while they are open.
    QWidget *cardReportPreview() const { return m_cardReport; }
    QWidget *notesReportPreview() const { return m_notesReport; }
    bool notesIconShowsNotes() const { return m_notesIconPresent; }

    // The folder of the placeholder picture; by default the program folder.
    void setPictureFolder(const QString &folder) { m_pictureFolder = folder; }
    QString placeholderPath() const;

    // What "Роспись" hands to the family list: the person code of the "Код персоны" edit,
    // the card's caption and the dynasty box's text, and the caption of its window.
    struct RospisRequest
    {
        qint64 personCode = 0;
        QString caption;
        QString dynasty;
        QString windowCaption;
    };
    RospisRequest rospisRequest() const;

    // The warning shown when a card of a person of unset sex closes.
    static QString sexWarningText();
    static QString sexWarningTitle();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPersonPage(QWidget *page);
    void buildParentsPage(QWidget *page);
    void buildSpousesPage(QWidget *page);
    void buildSiblingsPage(QWidget *page);
    void buildEventsPage(QWidget *page);
    void buildNotesPage(QWidget *page);
    DataGrid *grid(QWidget *parent, const QString &name, DatasetModel *model, const std::vector<std::pair<QString, QString>> &columns,
                   const QList<int> &widths);
    QLineEdit *edit(QWidget *parent, const QString &name);
    void loadPerson();
    void showLists();
    void showNote();
    void bindDates();
    void updatePrintBtn(bool page0);
    void watchFrame();
    void run(void (TFHAnketa::*show)());

    void PageControl1Change(int index);
    void GoTo(PersonCard::Relative which);
    void PictureNavigatorClick(int move);
    void EnlargeBtnClick();
    void ExitBtnClick();
    void PrintBtnClick();
    void PrintDopBtnClick();
    void HelpBtnClick();

    qint64 m_code;
    QPointer<LineoDatabase> m_database;
    PersonCard m_card;
    QString m_pictureFolder;
    Picture m_preview;
    QPointer<QWidget> m_cardReport;     // the last preview of each report
    QPointer<QWidget> m_notesReport;
    bool m_notesIconPresent = false;
    QPointer<QMdiSubWindow> m_frame;
    FieldBinder *m_binder = nullptr;

    QTabWidget *PageControl1 = nullptr;
    QPushButton *ExitBtn = nullptr;
    QPushButton *PrintBtn = nullptr;
    QPushButton *RospisBtn = nullptr;
    QToolButton *HelpBtn = nullptr;

    // Page "Персона"
    QLineEdit *Name1Edit = nullptr;
    ReadOnlyComboBox *DinastyBox = nullptr;
    ReadOnlyComboBox *SexBox = nullptr;
    QCheckBox *FirstInFamilyBox = nullptr;
    QCheckBox *NoChildrenBox = nullptr;
    QLineEdit *NameIdEdit = nullptr;
    DataGrid *TitlesGrid = nullptr;
    std::array<QLineEdit *, 10> m_dateEdits{};
    QLineEdit *BirthPlaceEdit = nullptr;
    QLineEdit *BirthPlaceNoteEdit = nullptr;
    ReadOnlyComboBox *DeathReasonBox = nullptr;
    PicturePreview *FotoImage = nullptr;
    std::array<QToolButton *, 4> m_pictureNavigator{};
    QToolButton *EnlargeBtn = nullptr;
    QLabel *FotoCounter = nullptr;

    // Page "Родители, дяди и тети"
    QGroupBox *FatherGroup = nullptr;
    QGroupBox *MotherGroup = nullptr;
    QLineEdit *FatherBirthYearEdit = nullptr;
    QLineEdit *FatherDeathYearEdit = nullptr;
    QLineEdit *MotherBirthYearEdit = nullptr;
    QLineEdit *MotherDeathYearEdit = nullptr;
    QPushButton *GoToFatherButton = nullptr;
    QPushButton *GoToMotherButton = nullptr;
    DataGrid *FBrothersGrid = nullptr;
    DataGrid *MBrothersGrid = nullptr;
    QPushButton *GoToFUncleButton = nullptr;
    QPushButton *GoToMUncleButton = nullptr;

    // Page "Супруги и дети"
    DataGrid *SpouseGrid = nullptr;
    QPushButton *GoToSpouseButton = nullptr;
    DataGrid *ChildrenGrid = nullptr;
    CardGridModel *m_childrenModel = nullptr;
    QPushButton *GoToChildButton = nullptr;

    // Page "Братья и сестры"
    DataGrid *RodnyeGrid = nullptr;
    QPushButton *GoToBrotherButton = nullptr;
    DataGrid *DvourGrid = nullptr;
    QPushButton *GoToCousinButton = nullptr;

    DataGrid *EventsGrid = nullptr;

    // Pages "Дерево потомков" and "Дерево предков"
    TreePage *m_descendantsPage = nullptr;
    TreePage *m_ancestorsPage = nullptr;

    // Page "Примечания"
    QTextEdit *NotesEditor = nullptr;
    QToolButton *PrintDopBtn = nullptr;
};

} // namespace lineo
