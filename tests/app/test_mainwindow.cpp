// The main window as a reader drives it: the caption rule, the window commands, the menu
// and tool bar, the task bar, lineo.ini at close, the database at activation, help.
#include "fakeopener.h"
#include "test_mainwindow_support.h"

#include "familylist/ui/familylistrequest.h"
#include "familylist/ui/tfdialsystrosp.h"
#include "familylist/ui/tfprogress.h"
#include "familylist/ui/tfrospis.h"
#include "shell/appstate.h"
#include "shell/helpviewer.h"
#include "shell/messageboxes.h"
#include "app/ui/aboutdialog.h"
#include "app/ui/linkopener.h"
#include "app/ui/mainwindow.h"
#include "app/ui/menubarstyle.h"
#include "app/ui/productinfo.h"
#include "app/ui/mdiworkspace.h"
#include "app/ui/taskbar.h"
#include "app/ui/windowfactory.h"
#include "app/ui/windowregistry.h"
#include "db/dataset/dataset.h"
#include "db/connection/lineodatabase.h"
#include "db/connection/settings.h"
#include "db/jet/jetformat.h"
#include "db/jet/jetreader.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

// Texts of a menu's items, "-" for a separator.
QStringList itemTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts.append(action->isSeparator() ? u"-"_s : action->text());
    return texts;
}

class MainWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_data = std::make_unique<QTemporaryDir>();
        test::writePersonDatabase(QDir(s_data->path()).filePath(u"Lineo.mdb"_s), 3);
    }
    static void TearDownTestSuite() { s_data.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_savedDir = QDir::currentPath();
        // The database is opened by its bare name: the folder is the working directory.
        QFile::copy(QDir(s_data->path()).filePath(u"Lineo.mdb"_s), path(u"Lineo.mdb"_s));
        QDir::setCurrent(m_folder.path());
    }
    void TearDown() override
    {
        m_window.reset();
        QDir::setCurrent(m_savedDir);
    }

    QString path(const QString &name) const { return QDir(m_folder.path()).filePath(name); }

    MainWindow &window()
    {
        if (!m_window)
            m_window = std::make_unique<MainWindow>(m_folder.path() + u'/');
        return *m_window;
    }
    void showWindow()
    {
        window().show();
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
        QTest::qWait(20);
    }
    // A child window through the caption rule with a content of the given kind.
    template <class Content>
    QWidget *open(const QString &caption, int *created = nullptr)
    {
        return window().registry()->open(caption, [created]() -> QWidget * {
            if (created)
                ++*created;
            return new Content;
        });
    }
    QMdiSubWindow *frameOf(const QString &caption) { return window().registry()->findSubWindow(caption); }
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    QTemporaryDir m_folder;
    QString m_savedDir;
    std::unique_ptr<MainWindow> m_window;
    static inline std::unique_ptr<QTemporaryDir> s_data;
};

TEST_F(MainWindowTest, CaptionAndPlacement)
{
    EXPECT_EQ(window().windowTitle(), u"Линеон 2.1"_s);
    EXPECT_EQ(MainOperations::instance(), &window());
    const QRect full = window().screen()->geometry();
    const QRect work = window().screen()->availableGeometry();
    EXPECT_EQ(window().frameTarget(), QRect(full.left(), work.top(), full.width(), work.height()));

    // The frame, not only the client area, takes the screen's width and the work area's
    // height: the status bar stays on the screen.
    showWindow();
    ASSERT_GT(window().frameGeometry().height(), window().geometry().height()) << "the platform draws no frame";
    EXPECT_TRUE(QTest::qWaitFor([this] { return window().frameGeometry() == window().frameTarget(); }, 2000))
        << window().frameGeometry().height() << " high in a work area " << work.height() << " high";
    EXPECT_TRUE(work.contains(window().frameGeometry()));
    const QStatusBar *status = window().statusBar();
    EXPECT_TRUE(work.contains(QRect(status->mapToGlobal(QPoint(0, 0)), status->size())));

    // Once placed, the window stays where the reader puts it.
    QTest::qWait(50);
    window().resize(400, 300);
    QTest::qWait(50);
    EXPECT_EQ(window().size(), QSize(400, 300));
}

