#pragma once
// The main window TFMain: the workspace of child windows with its background, the menu bar
// and tool bar, the task bar of child windows, the status bar. It holds the one database
// connection (re-opened on every activation), reads lineo.ini when created and writes it
// when closed, and publishes the operations the other windows call (MainOperations).

#include "shell/mainoperations.h"
#include "db/connection/lineodatabase.h"
#include "db/connection/settings.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMdiSubWindow;
class QToolBar;
class QToolButton;

namespace lineo {

class AboutDialog;
class HelpViewer;
class MdiWorkspace;
class TaskBar;
class WindowRegistry;

class MainWindow : public QMainWindow, public MainOperations
{
    Q_OBJECT
public:
    // programFolder: where lineo.ini and the manual are (with a trailing separator).
    explicit MainWindow(const QString &programFolder, QWidget *parent = nullptr);
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // --- MainOperations ---------------------------------------------------------------
    LineoDatabase *database() override { return &m_database; }
    QWidget *CreateSearchForm(const QString &caption) override;
    QWidget *CreateAnketa(const QString &caption, qint64 personCode) override;
    bool hasPersonCard() const override { return true; }
    QWidget *CreateKings(const QString &name, qint64 code, int mode) override;
    QWidget *CreateTests(const QString &caption) override;
    QWidget *CreateRospis(const QString &caption) override;
    // The reigns, dynasties or causes window by its caption, through the caption rule.
    QWidget *openReferenceWindow(const QString &caption);
    QList<QWidget *> childWindows() const override;
    QWidget *findChildWindow(const QString &caption) const override;
    void showHelp(int topic) override;

    // The long-lived about window, created at start (main); one is made on first use otherwise.
    void setAboutDialog(AboutDialog *dialog);
    AboutDialog *aboutDialog();

    // (Re)opens Lineo.mdb by its bare name, read-only, with the deployment password.
    void OpenDatabase();
    int failureBoxesShown() const { return m_failureBoxes; }

    // Window commands of the "Окна" menu.
    void CascadeWindows();
    void TileWindows();
    void MinimizeAll();
    void ArrangeIcons();
    void RestoreAll();
    void CloseAll();
    bool groupOnTaskBar() const;
    void setGroupOnTaskBar(bool on);

    QString programFolderPath() const { return m_programFolder; }
    QString iniPath() const;
    MdiWorkspace *workspace() const { return m_workspace; }
    WindowRegistry *registry() const { return m_registry; }
    TaskBar *taskBar() const { return m_taskBar; }
    HelpViewer *helpViewer() const { return m_help.get(); }

    // The icon of the program's icon list by its index.
    static QIcon iconByIndex(int index);

    // Where the window's frame goes: the screen's width and the work area's height from the
    // work area's top, inside the work area.
    QRect frameTarget() const;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void placeOnScreen();
    void fitFrameIntoWorkArea();
    void scheduleFit();
    QAction *menuAction(QMenu *menu, const QString &name, const QString &text, int icon);
    QToolButton *toolButton(const QString &name, const QString &hint, int icon);
    void scheduleOpenDatabase();
    void writeSettings();

    // Handlers.
    void SearchItemClick();
    void TestsItemClick();
    void LCAItemClick();
    void AboutItemClick();
    void ManualItemClick();
    void HelpButtonClick();
    void WebItemClick();
    void ExitItemClick();
    void GroupItemClick(bool checked);
    void WindowMenuPopup();

    QString m_programFolder;
    LineoDatabase m_database;
    LineoSettings m_settings;

    MdiWorkspace *m_workspace = nullptr;
    WindowRegistry *m_registry = nullptr;
    TaskBar *m_taskBar = nullptr;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_windowMenu = nullptr;
    QAction *m_groupItem = nullptr;
    QAction *m_windowListSeparator = nullptr;
    QActionGroup *m_windowList = nullptr;
    QAction *m_searchItem = nullptr;
    QAction *m_searchTool = nullptr;

    QPointer<AboutDialog> m_about;
    std::unique_ptr<HelpViewer> m_help;

    bool m_openPending = false;
    bool m_shown = false;
    // Fitting the frame after the first showing.
    static constexpr int FittingMs = 3000;
    static constexpr int MaxFits = 20;
    bool m_fitting = false;
    bool m_fitPending = false;
    int m_fits = 0;
    bool m_failureShowing = false;
    bool m_failureReported = false;   // since the last successful open
    bool m_opening = false;
    // The reader cancelled an open: the activation that the closing progress window gives
    // back does not start it again; the next one does.
    bool m_skipActivation = false;
    int m_failureBoxes = 0;
    bool m_settingsWritten = false;
};

} // namespace lineo
