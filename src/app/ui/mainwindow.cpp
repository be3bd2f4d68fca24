#include "mainwindow.h"

#include "aboutdialog.h"
#include "gradienttoolbar.h"
#include "linkopener.h"
#include "mdiworkspace.h"
#include "menubarstyle.h"
#include "productinfo.h"
#include "taskbar.h"
#include "windowfactory.h"
#include "windowregistry.h"

#include "familylist/ui/familylistrequest.h"
#include "familylist/ui/tfprogress.h"
#include "familylist/ui/tfrospis.h"
#include "lists/personlist.h"
#include "shell/appstate.h"
#include "shell/helptopics.h"
#include "shell/helpviewer.h"
#include "shell/messageboxes.h"
#include "shell/openprogresswindow.h"
#include "db/connection/deploymentsettings.h"
#include "db/connection/settingsstore.h"
#include "gedcom/ui/gedcomexportcommand.h"
#include "db/connection/programfolder.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The compiled-in pictures live in a static library: their registration has to be referenced.
static void initAppUiResources()
{
    Q_INIT_RESOURCE(lineo_app_ui);
}

using namespace Qt::StringLiterals;

namespace lineo {

namespace {


struct IconFile
{
    int index;
    const char16_t *file;
};

constexpr IconFile IconFiles[] = {
    {0, u"icon-00-search.svg"},   {2, u"icon-02-reigns.svg"},  {3, u"icon-03-quiz.svg"},
    {4, u"icon-04-cascade.svg"},  {5, u"icon-05-tile.svg"},    {9, u"icon-09-about.svg"},
    {10, u"icon-10-help.svg"},    {12, u"icon-12-exit.svg"},   {13, u"icon-13-site.svg"},
    {15, u"icon-15-lca.svg"},     {16, u"icon-16-death.svg"},  {17, u"icon-17-dynasties.svg"},
};

// Captions of the child windows opened by the main window's own commands.
const QString SearchCaption = u"Поиск исторических персон"_s;
const QString LcaCaption = u"Поиск общих предков персон"_s;
const QString GovernCaption = u"Правление"_s;
const QString DinastyCaption = u"Род/Династия/Дом"_s;
const QString ReasonCaption = u"Причины смерти"_s;
const QString TestsCaption = u"Тестовые задания"_s;

} // namespace

MainWindow::MainWindow(QWidget *parent) : MainWindow(lineo::programFolder(), parent) {}

MainWindow::MainWindow(const QString &programFolder, QWidget *parent)
    : QMainWindow(parent), m_programFolder(programFolder)
{
    initAppUiResources();
    if (!m_programFolder.isEmpty() && !m_programFolder.endsWith(QDir::separator()) && !m_programFolder.endsWith(u'/'))
        m_programFolder += QDir::separator();

    setObjectName(u"TFMain"_s);
    setWindowTitle(u"Линеон 2.1"_s);
    // The program's own sign on the window frames instead of the toolkit's.
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(iconByIndex(17));

    m_workspace = new MdiWorkspace(u":/ui/background.svg"_s, this);
    m_registry = new WindowRegistry(m_workspace, this);
    m_taskBar = new TaskBar(m_workspace, this);
    connect(m_registry, &WindowRegistry::windowOpened, m_taskBar, &TaskBar::addWindow);
    // What the file gave warning of (a stale row count), told once, after the open returns.
    connect(&m_database, &LineoDatabase::warningsFound, this,
            [this](const QStringList &warnings) { showMessage(this, warnings.join(u'\r'), u" Предупреждение программы ! "_s); },
            Qt::QueuedConnection);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_workspace, 1);
    layout->addWidget(m_taskBar);
    setCentralWidget(central);

    createToolBar();
    createMenus();
    createStatusBar();
    placeOnScreen();

    m_settings = SettingsStore(iniPath()).read();
    AppState::instance().hCal = m_settings.hCal;
    setGroupOnTaskBar(m_settings.prGroup);

    MainOperations::setInstance(this);
}