TEST_F(MainWindowTest, OneWindowPerCaptionRestoredWhenMinimised)
{
    showWindow();
    int created = 0;
    QWidget *first = open<QLabel>(u"Поиск исторических персон"_s, &created);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), u"Поиск исторических персон"_s);
    EXPECT_EQ(open<QLabel>(u"Поиск исторических персон"_s, &created), first);
    EXPECT_EQ(created, 1);

    // Another caption, even of the same kind, is a second window.
    QWidget *second = open<QLabel>(u"Выбор 1-й персоны для поиска общих предков"_s, &created);
    EXPECT_NE(second, first);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(window().childWindows(), (QList<QWidget *>{first, second}));
    EXPECT_EQ(window().findChildWindow(u"Поиск исторических персон"_s), first);
    // Exact comparison: letter case counts.
    EXPECT_EQ(window().findChildWindow(u"поиск исторических персон"_s), nullptr);

    frameOf(u"Поиск исторических персон"_s)->showMinimized();
    ASSERT_TRUE(frameOf(u"Поиск исторических персон"_s)->isMinimized());
    EXPECT_EQ(open<QLabel>(u"Поиск исторических персон"_s, &created), first);
    EXPECT_EQ(created, 2);
    EXPECT_FALSE(frameOf(u"Поиск исторических персон"_s)->isMinimized());
    EXPECT_EQ(window().workspace()->activeSubWindow(), frameOf(u"Поиск исторических персон"_s));
}

TEST_F(MainWindowTest, ClosedWindowsAreDestroyedAlsoWhenTheyCloseThemselves)
{
    showWindow();
    QPointer<QWidget> a = open<QLabel>(u"A"_s);
    QPointer<QWidget> b = open<QLabel>(u"B"_s);
    frameOf(u"A"_s)->close();
    a->parentWidget();   // still there until the event loop runs
    settle();
    EXPECT_TRUE(a.isNull());
    b->close();   // the window's own exit button
    settle();
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(window().registry()->subWindows().isEmpty());
    EXPECT_TRUE(window().taskBar()->buttons().isEmpty());
}

TEST_F(MainWindowTest, WindowCommands)
{
    showWindow();
    // With no child window every command does nothing.
    window().CloseAll();
    window().MinimizeAll();
    window().RestoreAll();
    window().ArrangeIcons();
    window().TileWindows();
    window().CascadeWindows();
    settle();
    EXPECT_TRUE(window().childWindows().isEmpty());

    for (const QString &caption : {u"A"_s, u"B"_s, u"C"_s})
        open<QLabel>(caption);
    window().TileWindows();
    const QRect area = window().workspace()->viewport()->rect();
    int top = area.top();
    for (QMdiSubWindow *frame : window().registry()->subWindows()) {
        EXPECT_EQ(frame->geometry().width(), area.width());
        EXPECT_EQ(frame->geometry().top(), top);
        top = frame->geometry().bottom() + 1;
    }
    EXPECT_EQ(top, area.bottom() + 1);

    window().MinimizeAll();
    for (QMdiSubWindow *frame : window().registry()->subWindows())
        EXPECT_TRUE(frame->isMinimized());
    window().ArrangeIcons();
    for (QMdiSubWindow *frame : window().registry()->subWindows())
        EXPECT_TRUE(area.contains(frame->geometry())) << frame->windowTitle().toStdString();
    window().RestoreAll();
    for (QMdiSubWindow *frame : window().registry()->subWindows())
        EXPECT_FALSE(frame->isMinimized() || frame->isMaximized());

    // Through the menu, as the reader does it.
    window().findChild<QAction *>(u"CloseAllItem"_s)->trigger();
    settle();
    EXPECT_TRUE(window().childWindows().isEmpty());
}

TEST_F(MainWindowTest, MenuBarAsTheTablesSay)
{
    const QList<QAction *> bar = window().menuBar()->actions();
    EXPECT_EQ(itemTexts(bar), (QStringList{u"Исторические фамилии"_s, u"|"_s, u"Тесты"_s, u"|"_s, u"Окна"_s, u"|"_s,
                                           u"Помощь"_s, u"|"_s, u"Выход"_s}));
    for (const QAction *item : bar) {
        if (item->text() == u"|"_s) {
            EXPECT_FALSE(item->isEnabled());
        }
    }

    struct MenuCase
    {
        QString menu;
        QStringList items;
    };
    const MenuCase menus[] = {
        {u"HistMenu"_s,
         {u"Поиск персон"_s, u"Поиск общих предков персон"_s, u"-"_s, u"Правления"_s, u"Династии"_s,
          u"Причины смерти"_s, u"-"_s, u"Экспорт в GEDCOM…"_s}},
        {u"WindowsMenu"_s,
         {u"Каскадом"_s, u"Горизонтально"_s, u"-"_s, u"Свернуть все"_s, u"Перестроить свернутые"_s,
          u"Развернуть все"_s, u"Закрыть все"_s, u"-"_s, u"Группировать на панели"_s, u"-"_s}},
        {u"HelpMenu"_s, {u"О программе..."_s, u"Руководство пользователя"_s, u"-"_s, u"Сайт программы"_s}},
    };
    for (const MenuCase &c : menus) {
        const auto *menu = window().findChild<QMenu *>(c.menu);
        ASSERT_NE(menu, nullptr) << c.menu.toStdString();
        EXPECT_EQ(itemTexts(menu->actions()), c.items) << c.menu.toStdString();
    }

    // Icons by index: the items that have one show it.
    const std::pair<const char16_t *, int> icons[] = {
        {u"SearchItem", 0}, {u"LCAItem", 15}, {u"GovItem", 2},   {u"DinastyItem", 17}, {u"DeathItem", 16},
        {u"TestsItem", 3},  {u"CascadeItem", 4}, {u"TileItem", 5}, {u"AboutItem", 9},    {u"ManualItem", 10},
        {u"WebItem", 13},
    };
    for (const auto &[name, index] : icons) {
        const QAction *item = window().findChild<QAction *>(QString::fromUtf16(name));
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->icon().isNull()) << QString::fromUtf16(name).toStdString();
        EXPECT_EQ(item->icon().pixmap(16).toImage(), MainWindow::iconByIndex(index).pixmap(16).toImage())
            << QString::fromUtf16(name).toStdString();
    }

    const auto *manual = window().findChild<QAction *>(u"ManualItem"_s);
    EXPECT_EQ(manual->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(manual->shortcutContext(), Qt::ApplicationShortcut);
    const auto *group = window().findChild<QAction *>(u"GroupItem"_s);
    EXPECT_TRUE(group->isCheckable());
}

