// The common-ancestor window driven as a reader drives it: codes typed and looked up, persons
// chosen through the search window in its two selection modes, the start checks, the run with
// its outcome in the grids, the kinship line and the commands, stopping and closing during a
// run, the cards opened from the grids, and the descendant tree with its printing.
#include "kinship/ui/lcagrids.h"
#include "kinship/ui/lcasearchrunner.h"
#include "kinship/ui/lcatreeprinter.h"
#include "kinship/ui/tffindlca.h"
#include "kinship/ui/tflcatree.h"

#include "kinship/pedigree.h"
#include "search/ui/searchwindow.h"
#include "shell/appstate.h"
#include "shell/lcahandoff.h"
#include "shell/mainoperations.h"

#include "lcawindowhouse.h"
#include "support/fixturedatabase.h"
#include "support/widgetapplication.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

// The main window as these windows see it: the connection, the search windows and cards it was
// asked for, and the child windows it holds.
class FakeMain : public MainOperations
{
public:
    explicit FakeMain(LineoDatabase *db) : m_db(db) { setInstance(this); }
    ~FakeMain() override { setInstance(nullptr); }

    LineoDatabase *database() override { return m_db; }
    QWidget *CreateSearchForm(const QString &caption) override
    {
        searches.append(caption);
        return nullptr;
    }
    QWidget *CreateAnketa(const QString &caption, qint64 code) override
    {
        cards.append({caption, code});
        return nullptr;
    }
    QWidget *CreateKings(const QString &, qint64, int) override { return nullptr; }
    QWidget *CreateTests(const QString &) override { return nullptr; }
    QWidget *CreateRospis(const QString &) override { return nullptr; }
    QList<QWidget *> childWindows() const override { return children; }
    QWidget *findChildWindow(const QString &) const override { return nullptr; }
    void showHelp(int) override {}

    QStringList searches;
    QList<QPair<QString, qint64>> cards;
    QList<QWidget *> children;

private:
    LineoDatabase *m_db;
};

// Answers every message box shown until it is destroyed with OK and notes their texts.
class BoxWatcher
{
public:
    BoxWatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts.append(box->text());
                if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->reject();
            }
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};

} // namespace

class LcaWindowTest : public FixtureDatabaseTest<LcaWindowTest>
{
public:
    static void build(LineoFileBuilder &file) { writeLcaWindowHouse(file); }

protected:
    void SetUp() override
    {
        FixtureDatabaseTest::SetUp();
        AppState::instance() = AppState();
        m_main = std::make_unique<FakeMain>(&m_db);
        m_window = std::make_unique<TFFindLCA>(nullptr, &m_db);
        m_main->children = {m_window.get()};
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }
    void TearDown() override
    {
        m_window.reset();
        m_main.reset();
    }

