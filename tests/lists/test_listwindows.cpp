// The reference list windows over a written database, offscreen: the reigns window's find and
// coat of arms, the person list's count, sorting, bold founders and cards, the dynasties and
// causes windows, empty lists, the manual's topics.
#include "listsfixture.h"
#include "support/fakemainoperations.h"
#include "support/fixturedatabase.h"
#include "support/widgetapplication.h"

#include "lists/ui/armsview.h"
#include "lists/ui/kingsgridmodel.h"
#include "lists/ui/tfdinasty_p.h"
#include "lists/ui/tfgovern.h"
#include "lists/ui/tfkings.h"
#include "lists/ui/tfreason.h"
#include "shell/appstate.h"
#include "shell/datagrid.h"
#include "shell/gridfinddialog.h"
#include "shell/helptopics.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

// The main window as the lists see it: the person lists asked for are kept.
class KingsMainOperations : public FakeMainOperations
{
public:
    using FakeMainOperations::FakeMainOperations;
    QWidget *CreateKings(const QString &name, qint64 code, int mode) override
    {
        kings.append(u"%1|%2|%3"_s.arg(name).arg(code).arg(mode));
        return nullptr;
    }
    QStringList kings;
};

QStringList columnTexts(const DataGrid *grid, int column)
{
    QStringList texts;
    const QAbstractItemModel *model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, column).data().toString();
    return texts;
}

void clickTitle(DataGrid *grid, int column)
{
    QHeaderView *h = grid->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() - 4));
}

template <class Window>
void show(Window &window)
{
    window.resize(900, 500);
    window.show();
    QApplication::processEvents();
}

class ListWindowsTest : public FixtureDatabaseTest<ListWindowsTest>
{
public:
    static void build(LineoFileBuilder &file) { writeListsDatabase(file); }

protected:
    void SetUp() override
    {
        FixtureDatabaseTest::SetUp();
        m_main = std::make_unique<KingsMainOperations>(&m_db);
    }
    void TearDown() override { m_main.reset(); }

    std::unique_ptr<KingsMainOperations> m_main;
};

TEST_F(ListWindowsTest, StateWithoutReignsGivesAnEmptyListThatDoesNothing)
{
    TFKings kings(1, 2);
    show(kings);
    EXPECT_EQ(kings.countText(), u"Всего персон :  0"_s);
    EXPECT_EQ(kings.grid()->model()->rowCount(), 0);
    clickTitle(kings.grid(), 2);
    EXPECT_EQ(kings.grid()->sortMark(2), DataGrid::SortMark::None);
    EXPECT_EQ(kings.grid()->sortMark(0), DataGrid::SortMark::Ascending);
    QTest::mouseClick(kings.findChild<QPushButton *>(u"GoBtn"_s), Qt::LeftButton);
    QTest::keyClick(kings.grid(), Qt::Key_Return);
    EXPECT_TRUE(m_main->cards.isEmpty());
}

// The first click on a title sorts descending, the next ascending; the first column starts
// with the ascending mark, so its first click sorts descending too.
TEST_F(ListWindowsTest, TitleClicksSortFirstDescendingThenAscending)
{
    TFKings kings(1, 1);
    show(kings);
    DataGrid *grid = kings.grid();
    EXPECT_EQ(kings.countText(), u"Всего персон :  3"_s);
    EXPECT_EQ(columnTexts(grid, 0), (QStringList{u"Иван"_s, u"Рюрик"_s, u"Ярослав"_s}));
    EXPECT_EQ(grid->sortMark(0), DataGrid::SortMark::Ascending);
    EXPECT_EQ(grid->model()->headerData(4, Qt::Horizontal).toString(), u"Год|Начала"_s);

    const struct
    {
        int column;
        QStringList surnames;
        DataGrid::SortMark mark;
    } steps[] = {
        {2, {u"Рюрикович"_s, u"Ладожский"_s, u"Киевский"_s}, DataGrid::SortMark::Descending},
        {2, {u"Киевский"_s, u"Ладожский"_s, u"Рюрикович"_s}, DataGrid::SortMark::Ascending},
        {0, {u"Киевский"_s, u"Ладожский"_s, u"Рюрикович"_s}, DataGrid::SortMark::Descending},
        {0, {u"Рюрикович"_s, u"Ладожский"_s, u"Киевский"_s}, DataGrid::SortMark::Ascending},
    };
    for (const auto &s : steps) {
        grid->setCurrentRowIndex(2);
        clickTitle(grid, s.column);
        EXPECT_EQ(columnTexts(grid, 2), s.surnames) << s.column;
        EXPECT_EQ(grid->sortMark(s.column), s.mark) << s.column;
        EXPECT_EQ(grid->sortMark(s.column == 0 ? 2 : 0), DataGrid::SortMark::None);
        EXPECT_EQ(kings.kings().recNo(), 1) << "the first row becomes current";
    }

    TFKings fresh(1, 1);
    show(fresh);
    clickTitle(fresh.grid(), 0);
    EXPECT_EQ(columnTexts(fresh.grid(), 0), (QStringList{u"Ярослав"_s, u"Рюрик"_s, u"Иван"_s}));
}