TEST_F(MainWindowTest, TestsOnTheMenuBarShowsItsIconAndItsText)
{
    showWindow();
    QMenuBar *bar = window().menuBar();
    QAction *tests = window().findChild<QAction *>(u"TestsItem"_s);
    const QRect item = bar->actionGeometry(tests);
    const int extent = bar->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, bar);
    const int textWidth = bar->fontMetrics().horizontalAdvance(u"Тесты"_s);
    EXPECT_GE(item.width(), extent + textWidth);

    // Both drawn: something in the icon's part and in the text's part of the item.
    const QImage image = bar->grab(item).toImage();
    const QRgb background = image.pixel(0, 0);
    const auto drawnColumns = [&image, background](int from, int to) {
        int drawn = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != background) {
                    ++drawn;
                    break;
                }
        return drawn;
    };
    const int contentLeft = (item.width() - (extent + MenuBarStyle::IconGap + textWidth)) / 2;
    EXPECT_GT(drawnColumns(contentLeft, contentLeft + extent), extent / 2);
    EXPECT_GT(drawnColumns(contentLeft + extent + MenuBarStyle::IconGap, item.width()), textWidth / 2);

    // The other items of the bar keep their text alone.
    const QAction *hist = window().findChild<QMenu *>(u"HistMenu"_s)->menuAction();
    EXPECT_TRUE(hist->icon().isNull());
    EXPECT_LT(bar->actionGeometry(const_cast<QAction *>(hist)).width(),
              bar->fontMetrics().horizontalAdvance(hist->text()) + extent);
}

TEST_F(MainWindowTest, ToolBarAsTheTableSays)
{
    const auto *toolBar = window().findChild<QToolBar *>(u"ToolBar"_s);
    ASSERT_NE(toolBar, nullptr);
    // Buttons by name with their hints, "|" a gap, "||" the wide gap.
    const QStringList expected = {
        u"tlbHSearch:Поиск исторических персон"_s, u"LCAButton:Поиск общих предков персон"_s, u"|"_s,
        u"GovTBtn:Правления"_s, u"ToolButton1:Династии"_s, u"tbDeath_Reason:Выбор персон по причинам смерти"_s,
        u"|"_s, u"TestButton:Тестовые задания"_s, u"|"_s, u"ToolButton5:Каскадом"_s, u"ToolButton8:Горизонтально"_s,
        u"|"_s, u"AboutButton:О программе"_s, u"HelpButton:Помощь"_s, u"|"_s, u"WebBtn:Сайт программы"_s, u"||"_s,
        u"ToolButton15:Выход"_s,
    };
    QStringList actual;
    for (QAction *action : toolBar->actions()) {
        if (action->isSeparator()) {
            actual.append(u"|"_s);
            continue;
        }
        QWidget *widget = toolBar->widgetForAction(action);
        if (auto *button = qobject_cast<QToolButton *>(widget)) {
            actual.append(button->objectName() + u':' + action->statusTip().section(u'\n', 0, 0));
            EXPECT_EQ(button->size(), QSize(28, 28)) << button->objectName().toStdString();
            EXPECT_FALSE(action->icon().isNull()) << button->objectName().toStdString();
            if (action->isEnabled()) {
                EXPECT_EQ(action->toolTip(), action->statusTip()) << button->objectName().toStdString();
            }
        } else {
            actual.append(u"||"_s);
        }
    }
    // The disabled buttons' status tips say why; compare their hints by the tool tip's first line.
    for (QString &entry : actual)
        if (entry.contains(u':')) {
            const QString name = entry.section(u':', 0, 0);
            const auto *button = window().findChild<QToolButton *>(name);
            entry = name + u':' + button->defaultAction()->toolTip().section(u'\n', 0, 0);
        }
    EXPECT_EQ(actual, expected);
}