MainWindow::~MainWindow()
{
    if (MainOperations::instance() == this)
        MainOperations::setInstance(nullptr);
    // The children go first: their datasets still refer to the connection.
    const QList<QMdiSubWindow *> frames = m_registry->subWindows();
    for (QMdiSubWindow *frame : frames)
        delete frame;
}

QString MainWindow::iniPath() const
{
    return m_programFolder + u"lineo.ini"_s;
}

QIcon MainWindow::iconByIndex(int index)
{
    for (const IconFile &icon : IconFiles)
        if (icon.index == index)
            return QIcon(u":/ui/icons/"_s + QString::fromUtf16(icon.file));
    return {};
}

// --- Building the window ---------------------------------------------------------------

QAction *MainWindow::menuAction(QMenu *menu, const QString &name, const QString &text, int icon)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(name);
    if (icon >= 0)
        action->setIcon(iconByIndex(icon));
    action->setStatusTip(text);
    return action;
}

void MainWindow::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(u"MainMenu"_s);
    // "Тесты" on the bar itself shows its icon beside the text.
    auto *barStyle = new MenuBarStyle;
    barStyle->setParent(bar);
    bar->setStyle(barStyle);
    const auto divider = [bar] {
        QAction *item = bar->addAction(u"|"_s);
        item->setEnabled(false);
        return item;
    };

    QMenu *hist = bar->addMenu(u"Исторические фамилии"_s);
    hist->setObjectName(u"HistMenu"_s);
    hist->setToolTipsVisible(true);
    m_searchItem = menuAction(hist, u"SearchItem"_s, u"Поиск персон"_s, 0);
    QAction *lca = menuAction(hist, u"LCAItem"_s, u"Поиск общих предков персон"_s, 15);
    hist->addSeparator();
    QAction *gov = menuAction(hist, u"GovItem"_s, u"Правления"_s, 2);
    QAction *dinasty = menuAction(hist, u"DinastyItem"_s, u"Династии"_s, 17);
    QAction *death = menuAction(hist, u"DeathItem"_s, u"Причины смерти"_s, 16);
    connect(m_searchItem, &QAction::triggered, this, &MainWindow::SearchItemClick);
    hist->addSeparator();
    connect(menuAction(hist, u"ExportGedcomItem"_s, u"Экспорт в GEDCOM…"_s, -1), &QAction::triggered, this,
            [this] { GedcomExportCommand::run(this, &m_database); });
    connect(lca, &QAction::triggered, this, &MainWindow::LCAItemClick);
    connect(gov, &QAction::triggered, this, [this] { openReferenceWindow(GovernCaption); });
    connect(dinasty, &QAction::triggered, this, [this] { openReferenceWindow(DinastyCaption); });
    connect(death, &QAction::triggered, this, [this] { openReferenceWindow(ReasonCaption); });

    divider();
    QAction *tests = bar->addAction(iconByIndex(3), u"Тесты"_s);
    tests->setObjectName(u"TestsItem"_s);
    connect(tests, &QAction::triggered, this, &MainWindow::TestsItemClick);

    divider();
    m_windowMenu = bar->addMenu(u"Окна"_s);
    m_windowMenu->setObjectName(u"WindowsMenu"_s);
    connect(menuAction(m_windowMenu, u"CascadeItem"_s, u"Каскадом"_s, 4), &QAction::triggered, this,
            &MainWindow::CascadeWindows);
    connect(menuAction(m_windowMenu, u"TileItem"_s, u"Горизонтально"_s, 5), &QAction::triggered, this,
            &MainWindow::TileWindows);
    m_windowMenu->addSeparator();
    connect(menuAction(m_windowMenu, u"MinimizeAllItem"_s, u"Свернуть все"_s, -1), &QAction::triggered, this,
            &MainWindow::MinimizeAll);
    connect(menuAction(m_windowMenu, u"ArrangeItem"_s, u"Перестроить свернутые"_s, -1), &QAction::triggered, this,
            &MainWindow::ArrangeIcons);
    connect(menuAction(m_windowMenu, u"RestoreAllItem"_s, u"Развернуть все"_s, -1), &QAction::triggered, this,
            &MainWindow::RestoreAll);
    connect(menuAction(m_windowMenu, u"CloseAllItem"_s, u"Закрыть все"_s, -1), &QAction::triggered, this,
            &MainWindow::CloseAll);
    m_windowMenu->addSeparator();
    m_groupItem = menuAction(m_windowMenu, u"GroupItem"_s, u"Группировать на панели"_s, -1);
    m_groupItem->setCheckable(true);
    m_groupItem->setChecked(true);
    connect(m_groupItem, &QAction::toggled, this, &MainWindow::GroupItemClick);
    m_windowListSeparator = m_windowMenu->addSeparator();
    m_windowList = new QActionGroup(this);
    m_windowList->setExclusive(true);
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainWindow::WindowMenuPopup);

    divider();
    QMenu *help = bar->addMenu(u"Помощь"_s);
    help->setObjectName(u"HelpMenu"_s);
    connect(menuAction(help, u"AboutItem"_s, u"О программе..."_s, 9), &QAction::triggered, this,
            &MainWindow::AboutItemClick);
    QAction *manual = menuAction(help, u"ManualItem"_s, u"Руководство пользователя"_s, 10);
    // F1 opens the start page from every window of the program.
    manual->setShortcut(QKeySequence(Qt::Key_F1));
    manual->setShortcutContext(Qt::ApplicationShortcut);
    connect(manual, &QAction::triggered, this, &MainWindow::ManualItemClick);
    help->addSeparator();
    connect(menuAction(help, u"WebItem"_s, u"Сайт программы"_s, 13), &QAction::triggered, this,
            &MainWindow::WebItemClick);

    divider();
    QAction *exit = bar->addAction(u"Выход"_s);
    exit->setObjectName(u"ExitItem"_s);
    exit->setStatusTip(u"Выход"_s);
    connect(exit, &QAction::triggered, this, &MainWindow::ExitItemClick);
}