    template <class T> T *child(const QString &name) const
    {
        T *c = m_window->findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    LcaCodeEdit *kod(int which) const { return child<LcaCodeEdit>(u"Kod"_s + QString::number(which)); }
    // Where the window keeps its focus (also while a message box is the active window).
    QWidget *focusAfterwards() const { return m_window->focusWidget(); }
    QString text(const QString &name) const { return child<QLineEdit>(name)->text(); }
    QString label(const QString &name) const { return child<QLabel>(name)->text(); }
    bool enabled(const QString &name) const { return child<QWidget>(name)->isEnabled(); }
    LcaGrid *grid(const QString &name) const { return child<LcaGrid>(name); }
    // The kinship line, named once the grids are shown.
    QString kinship() const
    {
        for (int i = 0; i < 500 && m_window->isNamingKinship(); ++i)
            QTest::qWait(2);
        return label(u"KinshipLbl"_s);
    }

    // Types a code and leaves the field as Tab does.
    void typeCode(int which, const QString &code)
    {
        kod(which)->setFocus(Qt::OtherFocusReason);
        kod(which)->setText(code);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(kod(which), &out);
    }
    // Starts the search and waits for its end.
    void search(qint32 p1, qint32 p2)
    {
        typeCode(1, QString::number(p1));
        typeCode(2, QString::number(p2));
        QSignalSpy finished(m_window.get(), &TFFindLCA::searchFinished);
        QTest::mouseClick(child<QPushButton>(u"FindLCABtn"_s), Qt::LeftButton);
        ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    }
    static QList<qint64> codes(const QAbstractItemModel *model, int column)
    {
        QList<qint64> out;
        for (int r = 0; r < model->rowCount(); ++r)
            out.append(model->index(r, column).data().toLongLong());
        return out;
    }

    std::unique_ptr<FakeMain> m_main;
    std::unique_ptr<TFFindLCA> m_window;
};

TEST_F(LcaWindowTest, OpensWithItsTextsAndOnlyTheStartEnabled)
{
    EXPECT_EQ(m_window->windowTitle(), u"Поиск общих предков персон"_s);
    EXPECT_EQ(child<QGroupBox>(u"PersonsGroupBox"_s)->title(), u"  Песоны для которых будем искать:  "_s);
    EXPECT_EQ(child<QGroupBox>(u"StatisticsGroupBox"_s)->title(), u"  Статистика процесса поиска:  "_s);
    EXPECT_EQ(child<QGroupBox>(u"PathGroupBox1"_s)->title(), u"  Дерево потомков от общего предка до Персоны 1:  "_s);
    EXPECT_EQ(child<QGroupBox>(u"PathGroupBox2"_s)->title(), u"  Дерево потомков от общего предка до Персоны 2:  "_s);
    EXPECT_EQ(child<QPushButton>(u"FindLCABtn"_s)->text(), u"    Начать поиск !"_s);
    EXPECT_EQ(child<QPushButton>(u"GoFPBtn"_s)->text(), u"  Перейти"_s);
    EXPECT_EQ(child<QPushButton>(u"LCATreeBtn"_s)->toolTip(), u"Просмотр результата в виде дерева"_s);
    QStringList labels;
    for (const QLabel *l : m_window->findChildren<QLabel *>())
        labels.append(l->text());
    for (const QString &t : {u"Персона 1 :"_s, u"Персона 2 :"_s, u"Имя"_s, u"Отчество"_s, u"Фамилия"_s, u"Прозвище"_s,
                             u"Династия (Дом)"_s, u"Год"_s, u"Рождения"_s, u"Смерти"_s, u"Время: "_s,
                             u"Колен от 1-й персоны"_s, u"Предков от 2-й персоны"_s, u"Просмотрено персон:"_s,
                             u"Всего "_s, u"Результат поиска :"_s})
        EXPECT_TRUE(labels.contains(t)) << t.toStdString();
    EXPECT_EQ(kod(1)->text(), u"0"_s);
    EXPECT_EQ(kod(2)->text(), u"0"_s);
    EXPECT_EQ(kod(1)->palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(kod(2)->palette().color(QPalette::Text), QColor(64, 128, 128));
    EXPECT_TRUE(enabled(u"FindLCABtn"_s));
    for (const QString &name : {u"GoFPBtn"_s, u"PCancelBtn"_s, u"GoPathBtn1"_s, u"GoPathBtn2"_s, u"PrintLCABtn"_s,
                                u"LCATreeBtn"_s, u"ResultGrid"_s})
        EXPECT_FALSE(enabled(name)) << name.toStdString();
    // The report is not in this version: its button says so.
    EXPECT_TRUE(child<QPushButton>(u"PrintLCABtn"_s)->toolTip().contains(u"в этой версии программы ещё не доступно"_s));
    for (const QString &name : {u"PTimeLabel"_s, u"PVarningLabel"_s, u"K1Lbl"_s, u"K2Lbl"_s, u"VsPr"_s, u"VsPr1Lbl"_s,
                                u"VsPr2Lbl"_s, u"KinshipLbl"_s})
        EXPECT_TRUE(label(name).isEmpty()) << name.toStdString();
    EXPECT_EQ(focusAfterwards(), kod(1));
}

TEST_F(LcaWindowTest, TypedCodesAreLookedUpAndMissingOnesAnswered)
{
    BoxWatcher boxes;
    typeCode(1, u"10"_s);
    EXPECT_EQ(text(u"Name1"_s), u"Владимир"_s);
    EXPECT_EQ(text(u"Otch1"_s), u"Всеволодович"_s);
    EXPECT_EQ(text(u"Family1"_s), u"Рюрикович"_s);
    EXPECT_EQ(text(u"NickName1"_s), u"Мономах"_s);
    EXPECT_EQ(text(u"Dynasty1"_s), u"Рюриковичи"_s);
    EXPECT_EQ(text(u"GodR1"_s), u"1053"_s);
    EXPECT_EQ(text(u"GodSm1"_s), u"1125"_s);
    EXPECT_EQ(AppState::instance().lcaCode1, 10);
    EXPECT_EQ(AppState::instance().lcaText1, u"Владимир Всеволодович Рюрикович (Мономах) (1053 - 1125)"_s);
    EXPECT_EQ(focusAfterwards(), kod(2));

    // Enter looks up a code; the second person moves the focus to the start button.
    kod(2)->setFocus(Qt::OtherFocusReason);
    kod(2)->setText(u"11"_s);
    QTest::keyClick(kod(2), Qt::Key_Return);
    EXPECT_EQ(text(u"Name2"_s), u"Анастасия"_s);
    EXPECT_EQ(text(u"Dynasty2"_s), QString());
    EXPECT_EQ(text(u"GodR2"_s), QString());
    EXPECT_EQ(focusAfterwards(), child<QPushButton>(u"FindLCABtn"_s));
    EXPECT_TRUE(boxes.texts.isEmpty());

    // A code that is not there: the message, the focus back, nothing else changed.
    typeCode(1, u"999"_s);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0],
              u"   Персона с таким номером отсутствует в данной версии базы\n                     Введите другой номер !"_s);
    EXPECT_EQ(text(u"Name1"_s), u"Владимир"_s);
    EXPECT_EQ(kod(1)->text(), u"999"_s);
    EXPECT_EQ(focusAfterwards(), kod(1));