// Every window of the program is there: no command is disabled with the hint any more.
TEST_F(MainWindowTest, EveryWindowCommandIsEnabledWithoutTheHint)
{
    struct Case
    {
        QString name;
        bool toolButton;
    };
    const Case cases[] = {
        {u"SearchItem"_s, false},  {u"LCAItem"_s, false},     {u"GovItem"_s, false},    {u"DinastyItem"_s, false},
        {u"DeathItem"_s, false},   {u"TestsItem"_s, false},   {u"tlbHSearch"_s, true},  {u"LCAButton"_s, true},
        {u"GovTBtn"_s, true},      {u"ToolButton1"_s, true},  {u"tbDeath_Reason"_s, true}, {u"TestButton"_s, true},
    };
    for (const Case &c : cases) {
        const QAction *action = c.toolButton ? window().findChild<QToolButton *>(c.name)->defaultAction()
                                             : window().findChild<QAction *>(c.name);
        ASSERT_NE(action, nullptr) << c.name.toStdString();
        EXPECT_TRUE(action->isEnabled()) << c.name.toStdString();
        EXPECT_FALSE(action->toolTip().contains(u"в этой версии программы ещё не доступно"_s)) << c.name.toStdString();
    }
    // A person list of no mode opens nothing.
    EXPECT_EQ(window().CreateKings(u"Русь"_s, 1, 0), nullptr);
    EXPECT_TRUE(window().childWindows().isEmpty());
}

TEST_F(MainWindowTest, QuizCommandsOpenOneQuizWindow)
{
    showWindow();
    for (const QString &name : {u"TestsItem"_s, u"TestButton"_s}) {
        const QAction *action = name == u"TestButton"_s ? window().findChild<QToolButton *>(name)->defaultAction()
                                                        : window().findChild<QAction *>(name);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled()) << name.toStdString();
        EXPECT_FALSE(action->toolTip().contains(u"в этой версии программы ещё не доступно"_s)) << name.toStdString();
    }
    window().findChild<QAction *>(u"TestsItem"_s)->trigger();
    QTest::mouseClick(window().findChild<QToolButton *>(u"TestButton"_s), Qt::LeftButton);
    ASSERT_EQ(window().childWindows().size(), 1);
    QWidget *quiz = window().childWindows().first();
    EXPECT_EQ(quiz->windowTitle(), u"Тестовые задания"_s);
    EXPECT_EQ(quiz->metaObject()->className(), std::string("lineo::TFTests"));
    EXPECT_EQ(window().CreateTests(u"Тестовые задания"_s), quiz);
    EXPECT_EQ(window().childWindows().size(), 1);
    // "Выход" takes the frame along.
    quiz->findChild<QPushButton *>(u"ExitBtn"_s)->click();
    QTest::qWait(20);
    EXPECT_TRUE(window().childWindows().isEmpty());
    EXPECT_TRUE(window().registry()->subWindows().isEmpty());
}

// The reference commands of menu and tool bar open one window each; the person list is one
// window per caption, the name trimmed.
TEST_F(MainWindowTest, ReferenceCommandsAndPersonListsFollowTheCaptionRule)
{
    showWindow();
    const struct
    {
        QString item, button, caption;
    } commands[] = {
        {u"GovItem"_s, u"GovTBtn"_s, u"Правление"_s},
        {u"DinastyItem"_s, u"ToolButton1"_s, u"Род/Династия/Дом"_s},
        {u"DeathItem"_s, u"tbDeath_Reason"_s, u"Причины смерти"_s},
    };
    for (const auto &c : commands) {
        QAction *item = window().findChild<QAction *>(c.item);
        QToolButton *button = window().findChild<QToolButton *>(c.button);
        ASSERT_TRUE(item && button) << c.item.toStdString();
        EXPECT_TRUE(item->isEnabled());
        EXPECT_FALSE(item->toolTip().contains(u"не доступно"_s));
        item->trigger();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_NE(window().findChildWindow(c.caption), nullptr) << c.caption.toStdString();
    }
    EXPECT_EQ(window().childWindows().size(), 3);

    QWidget *first = window().CreateKings(u"  Русь "_s, 1, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), u"Правители - Русь"_s);
    EXPECT_EQ(window().CreateKings(u"Русь"_s, 1, 1), first);
    QWidget *second = window().CreateKings(u"Польша"_s, 2, 1);
    EXPECT_NE(second, first);
    EXPECT_EQ(window().CreateKings(u"Рюриковичи"_s, 1, 2)->windowTitle(), u"Род/Динасия/Дом - Рюриковичи"_s);
    EXPECT_EQ(window().CreateKings(u"Убит"_s, 1, 3)->windowTitle(), u"Причины смерти: Убит"_s);
    EXPECT_EQ(window().childWindows().size(), 7);

    // F1 in these windows opens the start page, as in every child window.
    QDir(m_folder.path()).mkdir(u"manual"_s);
    for (int topic : {1000, 8000, 8100}) {
        QFile page(path(u"manual/"_s + QString::number(topic) + u".html"_s));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html><body>-</body></html>");
    }
    for (const QString &name : {u"Правление"_s, u"Правители - Русь"_s}) {
        QWidget *list = window().findChildWindow(name);
        ASSERT_NE(list, nullptr);
        window().registry()->bringForward(window().registry()->findSubWindow(name));
        QWidget *focus = list->findChild<QLineEdit *>(u"FindEdit"_s);
        if (!focus)
            focus = list->findChild<QAbstractItemView *>();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F1);
        ASSERT_NE(window().helpViewer(), nullptr);
        EXPECT_EQ(window().helpViewer()->browser()->source().fileName().toStdString(), "1000.html");
    }
}