QToolButton *MainWindow::toolButton(const QString &name, const QString &hint, int icon)
{
    QAction *action = m_toolBar->addAction(iconByIndex(icon), hint);
    action->setObjectName(name + u"Action"_s);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(action));
    button->setObjectName(name);
    button->setFixedSize(28, 28);
    return button;
}

void MainWindow::createToolBar()
{
    m_toolBar = new GradientToolBar(QColor(216, 204, 184), this);
    m_toolBar->setObjectName(u"ToolBar"_s);
    m_toolBar->setWindowTitle(u"Панель инструментов"_s);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(22, 22));
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    QToolButton *search = toolButton(u"tlbHSearch"_s, u"Поиск исторических персон"_s, 0);
    m_searchTool = search->defaultAction();
    connect(m_searchTool, &QAction::triggered, this, &MainWindow::SearchItemClick);
    connect(toolButton(u"LCAButton"_s, u"Поиск общих предков персон"_s, 15)->defaultAction(), &QAction::triggered, this,
            &MainWindow::LCAItemClick);
    m_toolBar->addSeparator();
    connect(toolButton(u"GovTBtn"_s, u"Правления"_s, 2)->defaultAction(), &QAction::triggered, this,
            [this] { openReferenceWindow(GovernCaption); });
    connect(toolButton(u"ToolButton1"_s, u"Династии"_s, 17)->defaultAction(), &QAction::triggered, this,
            [this] { openReferenceWindow(DinastyCaption); });
    connect(toolButton(u"tbDeath_Reason"_s, u"Выбор персон по причинам смерти"_s, 16)->defaultAction(),
            &QAction::triggered, this, [this] { openReferenceWindow(ReasonCaption); });
    m_toolBar->addSeparator();
    connect(toolButton(u"TestButton"_s, u"Тестовые задания"_s, 3)->defaultAction(), &QAction::triggered, this,
            &MainWindow::TestsItemClick);
    m_toolBar->addSeparator();
    connect(toolButton(u"ToolButton5"_s, u"Каскадом"_s, 4)->defaultAction(), &QAction::triggered, this,
            &MainWindow::CascadeWindows);
    connect(toolButton(u"ToolButton8"_s, u"Горизонтально"_s, 5)->defaultAction(), &QAction::triggered, this,
            &MainWindow::TileWindows);
    m_toolBar->addSeparator();
    connect(toolButton(u"AboutButton"_s, u"О программе"_s, 9)->defaultAction(), &QAction::triggered, this,
            &MainWindow::AboutItemClick);
    connect(toolButton(u"HelpButton"_s, u"Помощь"_s, 10)->defaultAction(), &QAction::triggered, this,
            &MainWindow::HelpButtonClick);
    m_toolBar->addSeparator();
    connect(toolButton(u"WebBtn"_s, u"Сайт программы"_s, 13)->defaultAction(), &QAction::triggered, this,
            &MainWindow::WebItemClick);
    auto *wideGap = new QWidget(m_toolBar);
    wideGap->setObjectName(u"WideGap"_s);
    wideGap->setFixedWidth(48);
    wideGap->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_toolBar->addWidget(wideGap);
    connect(toolButton(u"ToolButton15"_s, u"Выход"_s, 12)->defaultAction(), &QAction::triggered, this,
            &MainWindow::ExitItemClick);
}