TEST_F(ListWindowsTest, FoundersAreBoldInEveryColumnInTheDynastyModeOnly)
{
    const struct
    {
        int mode;
        qint64 code;
        QStringList bold;   // first names of the bold rows
    } cases[] = {
        {2, 1, {u"Рюрик"_s}},
        {2, 2, {u"Михаил"_s}},
        {3, 2, {}},          // Михаил, a founder, among those who died of a cause
        {1, 1, {}},          // Рюрик, a founder, among the rulers
    };
    for (const auto &c : cases) {
        TFKings kings(c.mode, c.code);
        show(kings);
        const QAbstractItemModel *model = kings.grid()->model();
        QStringList bold;
        for (int r = 0; r < model->rowCount(); ++r) {
            int boldCells = 0;
            for (int col = 0; col < model->columnCount(); ++col)
                boldCells += model->index(r, col).data(Qt::FontRole).value<QFont>().bold() ? 1 : 0;
            EXPECT_TRUE(boldCells == 0 || boldCells == model->columnCount()) << c.mode << " row " << r;
            if (boldCells)
                bold << model->index(r, 0).data().toString();
        }
        EXPECT_EQ(bold, c.bold) << c.mode << "/" << c.code;
    }
}

TEST_F(ListWindowsTest, RowsOpenCardsByThePersonCaption)
{
    TFKings kings(1, 1);
    kings.setWindowTitle(u"Правители - Русь"_s);
    show(kings);
    DataGrid *grid = kings.grid();
    grid->setCurrentRowIndex(0);
    QTest::mouseClick(kings.findChild<QPushButton *>(u"GoBtn"_s), Qt::LeftButton);
    grid->setCurrentRowIndex(1);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(AppState::instance().currentPersonCode, 2);
    grid->setCurrentRowIndex(2);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 0)).center());
    ASSERT_EQ(m_main->cards.size(), 3);
    EXPECT_EQ(m_main->cards[0], (QPair<QString, qint64>{u"Иван Васильевич Рюрикович (Грозный)"_s, 1}));
    EXPECT_EQ(m_main->cards[1], (QPair<QString, qint64>{u"Рюрик  Ладожский"_s, 2}));
    EXPECT_EQ(m_main->cards[2], (QPair<QString, qint64>{u"Ярослав Владимирович Киевский (Мудрый)"_s, 4}));
    EXPECT_EQ(kings.printTitleLines(), QStringList{u"Правители - Русь"_s});
}

TEST_F(ListWindowsTest, ReignsFindEditMovesToTheFirstStateAtOrAfterTheText)
{
    TFGovern govern;
    show(govern);
    EXPECT_EQ(QApplication::focusWidget(), govern.findEdit());
    Dataset &places = govern.places();
    const auto place = [&] { return places.asText(u"Place"_s); };
    const struct
    {
        QString text;
        QString place;
    } steps[] = {
        {u"Р"_s, u"Русь"_s},
        {u"Е"_s, u"Ёмское княжество"_s},
        {u"Я"_s, u"Ёмское княжество"_s},   // after every name: the current state stays
        {QString(), columnTexts(govern.grid(), 0).first()},
        {u"англ"_s, u"англия"_s},
    };
    for (const auto &s : steps) {
        govern.findEdit()->setText(s.text);
        EXPECT_EQ(place(), s.place) << s.text.toStdString();
    }
    govern.findEdit()->setText(u"Рус"_s);
    QTest::keyClick(govern.findEdit(), Qt::Key_Return);
    QTest::mouseClick(govern.findChild<QPushButton *>(u"GoBtn"_s), Qt::LeftButton);
    govern.findEdit()->setText(u"Пол"_s);
    QTest::keyClick(govern.grid(), Qt::Key_Return);
    EXPECT_EQ(m_main->kings, (QStringList{u"Русь|1|1"_s, u"Русь|1|1"_s, u"Русь|1|1"_s}))
        << "the blanks of \"  Польша \" sort it first: \"Пол\" finds the state after it";
    EXPECT_EQ(govern.grid()->rowBackground(0), QColor(245, 245, 245));
}

TEST_F(ListWindowsTest, CoatOfArmsFollowsTheCurrentState)
{
    QFile placeholder(folder() + u"/NoImage2.bmp"_s);
    ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
    placeholder.write(bmpBytes(QSize(5, 5), qRgb(0, 0, 255)));
    placeholder.close();
    TFGovern govern;
    govern.setPictureFolder(folder());
    show(govern);
    govern.findEdit()->setText(u"Русь"_s);
    EXPECT_EQ(govern.arms()->picture().size(), QSize(4, 2));
    const QRect box = govern.arms()->contentsRect();
    const QRect drawn = govern.arms()->pictureRect();
    EXPECT_NEAR(double(drawn.width()) / drawn.height(), 2.0, 0.05) << "proportions kept";
    EXPECT_NEAR(drawn.center().x(), box.center().x(), 1);
    EXPECT_NEAR(drawn.center().y(), box.center().y(), 1);
    govern.findEdit()->setText(u"англ"_s);
    EXPECT_EQ(govern.arms()->picture().size(), QSize(5, 5)) << "the placeholder";
    QTest::mouseClick(govern.findChild<QToolButton *>(u"NavigatorFirst"_s), Qt::LeftButton);
    QTest::mouseClick(govern.findChild<QToolButton *>(u"NavigatorLast"_s), Qt::LeftButton);
    EXPECT_EQ(govern.places().recNo(), govern.places().recordCount());
}