TEST_F(MainWindowTest, CommonAncestorCommandOpensOneWindow)
{
    showWindow();
    QToolButton *button = window().findChild<QToolButton *>(u"LCAButton"_s);
    QAction *item = window().findChild<QAction *>(u"LCAItem"_s);
    ASSERT_TRUE(button && item);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(item->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    item->trigger();
    ASSERT_EQ(window().childWindows().size(), 1);
    EXPECT_EQ(window().childWindows().first()->windowTitle(), u"Поиск общих предков персон"_s);
    EXPECT_EQ(window().childWindows().first()->objectName(), u"FFindLCA"_s);
}

TEST_F(MainWindowTest, SearchCommandOpensOneSearchWindow)
{
    showWindow();
    QTest::mouseClick(window().findChild<QToolButton *>(u"tlbHSearch"_s), Qt::LeftButton);
    window().findChild<QAction *>(u"SearchItem"_s)->trigger();
    ASSERT_EQ(window().childWindows().size(), 1);
    EXPECT_EQ(window().childWindows().first()->windowTitle(), u"Поиск исторических персон"_s);
    QWidget *choice = window().CreateSearchForm(u"Выбор 1-й персоны для поиска общих предков"_s);
    EXPECT_NE(choice, nullptr);
    EXPECT_EQ(window().childWindows().size(), 2);
}

// The card's request: the dialog cancelled opens nothing; accepted twice, one list window is
// built and brought forward, and no progress window stays; its person link opens the card.
TEST_F(MainWindowTest, FamilyListRequestOpensOneWindowAndItsLinksOpenCards)
{
    showWindow();
    const FamilyListHandOff handOff{2, u"Персона 2 Рюрикович"_s, u"Рюриковичи"_s,
                                    u"Родовая роспись: Персона 2 Рюрикович"_s};
    const auto answer = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            auto *dialog = qobject_cast<TFDialSystRosp *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            (ok ? dialog->OkBtn : dialog->CancBtn)->click();
        });
    };
    answer(false);
    EXPECT_FALSE(requestFamilyList(&window(), handOff));
    EXPECT_TRUE(window().childWindows().isEmpty());
    EXPECT_EQ(TFProgress::current(), nullptr);

    answer(true);
    EXPECT_TRUE(requestFamilyList(&window(), handOff));
    ASSERT_EQ(window().childWindows().size(), 1);
    auto *list = qobject_cast<TFRospis *>(window().childWindows().first());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), handOff.windowCaption);
    EXPECT_TRUE(list->document().contains(u"<a href=2>Персона 2 Рюрикович"_s));
    EXPECT_EQ(TFProgress::current(), nullptr);

    answer(true);
    EXPECT_TRUE(requestFamilyList(&window(), handOff));
    ASSERT_EQ(window().childWindows().size(), 1);
    EXPECT_EQ(window().childWindows().first(), list);
    EXPECT_EQ(TFProgress::current(), nullptr);
    EXPECT_TRUE(QApplication::topLevelWidgets().size() > 0);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TFProgress *>(w) && w->isVisible());

    EXPECT_EQ(list->followLink(QUrl(u"2"_s)), 2);
    ASSERT_EQ(window().childWindows().size(), 2);
    EXPECT_EQ(WindowFactory::personCodeOf(window().childWindows().last()), 2);
    EXPECT_EQ(window().childWindows().last()->windowTitle(), u"Персона 2  Рюрикович"_s);  // no patronymic
}

TEST_F(MainWindowTest, StatusBarPanels)
{
    const QList<QLabel *> panels = window().statusBar()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(panels.size(), 4);
    const int widths[] = {170, 120, 280, 200};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panels[i]->width(), widths[i]);
    EXPECT_FALSE(panels[0]->text().isEmpty());
    EXPECT_EQ(panels[1]->text(), u" F1 - Справка"_s);
    EXPECT_TRUE(panels[2]->text().isEmpty());
    EXPECT_TRUE(panels[3]->text().isEmpty());
}