    // Leaving an empty field or one with 0 asks nothing: that is the way to the choice.
    typeCode(1, QString());
    typeCode(2, u"0"_s);
    EXPECT_EQ(boxes.texts.size(), 1);
    // Only digits go into a code field.
    kod(1)->clear();
    QTest::keyClicks(kod(1), u"1a-2"_s);
    EXPECT_EQ(kod(1)->text(), u"12"_s);
}

TEST_F(LcaWindowTest, EnterOnNoCodeAndTheEllipsisOpenTheChoiceWindows)
{
    BoxWatcher boxes;
    kod(1)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(kod(1), Qt::Key_Return);
    kod(2)->setFocus(Qt::OtherFocusReason);
    kod(2)->clear();
    QTest::keyClick(kod(2), Qt::Key_Enter);
    QTest::mouseClick(child<QToolButton>(u"Kod1Button"_s), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(u"Kod2Button"_s), Qt::LeftButton);
    EXPECT_EQ(m_main->searches,
              QStringList({u"Выбор 1-й персоны для поиска общих предков"_s, u"Выбор 2-й персоны для поиска общих предков"_s,
                           u"Выбор 1-й персоны для поиска общих предков"_s, u"Выбор 2-й персоны для поиска общих предков"_s}));
    // The ellipsis keeps the focus in the field: no lookup, no message on the way.
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// The search window in each selection mode hands its person over; the search then runs on it.
TEST_F(LcaWindowTest, PersonsChosenInBothSelectionModesAreSearched)
{
    BoxWatcher boxes;
    // The search window's placeholder picture.
    QImage placeholder(20, 20, QImage::Format_RGB32);
    placeholder.fill(Qt::gray);
    ASSERT_TRUE(placeholder.save(QDir(folder()).filePath(u"NoImage1.jpg"_s), "JPG"));
    for (int which = 1; which <= 2; ++which) {
        SearchWindow choice(TFFindLCA::choiceCaption(which), nullptr, &m_db);
        choice.setPictureFolder(folder());
        choice.show();
        auto *code = choice.findChild<QLineEdit *>(u"edtSearchPersonCode"_s);
        ASSERT_NE(code, nullptr);
        code->setFocus();
        QTest::keyClicks(code, which == 1 ? u"8"_s : u"10"_s);
        QSignalSpy found(&choice, &SearchWindow::searchFinished);
        QTest::keyClick(code, Qt::Key_Return);
        ASSERT_TRUE(found.count() > 0 || found.wait(5000)) << choice.countText().toStdString();
        choice.ChoosePerson();
        EXPECT_FALSE(choice.isVisible());
    }
    EXPECT_EQ(kod(1)->text(), u"8"_s);
    EXPECT_EQ(text(u"Name1"_s), u"Святополк"_s);
    EXPECT_EQ(text(u"Dynasty1"_s), u"Рюриковичи"_s);   // filled at once, not only on leaving
    EXPECT_EQ(kod(2)->text(), u"10"_s);
    EXPECT_EQ(text(u"NickName2"_s), u"Мономах"_s);
    EXPECT_EQ(AppState::instance().lcaText2, u"Владимир Всеволодович Рюрикович (Мономах) (1053 - 1125)"_s);

    QSignalSpy finished(m_window.get(), &TFFindLCA::searchFinished);
    m_window->FindLCABtnClick();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(codes(grid(u"ResultGrid"_s)->model(), 0), QList<qint64>({1, 2}));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u' ').toStdString();
}