TEST_F(ListWindowsTest, DynastiesAndCausesOpenTheirPersonLists)
{
    TFDinasty_P dynasties;
    show(dynasties);
    EXPECT_EQ(columnTexts(dynasties.grid(), 0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(dynasties.grid()->sortMark(0), DataGrid::SortMark::Ascending);
    EXPECT_EQ(dynasties.grid()->model()->headerData(1, Qt::Horizontal).toString(), u"Род /Династия /Дом"_s);
    QTest::mouseClick(dynasties.findChild<QPushButton *>(u"GoBtn"_s), Qt::LeftButton);
    clickTitle(dynasties.grid(), 0);
    EXPECT_EQ(columnTexts(dynasties.grid(), 0), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
    QTest::mouseDClick(dynasties.grid()->viewport(), Qt::LeftButton, {},
                       dynasties.grid()->visualRect(dynasties.grid()->model()->index(0, 1)).center());

    TFReason causes;
    show(causes);
    EXPECT_EQ(columnTexts(causes.grid(), 0), (QStringList{u"1"_s, u"2"_s, u"3"_s})) << "no cause 0 or below";
    causes.grid()->setCurrentRowIndex(1);
    QTest::mouseClick(causes.findChild<QPushButton *>(u"GoBtn"_s), Qt::LeftButton);
    EXPECT_EQ(m_main->kings, (QStringList{u"Рюриковичи |1|2"_s, u"Ольговичи|3|2"_s, u"Умер|2|3"_s}));

    const GridPrintOptions reason = causes.printOptions();
    EXPECT_EQ(reason.footerRight, u"Страница &[page] из &[Pages]"_s);
    EXPECT_TRUE(reason.fitToPageWidth && reason.colored && reason.stretchRows && reason.optimalColumnWidths);
    const GridPrintOptions dynasty = dynasties.printOptions();
    EXPECT_TRUE(dynasty.titleLines.isEmpty() && dynasty.footerRight.isEmpty() && !dynasty.fitToPageWidth
                && !dynasty.colored && !dynasty.stretchRows && !dynasty.optimalColumnWidths);

    // "Поиск": the grid's find dialog.
    QTest::mouseClick(causes.findChild<QPushButton *>(u"FindBtn"_s), Qt::LeftButton);
    QApplication::processEvents();
    GridFindDialog *find = causes.grid()->findDialog();
    ASSERT_TRUE(find->isVisible());
    find->patternBox()->setEditText(u"Утонул"_s);
    QTest::mouseClick(find->findChild<QPushButton *>(u"bFindNext"_s), Qt::LeftButton);
    EXPECT_EQ(causes.table().asInteger(u"ID"_s), 3);
    find->close();
}

// F1 is the main window's shortcut (the start page), as in every child window.
TEST_F(ListWindowsTest, F1IsLeftToTheMainWindow)
{
    TFGovern govern;
    TFKings kings(2, 1);
    TFDinasty_P dynasties;
    TFReason causes;
    const std::pair<QWidget *, QWidget *> targets[] = {
        {&govern, govern.findEdit()}, {&kings, kings.grid()}, {&dynasties, dynasties.grid()}, {&causes, causes.grid()}};
    for (const auto &[window, focus] : targets) {
        window->show();
        QTest::keyClick(focus, Qt::Key_F1);
    }
    EXPECT_TRUE(m_main->topics.isEmpty());
}

class EmptyListsTest : public FixtureDatabaseTest<EmptyListsTest>
{
public:
    static void build(LineoFileBuilder &file)
    {
        file.addRow(u"ClassDeath"_s, QVariantMap{{u"ID"_s, 0}, {u"Reason"_s, u"Нет"_s}});
    }
};

TEST_F(EmptyListsTest, GoDoubleClickAndTitleClickDoNothing)
{
    KingsMainOperations main(&m_db);
    TFDinasty_P dynasties;
    TFReason causes;
    TFGovern govern;
    for (ReferenceWindow *window : std::initializer_list<ReferenceWindow *>{&dynasties, &causes}) {
        show(*window);
        EXPECT_EQ(window->grid()->model()->rowCount(), 0);
        QTest::mouseClick(window->findChild<QPushButton *>(u"GoBtn"_s), Qt::LeftButton);
        QTest::mouseDClick(window->grid()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        clickTitle(window->grid(), 0);
        EXPECT_EQ(window->grid()->sortMark(0), DataGrid::SortMark::Ascending);
    }
    show(govern);
    QTest::keyClick(govern.findEdit(), Qt::Key_Return);
    govern.findEdit()->setText(u"А"_s);
    EXPECT_TRUE(main.kings.isEmpty());
}

} // namespace