TEST_F(MainWindowTest, TaskBarFollowsCaptionsAndGroupsByKind)
{
    showWindow();
    TaskBar *bar = window().taskBar();
    EXPECT_EQ(bar->height(), 24);
    QWidget *a = open<QLabel>(u"Поиск 1"_s);
    open<QTextEdit>(u"Анкета"_s);
    open<QLabel>(u"Поиск 2"_s);
    const auto captions = [bar] {
        QStringList texts;
        for (const QToolButton *button : bar->buttons())
            texts.append(TaskBar::buttonCaption(button));
        return texts;
    };
    ASSERT_TRUE(window().groupOnTaskBar());
    EXPECT_EQ(captions(), (QStringList{u"Поиск 1"_s, u"Поиск 2"_s, u"Анкета"_s}));
    for (const QToolButton *button : bar->buttons()) {
        EXPECT_EQ(button->width(), 120);
        EXPECT_TRUE(button->font().bold());
    }

    // "Группировать на панели" off: the opening order.
    window().findChild<QAction *>(u"GroupItem"_s)->trigger();
    EXPECT_FALSE(window().groupOnTaskBar());
    EXPECT_EQ(captions(), (QStringList{u"Поиск 1"_s, u"Анкета"_s, u"Поиск 2"_s}));

    a->setWindowTitle(u"Поиск первый"_s);
    EXPECT_EQ(captions(), (QStringList{u"Поиск первый"_s, u"Анкета"_s, u"Поиск 2"_s}));
    // The caption rule knows the window by its new caption.
    EXPECT_EQ(window().findChildWindow(u"Поиск первый"_s), a);

    // A click activates the window (and restores it).
    frameOf(u"Поиск первый"_s)->showMinimized();
    QTest::mouseClick(bar->buttons().first(), Qt::LeftButton);
    EXPECT_EQ(window().workspace()->activeSubWindow(), frameOf(u"Поиск первый"_s));
    EXPECT_FALSE(frameOf(u"Поиск первый"_s)->isMinimized());
    EXPECT_TRUE(bar->buttons().first()->isChecked());
    EXPECT_FALSE(bar->buttons().last()->isChecked());

    frameOf(u"Анкета"_s)->close();
    settle();
    EXPECT_EQ(captions(), (QStringList{u"Поиск первый"_s, u"Поиск 2"_s}));
}

TEST_F(MainWindowTest, WindowListInTheWindowsMenu)
{
    showWindow();
    open<QLabel>(u"A"_s);
    open<QLabel>(u"B"_s);
    auto *menu = window().findChild<QMenu *>(u"WindowsMenu"_s);
    emit menu->aboutToShow();
    QStringList texts = itemTexts(menu->actions());
    EXPECT_EQ(texts.mid(texts.size() - 3), (QStringList{u"-"_s, u"A"_s, u"B"_s}));
    menu->actions().at(menu->actions().size() - 2)->trigger();
    EXPECT_EQ(window().workspace()->activeSubWindow(), frameOf(u"A"_s));
    // Rebuilt at every showing: no duplicates.
    frameOf(u"B"_s)->close();
    settle();
    emit menu->aboutToShow();
    texts = itemTexts(menu->actions());
    EXPECT_EQ(texts.mid(texts.size() - 2), (QStringList{u"-"_s, u"A"_s}));
}

TEST_F(MainWindowTest, SettingsReadAtCreationAndWrittenAtClose)
{
    struct Case
    {
        QByteArray ini;   // empty: no file
        bool group;
        int hCal;
        QByteArray written;
    };
    const Case cases[] = {
        {{}, true, 0, "[Menu]\npr_group=1\n[Pr_Opt]\nHCal=0\nPCal=0\n"},
        {"[Menu]\npr_group=0\n[Pr_Opt]\nHCal=1\nPCal=7\n", false, 1, "[Menu]\npr_group=0\n[Pr_Opt]\nHCal=1\nPCal=7\n"},
    };
    for (const Case &c : cases) {
        QFile::remove(path(u"lineo.ini"_s));
        if (!c.ini.isEmpty()) {
            QFile file(path(u"lineo.ini"_s));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.ini);
        }
        AppState::instance().hCal = -1;
        m_window.reset();
        EXPECT_EQ(window().groupOnTaskBar(), c.group);
        EXPECT_EQ(window().taskBar()->grouping(), c.group);
        EXPECT_EQ(AppState::instance().hCal, c.hCal);
        // Closing writes the file even when nothing changed.
        window().close();
        const LineoSettings written = SettingsFile::read(path(u"lineo.ini"_s));
        QFile out(path(u"lineo.ini"_s));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "lineo.ini not written";
        QTemporaryDir scratch;
        QFile want(scratch.filePath(u"want.ini"_s));
        ASSERT_TRUE(want.open(QIODevice::WriteOnly));
        want.write(c.written);
        want.close();
        EXPECT_EQ(written, SettingsFile::read(want.fileName()));
    }

    // The check item's state at close is what is written.
    m_window.reset();
    window().findChild<QAction *>(u"GroupItem"_s)->trigger();   // was off, now on
    window().close();
    EXPECT_TRUE(SettingsFile::read(path(u"lineo.ini"_s)).prGroup);
    EXPECT_EQ(SettingsFile::read(path(u"lineo.ini"_s)).pCal, 7);
}