void MainWindow::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(u"StatusBar"_s);
    const QString texts[] = {u"Линеон — справочник"_s, u" F1 - Справка"_s, QString(), QString()};
    const int widths[] = {170, 120, 280, 200};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(texts[i], bar);
        panel->setObjectName(u"StatusPanel"_s + QString::number(i + 1));
        panel->setFixedWidth(widths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar->addWidget(panel);
    }
}

QRect MainWindow::frameTarget() const
{
    const QScreen *screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect full = screen->geometry();
    const QRect work = screen->availableGeometry();
    return QRect(full.left(), work.top(), full.width(), work.height()).intersected(work);
}

void MainWindow::placeOnScreen()
{
    // The frame's size is known only once the window manager has put it round the shown
    // window: until then the window is placed as if it had none, and fitted again after.
    const QRect target = frameTarget();
    if (target.isEmpty())
        return;
    move(target.topLeft());
    resize(target.size());
}

void MainWindow::fitFrameIntoWorkArea()
{
    const QRect target = frameTarget();
    if (target.isEmpty() || windowState() != Qt::WindowNoState)
        return;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    if (frame == target && frame != client) {
        // Framed and in place: from now on the window is the reader's to move.
        m_fitting = false;
        return;
    }
    const QSize clientSize = target.size() - (frame.size() - client.size());
    if (size() != clientSize)
        resize(clientSize);
    if (pos() != target.topLeft())
        move(target.topLeft());
}

void MainWindow::scheduleFit()
{
    if (!m_fitting || m_fitPending || m_fits >= MaxFits)
        return;
    m_fitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_fitPending = false;
        ++m_fits;
        fitFrameIntoWorkArea();
    });
}

// --- Published operations ----------------------------------------------------------------

QWidget *MainWindow::CreateSearchForm(const QString &caption)
{
    return m_registry->open(caption, [caption] { return WindowFactory::createSearchWindow(caption); });
}

QWidget *MainWindow::CreateAnketa(const QString &caption, qint64 personCode)
{
    // A card is the same window only for the same person: captions repeat.
    for (QMdiSubWindow *frame : m_registry->subWindows())
        if (WindowFactory::personCodeOf(frame->widget()) == personCode) {
            m_registry->bringForward(frame);
            return frame->widget();
        }
    QWidget *card = WindowFactory::createPersonCard(personCode);
    const QString distinct = WindowFactory::personCardCaption(
        card, caption, [this](const QString &taken) { return m_registry->find(taken) != nullptr; });
    return m_registry->add(distinct, card);
}

QWidget *MainWindow::CreateKings(const QString &name, qint64 code, int mode)
{
    if (!PersonList::isMode(mode))
        return nullptr;
    // The list is built once: asked again, the open window comes forward with its order.
    return m_registry->open(PersonList::caption(name, mode),
                            [mode, code] { return WindowFactory::createKingsWindow(mode, code); });
}