TEST_F(LcaWindowTest, StartNeedsBothPersons)
{
    BoxWatcher boxes;
    QTest::mouseClick(child<QPushButton>(u"FindLCABtn"_s), Qt::LeftButton);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], u"Задайте 1-ю персону!"_s);
    EXPECT_EQ(focusAfterwards(), kod(1));
    typeCode(1, u"3"_s);
    QTest::mouseClick(child<QPushButton>(u"FindLCABtn"_s), Qt::LeftButton);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[1], u"Задайте 2-ю персону!"_s);
    EXPECT_EQ(focusAfterwards(), kod(2));
    EXPECT_FALSE(m_window->isRunning());
    EXPECT_TRUE(label(u"PTimeLabel"_s).isEmpty());
}

// Each pair's result rows, paths, go buttons, warning and kinship line.
TEST_F(LcaWindowTest, PairsGiveTheirAncestorsPathsAndKinship)
{
    struct Case
    {
        const char *what;
        qint32 p1, p2;
        QList<qint64> ancestors;
        QList<qint64> path1, path2;
        QString warning;
        QString kinship;
    };
    const Case cases[] = {
        {"siblings", 3, 4, {1, 2}, {}, {}, {},
         u"Персона 1 — родной брат Персоны 2; Персона 2 — родной брат Персоны 1"_s},
        {"half-brothers by the father", 3, 7, {1}, {}, {}, {},
         u"Персона 1 — единокровный брат Персоны 2; Персона 2 — единокровный брат Персоны 1"_s},
        {"brother and sister", 4, 5, {1, 2}, {}, {}, {},
         u"Персона 1 — родной брат Персоны 2; Персона 2 — родная сестра Персоны 1"_s},
        {"first cousins", 8, 10, {1, 2}, {3}, {4}, {},
         u"Персона 1 — двоюродный брат Персоны 2; Персона 2 — двоюродный брат Персоны 1"_s},
        {"grandson and grandfather", 8, 1, {1}, {3}, {}, {},
         u"Персона 1 — внук Персоны 2; Персона 2 — дед Персоны 1"_s},
        {"uncle and niece", 4, 14, {1, 2}, {}, {3}, {},
         u"Персона 1 — дядя Персоны 2; Персона 2 — племянница Персоны 1"_s},
        {"niece and uncle", 14, 4, {1, 2}, {3}, {}, {},
         u"Персона 1 — племянница Персоны 2; Персона 2 — дядя Персоны 1"_s},
        {"second cousins once removed", 15, 16, {1, 2}, {3, 8}, {4, 10, 12}, {},
         u"Персона 1 — троюродный дядя Персоны 2; Персона 2 — троюродная племянница Персоны 1"_s},
        {"none", 8, 200, {}, {}, {}, u"Данные об общих предках заданных персон ОТСУТСТВУЮТ !"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        search(c.p1, c.p2);
        const bool found = !c.ancestors.isEmpty();
        EXPECT_EQ(codes(grid(u"ResultGrid"_s)->model(), 0), c.ancestors);
        EXPECT_EQ(codes(grid(u"PathGrid1"_s)->model(), 1), c.path1);
        EXPECT_EQ(codes(grid(u"PathGrid2"_s)->model(), 1), c.path2);
        EXPECT_EQ(label(u"PVarningLabel"_s), c.warning);
        EXPECT_EQ(kinship(), c.kinship);
        EXPECT_EQ(enabled(u"ResultGrid"_s), found);
        EXPECT_EQ(enabled(u"GoFPBtn"_s), found);
        EXPECT_EQ(enabled(u"LCATreeBtn"_s), found);
        EXPECT_EQ(enabled(u"GoPathBtn1"_s), !c.path1.isEmpty());
        EXPECT_EQ(enabled(u"GoPathBtn2"_s), !c.path2.isEmpty());
        EXPECT_FALSE(enabled(u"PCancelBtn"_s));
        EXPECT_TRUE(enabled(u"FindLCABtn"_s));
        EXPECT_FALSE(enabled(u"PrintLCABtn"_s));
        EXPECT_TRUE(label(u"PTimeLabel"_s).startsWith(u"Всего: "_s));
        EXPECT_TRUE(label(u"PTimeLabel"_s).endsWith(u"  cек."_s));
        EXPECT_FALSE(label(u"VsPr"_s).isEmpty());
        EXPECT_EQ(label(u"VsPr"_s).toLongLong(), label(u"VsPr1Lbl"_s).toLongLong() + label(u"VsPr2Lbl"_s).toLongLong());
        // The path rows are numbered from 1 and carry the person's text.
        const LcaGrid *path1 = grid(u"PathGrid1"_s);
        for (int r = 0; r < path1->model()->rowCount(); ++r)
            EXPECT_EQ(path1->shownText(r, 0), QString::number(r + 1));
        if (!c.path1.isEmpty()) {
            EXPECT_FALSE(path1->model()->index(0, 2).data().toString().isEmpty());
        }
        if (found) {
            EXPECT_EQ(focusAfterwards(), grid(u"ResultGrid"_s));
        }
    }
}

TEST_F(LcaWindowTest, ResultGridIsMaroonWithTitlesInTwoRowsAndQuestionMarksForYearZero)
{
    search(3, 4);
    const LcaGrid *result = grid(u"ResultGrid"_s);
    const QAbstractItemModel *model = result->model();
    ASSERT_EQ(model->rowCount(), 2);
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles.append(model->headerData(c, Qt::Horizontal).toString());
    EXPECT_EQ(titles, QStringList({u"Код"_s, u"Имя"_s, u"Отчество"_s, u"Фамилия"_s, u"Прозвище"_s, u"Династия (Дом) "_s,
                                   u"Год|Рождения"_s, u"Год|Смерти"_s}));
    EXPECT_EQ(model->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 0, 0));
    EXPECT_EQ(model->index(0, 5).data().toString(), u"Рюриковичи"_s);
    EXPECT_EQ(result->shownText(0, 6), u"978"_s);
    EXPECT_EQ(result->shownText(1, 6), u"?"_s);      // Ингигерда's stored 0
    EXPECT_EQ(result->shownText(1, 7), u"1050"_s);
    // The selected row names the kinship; the second row (the mother) the same here.
    grid(u"ResultGrid"_s)->setCurrentIndex(model->index(1, 0));
    EXPECT_EQ(kinship(), u"Персона 1 — родной брат Персоны 2; Персона 2 — родной брат Персоны 1"_s);
}