// A declared row count that differs from the rows read opens the file and tells the reader
// once, however often the window is activated again.
TEST_F(MainWindowTest, StaleRowCountToldOnce)
{
    {
        jet::OpenError e;
        const auto reader = jet::JetReader::open(path(u"Lineo.mdb"_s), {}, &e);
        ASSERT_TRUE(reader);
        const qint64 at = qint64(reader->table(u"Names01"_s)->defPage) * jet::PageSize + 16;
        QFile file(path(u"Lineo.mdb"_s));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        jet::writeU32(reinterpret_cast<uint8_t *>(bytes.data()) + at, 40);
        file.seek(0);
        file.write(bytes);
    }
    test::ModalCloser closer;
    showWindow();
    QTest::qWait(50);
    EXPECT_TRUE(window().database()->isOpen());
    window().OpenDatabase();
    QTest::qWait(50);
    EXPECT_EQ(closer.texts(), QStringList{u"В таблице «Names01» прочитано записей: 3, а в описании таблицы указано: 40."_s});
}

TEST_F(MainWindowTest, DatabaseOpenedAtActivationFailureShownOnce)
{
    test::ModalCloser closer;
    showWindow();
    QTest::qWait(50);
    EXPECT_TRUE(window().database()->isOpen());
    EXPECT_EQ(window().database()->fileName(), u"Lineo.mdb"_s);
    EXPECT_TRUE(closer.texts().isEmpty());

    QWidget other;
    const auto reactivate = [&] {
        other.show();
        other.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
        QTest::qWait(50);
    };

    // Without the file: the box once, however often the window is activated again.
    QFile::rename(path(u"Lineo.mdb"_s), path(u"Lineo.mdb.away"_s));
    for (int i = 0; i < 3; ++i)
        reactivate();
    EXPECT_FALSE(window().database()->isOpen());
    EXPECT_EQ(closer.texts(), QStringList{LineoDatabase::failureMessage()});
    EXPECT_EQ(window().failureBoxesShown(), 1);

    // A successful open, then a failure again: shown again.
    QFile::rename(path(u"Lineo.mdb.away"_s), path(u"Lineo.mdb"_s));
    reactivate();
    EXPECT_TRUE(window().database()->isOpen());
    QFile::remove(path(u"Lineo.mdb"_s));
    reactivate();
    reactivate();
    EXPECT_EQ(window().failureBoxesShown(), 2);
    EXPECT_EQ(closer.texts().size(), 2);
}

TEST_F(MainWindowTest, DatabaseOpenedAtTheFirstShowingEvenWithoutActivation)
{
    // Some window managers never activate a new window; the reader must not need to click
    // elsewhere and back before the first search.
    struct NoActivation : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::WindowActivate; }
    } filter;
    window().installEventFilter(&filter);
    window().show();
    QTest::qWait(50);
    EXPECT_TRUE(window().database()->isOpen());
    window().removeEventFilter(&filter);
}

TEST_F(MainWindowTest, OpenWindowsKeepTheirDataWhenTheDatabaseReopens)
{
    test::ModalCloser closer;
    showWindow();
    ASSERT_TRUE(window().database()->isOpen());
    // What an open list window holds: a statement opened before the re-opening.
    Dataset names(window().database());
    names.setSql(u"Select Name_ID, Surname From Names01 Order By Name_ID"_s);
    names.open();
    ASSERT_EQ(names.recordCount(), 3);

    window().OpenDatabase();
    ASSERT_TRUE(window().database()->isOpen());
    // Even a re-opening that fails leaves the open statement its rows.
    QFile::remove(path(u"Lineo.mdb"_s));
    window().OpenDatabase();
    EXPECT_FALSE(window().database()->isOpen());
    EXPECT_EQ(closer.texts(), QStringList{LineoDatabase::failureMessage()});
    EXPECT_TRUE(names.isOpen());
    EXPECT_EQ(names.recordCount(), 3);
    EXPECT_EQ(names.textAt(2, 0), u"3"_s);
}