QWidget *MainWindow::openReferenceWindow(const QString &caption)
{
    return m_registry->open(caption, [caption] { return WindowFactory::createReferenceWindow(caption); });
}

QWidget *MainWindow::CreateTests(const QString &caption)
{
    return m_registry->open(caption, [caption] { return WindowFactory::createQuizWindow(caption); });
}

QWidget *MainWindow::CreateRospis(const QString &caption)
{
    // The list is built once: asked again, the open window comes forward unchanged.
    QWidget *window = m_registry->open(caption, [this] { return createFamilyListWindow(database()); });
    TFProgress::finish();
    return window;
}

QList<QWidget *> MainWindow::childWindows() const
{
    return m_registry->windows();
}

QWidget *MainWindow::findChildWindow(const QString &caption) const
{
    return m_registry->find(caption);
}

void MainWindow::showHelp(int topic)
{
    const QString manual = m_programFolder + u"manual"_s;
    // Under a modal dialog a viewer of its own, modal above it, so that it can be used.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        auto *viewer = new HelpViewer(manual, modal);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->setWindowModality(Qt::ApplicationModal);
        viewer->showTopic(topic);
        viewer->show();
        return;
    }
    if (!m_help)
        m_help = std::make_unique<HelpViewer>(manual);
    m_help->showTopic(topic);
    if (m_help->isMinimized())
        m_help->showNormal();
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void MainWindow::setAboutDialog(AboutDialog *dialog)
{
    m_about = dialog;
}

AboutDialog *MainWindow::aboutDialog()
{
    if (!m_about)
        m_about = new AboutDialog(&m_database, this);
    return m_about;
}

// --- Database ------------------------------------------------------------------------------

bool MainWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (m_skipActivation)
            m_skipActivation = false;
        else
            scheduleOpenDatabase();
        break;
    case QEvent::WindowDeactivate:
        m_skipActivation = false;
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The window manager's frame arrives with a move or a resize of the window.
        scheduleFit();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        // The frame is fitted into the work area as soon as the window manager has framed
        // the window, or for FittingMs under a manager that draws no frame; after that the
        // reader's own moves and sizes are left alone.
        m_fitting = true;
        scheduleFit();
        QTimer::singleShot(FittingMs, this, [this] { m_fitting = false; });
        // The first open comes with the first showing: a window manager that does not
        // activate a new window (focus-stealing prevention, none at all) would leave the
        // program without its database until the reader clicks elsewhere and back.
        scheduleOpenDatabase();
    }
}

void MainWindow::scheduleOpenDatabase()
{
    // After the activation has been delivered, so that a failure box does not come up in
    // the middle of it; several activations in a row open once.
    if (m_openPending)
        return;
    m_openPending = true;
    QTimer::singleShot(0, this, [this] {
        m_openPending = false;
        OpenDatabase();
    });
}

void MainWindow::OpenDatabase()
{
    // The failure box and every other modal box of the program deactivate this window and
    // reactivate it when they close: opening then would show the failure again and again.
    if (m_failureShowing || m_opening || QApplication::activeModalWidget())
        return;
    m_database.setReadOnly(true);
    m_database.setPassword(deploymentPassword());
    ImportProgress progress;
    m_opening = true;
    const bool opened = m_database.open(nullptr, &progress, [&](const std::function<void()> &work) {
        OpenProgressWindow::run(this, m_database.fileName(), progress, work);
    });
    m_opening = false;
    if (opened) {
        m_failureReported = false;
        return;
    }
    if (progress.cancelled()) {
        // Without a database, as after a failure; the reader was not told of one.
        m_skipActivation = !isActiveWindow();
        return;
    }
    if (m_failureReported)
        return;
    m_failureReported = true;
    m_failureShowing = true;
    ++m_failureBoxes;
    showMessage(this, LineoDatabase::failureMessage());
    m_failureShowing = false;
}

// --- Settings and close --------------------------------------------------------------------

void MainWindow::writeSettings()
{
    LineoSettings settings = m_settings;
    settings.prGroup = groupOnTaskBar();
    settings.hCal = AppState::instance().hCal;
    SettingsStore(iniPath()).write(settings);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    writeSettings();
    if (m_help)
        m_help->close();
    QMainWindow::closeEvent(event);
}