TEST_F(LcaWindowTest, GoButtonsAndDoubleClicksOpenCards)
{
    search(15, 16);
    QTest::mouseClick(child<QPushButton>(u"GoFPBtn"_s), Qt::LeftButton);
    LcaGrid *path2 = grid(u"PathGrid2"_s);
    path2->setCurrentIndex(path2->model()->index(2, 1));
    QTest::mouseClick(child<QPushButton>(u"GoPathBtn2"_s), Qt::LeftButton);
    LcaGrid *path1 = grid(u"PathGrid1"_s);
    const QRect cell = path1->visualRect(path1->model()->index(1, 2));
    QTest::mouseDClick(path1->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(m_main->cards.size(), 3);
    EXPECT_EQ(m_main->cards[0], qMakePair(u"Ярослав Владимирович Рюрикович (Мудрый)"_s, qint64(1)));
    EXPECT_EQ(m_main->cards[1], qMakePair(u"Мстислав Владимирович Рюрикович (Великий)"_s, qint64(12)));
    EXPECT_EQ(m_main->cards[2], qMakePair(u"Святополк Изяславич Рюрикович"_s, qint64(8)));
    EXPECT_EQ(AppState::instance().currentPersonCode, 8);

    // Without a result nothing opens.
    search(8, 200);
    m_window->GoFPBtnClick();
    m_window->GoPathBtnClick(1);
    EXPECT_EQ(m_main->cards.size(), 3);
}

// Stopped before its walk is done, the run ends in the window at once; the next run is not
// stopped by it.
TEST_F(LcaWindowTest, StopEndsTheRunAndANewRunStartsAtOnce)
{
    typeCode(1, u"15"_s);
    typeCode(2, u"16"_s);
    m_window->FindLCABtnClick();
    ASSERT_TRUE(m_window->isRunning());
    EXPECT_TRUE(enabled(u"PCancelBtn"_s));
    EXPECT_FALSE(enabled(u"FindLCABtn"_s));
    EXPECT_EQ(label(u"PTimeLabel"_s), u"Всего: "_s);
    QTest::mouseClick(child<QPushButton>(u"PCancelBtn"_s), Qt::LeftButton);
    EXPECT_FALSE(m_window->isRunning());
    EXPECT_EQ(label(u"PVarningLabel"_s), u"Поиск общих предков был остановлен ! "_s);
    EXPECT_TRUE(enabled(u"FindLCABtn"_s));
    for (const QString &name : {u"PCancelBtn"_s, u"LCATreeBtn"_s, u"GoFPBtn"_s, u"GoPathBtn1"_s, u"GoPathBtn2"_s,
                                u"ResultGrid"_s})
        EXPECT_FALSE(enabled(name)) << name.toStdString();
    // The stopped run's late report changes nothing.
    QTest::qWait(50);
    EXPECT_EQ(grid(u"ResultGrid"_s)->model()->rowCount(), 0);

    QSignalSpy finished(m_window.get(), &TFFindLCA::searchFinished);
    m_window->FindLCABtnClick();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(label(u"PVarningLabel"_s), QString());
    EXPECT_EQ(codes(grid(u"ResultGrid"_s)->model(), 0), QList<qint64>({1, 2}));
}

// A walk over made-up links of half a million persons: stopped, and closed during a run.
TEST_F(LcaWindowTest, RunOverManyPersonsStopsAndCloses)
{
    // Two unrelated persons, each with a full pedigree of 2^18 ancestors over 18 generations.
    std::vector<PedigreeLink> links;
    constexpr qint32 Depth = 18;
    constexpr qint32 Half = (1 << (Depth + 1)) - 1;
    for (qint32 side = 0; side < 2; ++side)
        for (qint32 i = 1; i < (1 << Depth); ++i)
            links.push_back({side * Half + i, side * Half + 2 * i, side * Half + 2 * i + 1});
    m_window->setLinks(std::make_shared<const Pedigree>(links));
    typeCode(1, u"1"_s);
    kod(2)->setText(QString::number(Half + 1));
    BoxWatcher boxes;   // the made-up code is not in the file
    m_window->FindLCABtnClick();
    ASSERT_TRUE(m_window->isRunning());
    m_window->PCancelBtnClick();
    EXPECT_EQ(label(u"PVarningLabel"_s), u"Поиск общих предков был остановлен ! "_s);

    m_window->FindLCABtnClick();
    ASSERT_TRUE(m_window->isRunning());
    m_window->close();
    EXPECT_FALSE(m_window->isRunning());
    m_window.reset();   // waits for the worker, which ends at its next entry
}

// The tree is built from the selected result row and both paths.
TEST_F(LcaWindowTest, TreeForSiblingsGrandfatherAndTheSecondRow)
{
    struct Node
    {
        QString text;
        int kind;
        int level;
    };
    const auto nodes = [this] {
        std::vector<Node> out;
        for (const LcaTreeNode &n : buildLcaTree(*m_window->treeSource()))
            out.push_back({n.text, int(n.kind), n.level});
        return out;
    };
    const auto expect = [&](const std::vector<Node> &want) {
        const std::vector<Node> got = nodes();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, want[i].text) << i;
            EXPECT_EQ(got[i].kind, want[i].kind) << i;
            EXPECT_EQ(got[i].level, want[i].level) << i;
        }
    };
    EXPECT_FALSE(m_window->treeSource());

    search(3, 4);
    expect({{u"Ярослав Владимирович Рюрикович (Мудрый) (978 - 1054)"_s, 0, 0},
            {u"Изяслав Ярославич Рюрикович (1024 - 1078)"_s, 2, 1},
            {u"Всеволод Ярославич Рюрикович (1030 - 1093)"_s, 4, 1}});

    search(8, 1);
    expect({{u"Ярослав Владимирович Рюрикович (Мудрый) (978 - 1054)"_s, 0, 0},
            {u"Изяслав Ярославич Рюрикович (1024 - 1078)"_s, 1, 1},
            {u"Святополк Изяславич Рюрикович (1050 - 1113)"_s, 2, 2}});

    search(8, 10);
    LcaGrid *result = grid(u"ResultGrid"_s);
    result->setCurrentIndex(result->model()->index(1, 0));
    expect({{u"Ингигерда Олафовна  (? - 1050)"_s, 0, 0},
            {u"Изяслав Ярославич Рюрикович (1024 - 1078)"_s, 1, 1},
            {u"Святополк Изяславич Рюрикович (1050 - 1113)"_s, 2, 2},
            {u"Всеволод Ярославич Рюрикович (1030 - 1093)"_s, 3, 1},
            {u"Владимир Всеволодович Рюрикович (Мономах) (1053 - 1125)"_s, 4, 2}});

    // Another person entered after the run: the tree still shows the persons of the run.
    typeCode(1, u"5"_s);
    EXPECT_EQ(buildLcaTree(*m_window->treeSource())[2].text, u"Святополк Изяславич Рюрикович (1050 - 1113)"_s);

    // The button shows the tree window, built on activation, every node expanded, coloured.
    QStringList shown;
    bool bold = false;
    QColor rootColor, teal;
    QTimer::singleShot(0, [&] {
        auto *tree = qobject_cast<TFLCATree *>(QApplication::activeModalWidget());
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->windowTitle(), u"Дерево потомков общего предка до заданных персон"_s);
        QTreeWidget *view = tree->tree();
        for (QTreeWidgetItemIterator it(view); *it; ++it) {
            EXPECT_TRUE((*it)->childCount() == 0 || (*it)->isExpanded());
            shown.append((*it)->text(0) + u'|' + (*it)->text(1));
        }
        QTreeWidgetItem *root = view->topLevelItem(0);
        bold = root->font(0).bold();
        rootColor = root->foreground(0).color();
        teal = root->child(1)->foreground(0).color();
        tree->reject();
    });
    QTest::mouseClick(child<QPushButton>(u"LCATreeBtn"_s), Qt::LeftButton);
    EXPECT_EQ(shown, QStringList({u"Ингигерда Олафовна  (? - 1050)|0"_s, u"Изяслав Ярославич Рюрикович (1024 - 1078)|1"_s,
                                  u"Святополк Изяславич Рюрикович (1050 - 1113)|2"_s,
                                  u"Всеволод Ярославич Рюрикович (1030 - 1093)|1"_s,
                                  u"Владимир Всеволодович Рюрикович (Мономах) (1053 - 1125)|2"_s}));
    EXPECT_TRUE(bold);
    EXPECT_EQ(rootColor, QColor(128, 0, 0));
    EXPECT_EQ(teal, QColor(0, 128, 128));
}