TEST_F(MainWindowTest, HelpTopicsByCommand)
{
    QDir(m_folder.path()).mkdir(u"manual"_s);
    for (int topic : {1000, 7100}) {
        QFile page(path(u"manual/"_s + QString::number(topic) + u".html"_s));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(u"<html><head><title>Раздел %1</title></head><body>Раздел %1</body></html>"_s.arg(topic).toUtf8());
    }
    showWindow();
    const auto shownTopic = [this] {
        EXPECT_NE(window().helpViewer(), nullptr);
        return window().helpViewer() ? window().helpViewer()->browser()->source().fileName() : QString();
    };

    QTest::mouseClick(window().findChild<QToolButton *>(u"HelpButton"_s), Qt::LeftButton);
    EXPECT_EQ(shownTopic(), u"7100.html"_s);

    // F1 from a child window opens the start page, not the window's own topic.
    QWidget *child = open<QTextEdit>(u"A"_s);
    window().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
    child->setFocus();
    QTest::keyClick(child, Qt::Key_F1);
    EXPECT_EQ(shownTopic(), u"1000.html"_s);
    EXPECT_TRUE(window().helpViewer()->browser()->toPlainText().contains(u"Раздел 1000"_s));

    window().findChild<QAction *>(u"ManualItem"_s)->trigger();
    EXPECT_EQ(shownTopic(), u"1000.html"_s);
    window().close();
    EXPECT_FALSE(window().helpViewer()->isVisible());
}

TEST_F(MainWindowTest, AboutCommandShowsTheAboutWindowModally)
{
    test::ModalCloser closer(true);
    showWindow();
    QTest::mouseClick(window().findChild<QToolButton *>(u"AboutButton"_s), Qt::LeftButton);
    window().findChild<QAction *>(u"AboutItem"_s)->trigger();
    EXPECT_EQ(closer.dialogs(), (QStringList{u" О программе"_s, u" О программе"_s}));
}

TEST_F(MainWindowTest, F1InTheAboutWindowOpensItsOwnTopic)
{
    showWindow();
    struct Shown
    {
        QString topic;
        bool modal = false;
    };
    QList<Shown> shown;
    // While the about window is up: F1, then its help button; each viewer is closed again.
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, &driver, [&shown] {
        auto *about = qobject_cast<AboutDialog *>(QApplication::activeModalWidget());
        if (!about)
            return;
        const auto record = [&shown, about] {
            auto *viewer = about->findChild<HelpViewer *>();
            shown.append({viewer ? viewer->browser()->source().fileName() : QString(),
                          viewer && viewer->isModal()});
            delete viewer;
        };
        if (shown.isEmpty()) {
            QTest::keyClick(about, Qt::Key_F1);
            record();
        } else if (shown.size() == 1) {
            about->findChild<QPushButton *>(u"HelpBtn"_s)->click();
            record();
        } else {
            about->reject();
        }
    });
    driver.start();
    window().findChild<QAction *>(u"AboutItem"_s)->trigger();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].topic, u"9700.html"_s);
    EXPECT_TRUE(shown[0].modal);
    EXPECT_EQ(shown[1].topic, u"9700.html"_s);
    // The main window's F1 (the start page) did not answer the key under the about window.
    EXPECT_EQ(window().helpViewer(), nullptr);
}

TEST_F(MainWindowTest, SiteCommandTellsWhenThereIsNoBrowser)
{
    showWindow();
    struct Case
    {
        std::optional<int> opener;
        bool told;
    };
    const Case cases[] = {{0, false}, {3, true}, {std::nullopt, true}};
    for (const Case &c : cases) {
        test::FakeOpener opener(c.opener);
        test::ModalCloser closer;
        for (const char *name : {"WebItem", "WebBtnAction"})
            window().findChild<QAction *>(QString::fromLatin1(name))->trigger();
        if (c.told) {
            EXPECT_TRUE(QTest::qWaitFor([&closer] { return closer.texts().size() == 2; }, 5000));
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&opener] { return opener.opened().size() == 2; }, 5000));
        }
        QTest::qWait(50);
        const QString site = ProductInfo::read().site;
        if (c.opener) {
            EXPECT_EQ(opener.opened(), (QStringList{site, site}));
        }
        EXPECT_EQ(closer.texts().size(), c.told ? 2 : 0);
        for (const QString &text : closer.texts())
            EXPECT_EQ(text, messageText(LinkOpener::siteFailureText(site)));
    }
}

TEST_F(MainWindowTest, BackgroundPictureCentred)
{
    showWindow();
    MdiWorkspace *workspace = window().workspace();
    const QRect picture = workspace->pictureRect();
    EXPECT_EQ(picture.size(), QSize(640, 480));
    EXPECT_LE(std::abs(picture.center().x() - workspace->viewport()->rect().center().x()), 1);
    EXPECT_LE(std::abs(picture.center().y() - workspace->viewport()->rect().center().y()), 1);
}

} // namespace