// --- Window commands -----------------------------------------------------------------------

bool MainWindow::groupOnTaskBar() const
{
    return m_groupItem->isChecked();
}

void MainWindow::setGroupOnTaskBar(bool on)
{
    m_groupItem->setChecked(on);
    m_taskBar->setGrouping(on);
}

void MainWindow::CascadeWindows()
{
    m_workspace->cascadeSubWindows();
}

void MainWindow::TileWindows()
{
    // One above the other, each the width of the workspace.
    QList<QMdiSubWindow *> frames;
    for (QMdiSubWindow *frame : m_registry->subWindows())
        if (frame->isVisible() && !frame->isMinimized())
            frames.append(frame);
    if (frames.isEmpty())
        return;
    const QRect area = m_workspace->viewport()->rect();
    const int n = int(frames.size());
    const int height = std::max(area.height() / n, 1);
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *frame = frames[i];
        if (frame->isMaximized())
            frame->showNormal();
        const int top = area.top() + i * height;
        const int h = (i == n - 1) ? area.bottom() + 1 - top : height;
        frame->setGeometry(area.left(), top, area.width(), h);
    }
}

void MainWindow::MinimizeAll()
{
    const QList<QMdiSubWindow *> frames = m_registry->subWindows();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        (*it)->showMinimized();
}

void MainWindow::ArrangeIcons()
{
    // The minimised windows in a row along the bottom, wrapping upwards.
    const QRect area = m_workspace->viewport()->rect();
    int x = area.left();
    int y = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow *frame : m_registry->subWindows()) {
        if (!frame->isMinimized())
            continue;
        const QSize size = frame->size();
        if (x > area.left() && x + size.width() > area.right() + 1) {
            x = area.left();
            y -= rowHeight;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, size.height());
        frame->move(x, y - size.height() - (rowHeight - size.height()));
        x += size.width();
    }
}

void MainWindow::RestoreAll()
{
    for (QMdiSubWindow *frame : m_registry->subWindows())
        frame->showNormal();
}

void MainWindow::CloseAll()
{
    const QList<QMdiSubWindow *> frames = m_registry->subWindows();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        (*it)->close();
}

// --- Handlers ------------------------------------------------------------------------------

void MainWindow::SearchItemClick()
{
    CreateSearchForm(SearchCaption);
}

void MainWindow::TestsItemClick()
{
    CreateTests(TestsCaption);
}

void MainWindow::LCAItemClick()
{
    m_registry->open(LcaCaption, [] { return WindowFactory::createLcaWindow(); });
}

void MainWindow::AboutItemClick()
{
    aboutDialog()->exec();
}

void MainWindow::ManualItemClick()
{
    showHelp(HelpTopic::Start);
}

void MainWindow::HelpButtonClick()
{
    showHelp(HelpTopic::MainWindow);
}

void MainWindow::WebItemClick()
{
    LinkOpener::openSite(this, ProductInfo::read().site);
}

void MainWindow::ExitItemClick()
{
    close();
}

void MainWindow::GroupItemClick(bool checked)
{
    m_taskBar->setGrouping(checked);
}

void MainWindow::WindowMenuPopup()
{
    for (QAction *item : m_windowList->actions()) {
        m_windowList->removeAction(item);
        m_windowMenu->removeAction(item);
        delete item;
    }
    const QMdiSubWindow *active = m_workspace->activeSubWindow();
    for (QMdiSubWindow *frame : m_registry->subWindows()) {
        const QWidget *content = frame->widget();
        QAction *item = m_windowMenu->addAction(content ? content->windowTitle() : frame->windowTitle());
        item->setCheckable(true);
        item->setChecked(frame == active);
        m_windowList->addAction(item);
        QPointer<QMdiSubWindow> target(frame);
        connect(item, &QAction::triggered, this, [this, target] {
            if (target)
                m_registry->bringForward(target);
        });
    }
    m_windowListSeparator->setVisible(!m_windowList->actions().isEmpty());
}

} // namespace lineo