// The worker's runs in order: a stop ends every run started before it, none after it.
TEST(LcaSearchRunnerTest, StopEndsTheRunsStartedBeforeItAndNoLaterOne)
{
    // 1 and 2 the parents of 3 and 4.
    const auto links = std::make_shared<const Pedigree>(std::vector<PedigreeLink>{{1, 0, 0}, {2, 0, 0}, {3, 1, 2}, {4, 1, 2}});
    LcaSearchRunner runner;
    QList<QPair<quint64, LcaOutcome>> reported;
    QObject::connect(&runner, &LcaSearchRunner::finished, &runner,
                     [&](quint64 run, const LcaTrace &trace) { reported.append({run, trace.outcome}); });
    const quint64 a = runner.start(links, 3, 4);
    const quint64 b = runner.start(links, 3, 4);
    runner.stop();
    const quint64 c = runner.start(links, 3, 4);
    const quint64 d = runner.start(links, 3, 1);
    EXPECT_EQ(runner.pending(), 4);
    for (int i = 0; i < 500 && runner.pending() > 0; ++i)
        QTest::qWait(2);
    ASSERT_EQ(reported.size(), 4);
    EXPECT_EQ(reported[0], qMakePair(a, LcaOutcome::Stopped));
    EXPECT_EQ(reported[1], qMakePair(b, LcaOutcome::Stopped));
    EXPECT_EQ(reported[2], qMakePair(c, LcaOutcome::Found));
    EXPECT_EQ(reported[3], qMakePair(d, LcaOutcome::Found));
    EXPECT_EQ(runner.statistics(), (LcaStatistics{1, 1, 1, 1}));   // of the last run

    // The kinship of the last run's links: the parent of person 1, and nothing for a stranger.
    QList<std::optional<KinshipDegree>> degrees;
    QObject::connect(&runner, &LcaSearchRunner::kinshipCounted, &runner,
                     [&](quint64, const std::optional<KinshipDegree> &degree) { degrees.append(degree); });
    runner.countKinship(7, 3, 1, 1);
    runner.countKinship(8, 3, 4, 99);
    for (int i = 0; i < 500 && runner.pending() > 0; ++i)
        QTest::qWait(2);
    ASSERT_EQ(degrees.size(), 2);
    ASSERT_TRUE(degrees[0]);
    EXPECT_EQ(degrees[0]->n1, 1);
    EXPECT_EQ(degrees[0]->n2, 0);
    EXPECT_FALSE(degrees[1]);
}

TEST(LcaTreePrinterTest, PrintsEveryRowUnderTheColumnHeaderOnEachPage)
{
    LcaTreeSource source;
    source.rootText = u"Предок"_s;
    for (int i = 0; i < 120; ++i)
        source.path1.append(u"Потомок %1"_s.arg(i + 1));
    source.text1 = u"Первая персона"_s;
    source.text2 = u"Вторая персона"_s;
    const std::vector<LcaTreeNode> nodes = buildLcaTree(source);
    ASSERT_EQ(nodes.size(), 123u);

    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(u"tree.pdf"_s));
    pdf.setResolution(300);
    LcaTreePrinter printer(nodes, 732, 62, QFont());
    const int pages = printer.print(&pdf);
    EXPECT_GE(pages, 2);
    EXPECT_EQ(pages, int((nodes.size() + size_t(printer.rowsPerPage()) - 1) / size_t(printer.rowsPerPage())));
    EXPECT_GT(QFileInfo(dir.filePath(u"tree.pdf"_s)).size(), 1000);

    // A page painted on an image: the header's shade at the top, the root's maroon below it.
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    LcaTreePrinter onImage(nodes, 732, 62, QFont());
    onImage.paginate(&image, image.rect());
    QPainter painter(&image);
    onImage.paintPage(painter, 0);
    painter.end();
    EXPECT_EQ(image.pixelColor(300, 3), QColor(236, 233, 216));
    bool maroon = false;
    for (int x = 0; x < 300 && !maroon; ++x)
        for (int y = 21; y < 40 && !maroon; ++y) {
            const QColor c = image.pixelColor(x, y);
            maroon = c.red() > 90 && c.green() < 40 && c.blue() < 40;
        }
    EXPECT_TRUE(maroon);
}
