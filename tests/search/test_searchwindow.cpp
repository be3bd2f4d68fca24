// The search window driven as a reader drives it: typing criteria and pressing Enter, the
// question box without criteria, title clicks, the grid colours, the picture preview, the
// choose command in its three modes, the find command, the enabled commands and printing.
#include "search/ui/searchwindow.h"
#include "search/ui/searchcriteriapanel.h"

#include "shell/appstate.h"
#include "shell/datagrid.h"
#include "shell/gridfinddialog.h"
#include "shell/lcahandoff.h"
#include "shell/mainoperations.h"
#include "shell/windowcommands.h"
#include "db/picture/imgdb.h"
#include "db/test_statements_fixture.h"
#include "support/fixturedatabase.h"
#include "support/widgetapplication.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray imageFile(const QColor &color, const char *format, QSize size = {60, 40})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

// Types any text, letter by letter, as key events (QTest::keyClicks knows only ASCII).
void typeText(QWidget *target, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

const QColor Yellow(250, 220, 0), Red(220, 0, 0), Green(0, 180, 0), Blue(0, 0, 220);

// The main window as the search window sees it: the connection, the cards it was asked to
// open and the child windows it holds.
class FakeMain : public MainOperations
{
public:
    explicit FakeMain(LineoDatabase *db) : m_db(db) { setInstance(this); }
    ~FakeMain() override { setInstance(nullptr); }

    LineoDatabase *database() override { return m_db; }
    QWidget *CreateSearchForm(const QString &) override { return nullptr; }
    QWidget *CreateAnketa(const QString &caption, qint64 code) override
    {
        cards.append({caption, code});
        return nullptr;
    }
    bool hasPersonCard() const override { return personCard; }
    QWidget *CreateKings(const QString &, qint64, int) override { return nullptr; }
    QWidget *CreateTests(const QString &) override { return nullptr; }
    QWidget *CreateRospis(const QString &) override { return nullptr; }
    QList<QWidget *> childWindows() const override { return children; }
    QWidget *findChildWindow(const QString &caption) const override
    {
        for (QWidget *w : children)
            if (w->windowTitle() == caption)
                return w;
        return nullptr;
    }
    void showHelp(int) override {}

    QList<QPair<QString, qint64>> cards;
    QList<QWidget *> children;
    bool personCard = true;

private:
    LineoDatabase *m_db;
};

class LcaWindow : public QWidget, public LcaPersonReceiver
{
public:
    LcaWindow() { setWindowTitle(LcaWindowCaption); }
    void receiveLcaPerson(int which, const LcaPerson &person) override { received.append({which, person}); }
    QList<QPair<int, LcaPerson>> received;
};

// Answers the next message box with a button and notes its title and text.
struct BoxAnswer
{
    QString title, text;
    bool seen = false;
};
void answerNextBox(QMessageBox::StandardButton button, BoxAnswer *answer)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer->title = box->windowTitle();
        answer->text = box->text();
        answer->seen = true;
        box->button(button)->click();
        timer->deleteLater();
    });
    timer->start();
}

class SearchWindowTest : public FixtureDatabaseTest<SearchWindowTest>
{
public:
    // The family of the statement tests, with real pictures: Рюрик (1) has three, of
    // places 1, 5 and 3; Игорь (3) one.
    static void build(LineoFileBuilder &b)
    {
        for (const Person &p : familyPersons())
            b.addRow(u"Names01"_s, p.row());
        const QVariant n;
        b.addRow(u"Fotos"_s, {n, 1, 1, u"Первый"_s, imageFile(Red, "BMP")});
        b.addRow(u"Fotos"_s, {n, 1, 5, u"Пятый"_s, imageFile(Green, "JPG")});
        b.addRow(u"Fotos"_s, {n, 3, 2, u"Игорь"_s, imageFile(Blue, "BMP")});
        b.addRow(u"Fotos"_s, {n, 1, 3, u"Третий"_s, imageFile(Blue, "JPG")});
        b.addRow(u"Titles"_s, {1, 1, u"Новгородский"_s});
        b.addRow(u"Titles"_s, {3, 2, u"Киевский"_s});
        b.addRow(u"Classifiers"_s, {4, 0, u"Нет титула"_s, n});
        b.addRow(u"Classifiers"_s, {4, 1, u"Князь"_s, u"Князь"_s});
        b.addRow(u"Classifiers"_s, {4, 2, u"Великий князь"_s, u"Великий князь"_s});
        b.addRow(u"Dynasty"_s, {1, u"Рюриковичи"_s, u"Династия Рюриковичей"_s});
        b.addRow(u"Dynasty"_s, {0, n, n});
        b.addRow(u"Dynasty"_s, {2, u"Романовы"_s, u"Дом Романовых"_s});
    }

protected:
    void SetUp() override
    {
        FixtureDatabaseTest::SetUp();
        const QString placeholder = QDir(folder()).filePath(u"NoImage1.jpg"_s);
        if (!QFile::exists(placeholder)) {
            QFile f(placeholder);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(imageFile(Yellow, "JPG", {80, 80}));
        }
        AppState::instance() = AppState();
        m_main = std::make_unique<FakeMain>(&m_db);
    }
    void TearDown() override
    {
        m_window.reset();
        m_main.reset();
    }

    SearchWindow *open(const QString &caption = u"Поиск исторических персон"_s)
    {
        m_window = std::make_unique<SearchWindow>(caption);
        m_window->setPictureFolder(folder());
        m_window->show();
        // Active, so that where the search puts the focus is where the application has it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        return m_window.get();
    }
    template <class T> T *child(const char *name) const
    {
        T *w = m_window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Types a text into a field and presses Enter there, then waits for the search.
    void typeAndEnter(const char *field, const QString &text)
    {
        auto *edit = child<QLineEdit>(field);
        edit->setFocus();
        typeText(edit, text);
        QSignalSpy finished(m_window.get(), &SearchWindow::searchFinished);
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
    }
    void searchAll()
    {
        BoxAnswer answer;
        answerNextBox(QMessageBox::Yes, &answer);
        QSignalSpy finished(m_window.get(), &SearchWindow::searchFinished);
        QTest::mouseClick(child<QPushButton>("SearchBtn"), Qt::LeftButton);
        ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
        ASSERT_TRUE(answer.seen);
    }
    QList<qint64> codes() const
    {
        QList<qint64> out;
        DatasetModel *m = m_window->resultModel();
        for (int r = 0; r < m->rowCount(); ++r)
            out.append(m->index(r, 0).data(Qt::EditRole).toLongLong());
        return out;
    }
    void clickTitle(int column)
    {
        QHeaderView *h = m_window->grid()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() - 4));
    }
    static QColor centre(const QImage &image) { return image.pixelColor(image.width() / 2, image.height() / 2); }
    static bool near(const QColor &a, const QColor &b)
    {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
    }

    std::unique_ptr<FakeMain> m_main;
    std::unique_ptr<SearchWindow> m_window;
};

TEST_F(SearchWindowTest, CreatedWithListsLoadedCommandsOffAndFocusInSurname)
{
    open();
    EXPECT_EQ(m_window->objectName(), u"TfmMainSearch"_s);
    EXPECT_TRUE(child<QLabel>("QntyPanel")->text().isEmpty());
    auto *titles = child<QComboBox>("TitulComboBox");
    ASSERT_EQ(titles->count(), 3);
    EXPECT_EQ(titles->itemText(0), u"НЕ ОПРЕДЕЛЕН"_s);
    EXPECT_EQ(titles->itemText(2), u"Великий князь"_s);
    auto *dynasties = child<QComboBox>("DynastyComboBox");
    EXPECT_EQ(dynasties->count(), 3);
    EXPECT_EQ(dynasties->currentData().toInt(), 0);
    EXPECT_EQ(dynasties->maxVisibleItems(), 15);
    for (const char *name : {"tbHFind", "tbHGo", "PrintBtn"})
        EXPECT_FALSE(child<QToolButton>(name)->isEnabled()) << name;
    EXPECT_FALSE(child<QPushButton>("GoToPersonBtn")->isEnabled());
    EXPECT_EQ(child<QPushButton>("GoToPersonBtn")->text(), u"Перейти"_s);
    EXPECT_TRUE(child<QCheckBox>("SetkaChkBox")->isChecked());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>("edtSearchSurname"));
}

TEST_F(SearchWindowTest, SurnameAndEnterListsThePersonsWhoseSurnameBeginsWithIt)
{
    open();
    typeAndEnter("edtSearchSurname", u"рюр"_s);
    EXPECT_EQ(m_window->countText(), u"Найдено 4 персон"_s);
    EXPECT_EQ(codes(), (QList<qint64>{1, 3, 5, 9}));
    EXPECT_EQ(QApplication::focusWidget(), m_window->grid());
    // Enter in a year field: the next search; Рогволод's dynasty has no row, so only Ёлкин.
    child<QLineEdit>("edtSearchSurname")->clear();
    typeAndEnter("edtSearchStartYear", u"875"_s);
    EXPECT_EQ(codes(), QList<qint64>{10});
    EXPECT_EQ(m_window->countText(), u"Найдено 1 персон"_s);
}

// Enter in a year or date field starts the search whatever the field holds: empty, half
// typed, or a year beyond the field's range (which finds no one, as the button does).
TEST_F(SearchWindowTest, EnterInEveryYearAndDateFieldStartsTheSearch)
{
    struct Case
    {
        const char *field;
        QString typed;
        Qt::Key key;
        QString count;
    };
    const QList<Case> cases = {
        {"edtSearchStartYear", QString(), Qt::Key_Return, u"Найдено 4 персон"_s},
        {"edtSearchEndYear", QString(), Qt::Key_Enter, u"Найдено 4 персон"_s},
        {"edtSearchStartYear", u"3500"_s, Qt::Key_Return, u"Найдено 0 персон"_s},
        {"edtSearchEndYear", u"9999"_s, Qt::Key_Return, u"Найдено 0 персон"_s},
        {"edtSearchStartDate", QString(), Qt::Key_Return, u"Найдено 4 персон"_s},
        {"edtSearchStartDate", u"1203"_s, Qt::Key_Return, u"Найдено 4 персон"_s},
        {"edtSearchEndDate", u"3"_s, Qt::Key_Enter, u"Найдено 4 персон"_s},
        {"edtSearchPersonCode", QString(), Qt::Key_Return, u"Найдено 4 персон"_s},
        {"edtSearchTitul", QString(), Qt::Key_Return, u"Найдено 4 персон"_s},
    };
    open();
    child<QLineEdit>("edtSearchSurname")->setText(u"Рюрикович"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " «" + c.typed.toStdString() + "»");
        QPushButton *clear = child<QPushButton>("BitBtn1");
        child<QLineEdit>("edtSearchSurname")->setText(u"Рюрикович"_s);
        auto *edit = child<QLineEdit>(c.field);
        edit->clear();
        edit->setFocus();
        typeText(edit, c.typed);
        ASSERT_EQ(edit->text().remove(u'.'), c.typed);
        m_window->result().close();
        QSignalSpy finished(m_window.get(), &SearchWindow::searchFinished);
        QTest::keyClick(edit, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
        EXPECT_EQ(m_window->countText(), c.count);
        // The button gives the same.
        QSignalSpy again(m_window.get(), &SearchWindow::searchFinished);
        QTest::mouseClick(child<QPushButton>("SearchBtn"), Qt::LeftButton);
        ASSERT_TRUE(again.count() > 0 || again.wait(5000));
        EXPECT_EQ(m_window->countText(), c.count);
        QTest::mouseClick(clear, Qt::LeftButton);
    }
}

TEST_F(SearchWindowTest, NoCriteriaAsksAndYesListsAllWhileNoFindsNothing)
{
    open();
    BoxAnswer answer;
    answerNextBox(QMessageBox::No, &answer);
    QSignalSpy finished(m_window.get(), &SearchWindow::searchFinished);
    child<QCheckBox>("ExceptCheckBox")->setChecked(true);   // alone it is no criterion
    QTest::mouseClick(child<QPushButton>("SearchBtn"), Qt::LeftButton);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
    EXPECT_EQ(answer.title, u" Запрос на подтверждение ! "_s);
    EXPECT_EQ(answer.text, u"Вы не выбрали ни одного критерия поиска!\nЖелаете вывести все персоны ?"_s);
    EXPECT_EQ(m_window->countText(), u"Найдено 0 персон"_s);
    EXPECT_EQ(m_window->resultModel()->rowCount(), 0);
    EXPECT_FALSE(child<QToolButton>("tbHGo")->isEnabled());

    searchAll();
    EXPECT_EQ(m_window->countText(), u"Найдено 14 персон"_s);
    EXPECT_FALSE(codes().contains(15));
    EXPECT_TRUE(child<QToolButton>("tbHGo")->isEnabled());
}

TEST_F(SearchWindowTest, TitleClicksSortDescendingThenAscendingAndTheNextSearchKeepsTheSort)
{
    open();
    typeAndEnter("edtSearchSurname", u"Рюрикович"_s);
    DataGrid *grid = m_window->grid();
    EXPECT_EQ(grid->sortMark(0), DataGrid::SortMark::Ascending);
    clickTitle(7);   // "Год|Рождения"
    EXPECT_EQ(codes(), (QList<qint64>{9, 5, 3, 1}));
    EXPECT_EQ(grid->sortMark(7), DataGrid::SortMark::Descending);
    EXPECT_EQ(m_window->result().recNo(), 1);
    clickTitle(7);
    EXPECT_EQ(codes(), (QList<qint64>{1, 3, 5, 9}));
    EXPECT_EQ(grid->sortMark(7), DataGrid::SortMark::Ascending);
    EXPECT_EQ(grid->sortMark(0), DataGrid::SortMark::Ascending);   // other marks stay
    clickTitle(7);
    typeAndEnter("edtSearchSurname", QString());   // Enter again: the same criteria
    EXPECT_EQ(codes(), (QList<qint64>{9, 5, 3, 1}));
    // Columns without sorting ignore the click.
    clickTitle(11);
    EXPECT_EQ(grid->sortMark(11), DataGrid::SortMark::None);
    EXPECT_EQ(codes(), (QList<qint64>{9, 5, 3, 1}));
}

// The result arrives in slices: the first rows, the commands, the preview and the focus at
// once while the count text waits for the last row; a title click meanwhile reads the rest.
TEST_F(SearchWindowTest, FirstRowsShowAtOnceAndTheCountWhenTheLastHasArrived)
{
    open();
    m_window->result().setIncrementalFetch(3);
    for (const bool clickDuringFetch : {false, true}) {
        BoxAnswer answer;
        answerNextBox(QMessageBox::Yes, &answer);
        QSignalSpy finished(m_window.get(), &SearchWindow::searchFinished);
        bool sawFirstRows = false;
        // The question box runs its own loop; the first rows are looked at once it is answered.
        const auto look = QObject::connect(&m_window->result(), &Dataset::reset, m_window.get(), [&] {
            if (sawFirstRows || !m_window->result().isFetching())
                return;
            sawFirstRows = true;
            QTimer::singleShot(0, m_window.get(), [&] {
                EXPECT_TRUE(m_window->isSearching());
                EXPECT_EQ(m_window->countText(), u"Идет поиск..."_s);
                EXPECT_EQ(m_window->resultModel()->rowCount(), 3);
                EXPECT_TRUE(child<QToolButton>("tbHGo")->isEnabled());
                EXPECT_EQ(m_window->focusWidget(), m_window->grid());   // the box may still hold the activation
                EXPECT_TRUE(near(centre(m_window->previewPicture().image()), Green));
                if (clickDuringFetch)
                    clickTitle(0);   // Код: descending over the whole result
            });
        });
        QTest::mouseClick(child<QPushButton>("SearchBtn"), Qt::LeftButton);
        ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
        QObject::disconnect(look);
        EXPECT_TRUE(answer.seen);
        EXPECT_TRUE(sawFirstRows);
        EXPECT_FALSE(m_window->isSearching());
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(m_window->countText(), u"Найдено 14 персон"_s);
        const QList<qint64> all = codes();
        ASSERT_EQ(all.size(), 14);
        EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), clickDuringFetch ? [](qint64 a, qint64 b) { return a > b; }
                                                                             : [](qint64 a, qint64 b) { return a < b; }));
    }
}

TEST_F(SearchWindowTest, SetkaColoursOddRowsAndTogglingRepaints)
{
    open();
    searchAll();
    DataGrid *grid = m_window->grid();
    const QColor light = grid->palette().color(QPalette::Midlight);
    // Rows 3 and 4 (Игорь and Предслава, no note): an empty cell of the note column.
    const auto cell = [grid](int row) {
        const QRect r = grid->visualRect(grid->model()->index(row, 12));
        return grid->viewport()->grab().toImage().pixelColor(r.center()).rgb();
    };
    const auto same = [](QRgb a, QColor b) {
        return std::abs(qRed(a) - b.red()) <= 2 && std::abs(qGreen(a) - b.green()) <= 2 && std::abs(qBlue(a) - b.blue()) <= 2;
    };
    ASSERT_EQ(grid->model()->index(2, 12).data(Qt::EditRole).toInt(), 0);
    EXPECT_TRUE(same(cell(2), light));
    EXPECT_TRUE(same(cell(3), Qt::white));
    QTest::mouseClick(child<QCheckBox>("SetkaChkBox"), Qt::LeftButton);
    EXPECT_FALSE(grid->alternateRows());
    EXPECT_TRUE(same(cell(2), grid->palette().color(QPalette::Base)));
    EXPECT_FALSE(same(cell(2), light));
    QTest::mouseClick(child<QCheckBox>("SetkaChkBox"), Qt::LeftButton);
    EXPECT_TRUE(same(cell(2), light));
}

TEST_F(SearchWindowTest, PreviewShowsTheLargestPlacePictureOrThePlaceholder)
{
    open();
    searchAll();
    ASSERT_EQ(m_window->result().asInteger(u"Name_ID"_s), 1);
    EXPECT_TRUE(near(centre(m_window->previewPicture().image()), Green));
    const QLabel *preview = child<QLabel>("SmallImage");
    EXPECT_EQ(preview->size(), QSize(174, 173));
    EXPECT_TRUE(near(centre(preview->pixmap().toImage()), Green));
    // Down to Ефанда (2), who has no picture; then Игорь (3) with one.
    QTest::keyClick(m_window->grid(), Qt::Key_Down);
    EXPECT_EQ(m_window->result().asInteger(u"Name_ID"_s), 2);
    EXPECT_TRUE(near(centre(m_window->previewPicture().image()), Yellow));
    QTest::mouseClick(child<QToolButton>("tbHNext"), Qt::LeftButton);
    EXPECT_EQ(m_window->result().asInteger(u"Name_ID"_s), 3);
    EXPECT_TRUE(near(centre(m_window->previewPicture().image()), Blue));
}

TEST_F(SearchWindowTest, PlainChooseOpensTheCardWithThePersonCaption)
{
    open();
    typeAndEnter("edtSearchSurname", u"Рюрикович"_s);
    DataGrid *grid = m_window->grid();
    const QRect second = grid->visualRect(grid->model()->index(1, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(m_main->cards.size(), 1);
    EXPECT_EQ(m_main->cards[0].first, u"Игорь Рюрикович Рюрикович (Старый)"_s);
    EXPECT_EQ(m_main->cards[0].second, 3);
    EXPECT_EQ(AppState::instance().currentPersonCode, 3);
    // Enter in the grid and the button do the same; the window stays open.
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::mouseClick(child<QPushButton>("GoToPersonBtn"), Qt::LeftButton);
    EXPECT_EQ(m_main->cards.size(), 3);
    EXPECT_TRUE(m_window->isVisible());

    // With no rows the command does nothing.
    child<QLineEdit>("edtSearchSurname")->clear();
    typeAndEnter("edtSearchSurname", u"Никто"_s);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(m_main->cards.size(), 3);
}

// Until the program has the person card, plain search cannot open one: its choose commands
// are disabled with the hint of the main window's commands, and a double click or Enter in the
// grid shows that hint instead of doing nothing.
TEST_F(SearchWindowTest, PlainChooseWaitsForThePersonCard)
{
    m_main->personCard = false;
    open();
    typeAndEnter("edtSearchSurname", u"Рюрикович"_s);
    const QString hint = notInThisVersionHint(u"Анкета персоны"_s);
    EXPECT_EQ(hint, u"Окно «Анкета персоны» в этой версии программы ещё не доступно."_s);
    auto *go = child<QPushButton>("GoToPersonBtn");
    auto *tbHGo = child<QToolButton>("tbHGo");
    QAction *pmView = m_window->findChild<QAction *>(u"pmView"_s);
    ASSERT_NE(pmView, nullptr);
    EXPECT_FALSE(go->isEnabled());
    EXPECT_FALSE(tbHGo->isEnabled());
    EXPECT_FALSE(pmView->isEnabled());
    EXPECT_EQ(go->toolTip(), u"Перейти\n"_s + hint);
    EXPECT_EQ(tbHGo->toolTip(), u"Просмотр персоны\n"_s + hint);
    EXPECT_EQ(pmView->toolTip(), u"Просмотр выбранной  персоны\n"_s + hint);
    EXPECT_EQ(go->statusTip(), hint);
    // The other commands of a result with rows are there.
    EXPECT_TRUE(child<QToolButton>("tbHFind")->isEnabled());
    EXPECT_TRUE(child<QToolButton>("PrintBtn")->isEnabled());

    DataGrid *grid = m_window->grid();
    const QRect second = grid->visualRect(grid->model()->index(1, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(QToolTip::text(), hint);
    QToolTip::hideText();
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(QToolTip::text(), hint);
    m_window->ChoosePerson();
    EXPECT_TRUE(m_main->cards.isEmpty());
    EXPECT_EQ(AppState::instance().currentPersonCode, 0);
    EXPECT_TRUE(m_window->isVisible());
    // A new search keeps them disabled.
    typeAndEnter("edtSearchSurname", QString());
    EXPECT_FALSE(go->isEnabled());
    EXPECT_FALSE(tbHGo->isEnabled());
}

// The dynasty list drops down 15 rows, whatever the style's way of opening lists.
TEST_F(SearchWindowTest, DynastyListDropsDownFifteenRows)
{
    open();
    auto *dynasties = child<QComboBox>("DynastyComboBox");
    for (int i = 0; i < 60; ++i)
        dynasties->addItem(u"Дом %1"_s.arg(i), 100 + i);
    dynasties->showPopup();
    QAbstractItemView *list = dynasties->view();
    ASSERT_TRUE(list->isVisible());
    const int row = list->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    const int shown = list->viewport()->height() / row;
    EXPECT_EQ(shown, 15) << list->viewport()->height() << " / " << row;
    dynasties->hidePopup();
}

// At the window's first size every title of the grid is shown whole.
TEST_F(SearchWindowTest, TitlesAreWholeAtTheFirstSize)
{
    open();
    searchAll();
    const TwoLevelHeader *header = m_window->grid()->titleHeader();
    for (int c = 0; c < SearchWindow::gridColumns().size(); ++c) {
        const int x = header->sectionViewportPosition(c) + header->sectionSize(c) / 2;
        for (const int y : {2, header->height() - 3})
            EXPECT_TRUE(header->clippedTitleAt(QPoint(x, y)).isEmpty()) << header->clippedTitleAt(QPoint(x, y)).toStdString();
        EXPECT_GE(header->sectionSize(c), header->titleWidth(c)) << SearchWindow::gridColumns()[c].title.toStdString();
    }
}

class SearchWindowModeTest : public SearchWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(SearchWindowModeTest, ChoosingHandsThePersonToTheCommonAncestorSearchAndCloses)
{
    const int which = GetParam();
    LcaWindow lca;
    m_main->children = {&lca};
    m_main->personCard = false;   // the choice modes need no card
    open(which == 1 ? u"Выбор 1-й персоны для поиска общих предков"_s : u"Выбор 2-й персоны для поиска общих предков"_s);
    EXPECT_EQ(child<QPushButton>("GoToPersonBtn")->text(), u"Выбрать"_s);
    AppState::instance().hCal = 1;   // the hand-off still takes the Julian years
    typeAndEnter("edtSearchPersonCode", u"13"_s);
    QTest::mouseClick(child<QPushButton>("GoToPersonBtn"), Qt::LeftButton);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(which == 1 ? AppState::instance().lcaCode1 : AppState::instance().lcaCode2, 13);
    ASSERT_EQ(lca.received.size(), 1);
    EXPECT_EQ(lca.received[0].first, which);
    const LcaPerson &p = lca.received[0].second;
    EXPECT_EQ(p.surname, u"Романов"_s);
    EXPECT_EQ(p.name1, u"Пётр"_s);
    EXPECT_EQ(p.nickName, u"Великий"_s);
    EXPECT_EQ(p.birthYear.toInt(), 1672);
    EXPECT_EQ(p.deathYear.toInt(), 1725);
    EXPECT_TRUE(m_main->cards.isEmpty());

    // With an empty result the command closes the window and hands nothing over.
    open(which == 1 ? u"Выбор 1-й персоны для поиска общих предков"_s : u"Выбор 2-й персоны для поиска общих предков"_s);
    m_window->ChoosePerson();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(lca.received.size(), 1);
}
INSTANTIATE_TEST_SUITE_P(Modes, SearchWindowModeTest, ::testing::Values(1, 2));

TEST_F(SearchWindowTest, FindCommandOpensTheFindDialogWhichFindsTheNextMatch)
{
    open();
    searchAll();
    QTest::mouseClick(child<QToolButton>("tbHFind"), Qt::LeftButton);
    QApplication::processEvents();
    GridFindDialog *find = m_window->grid()->findDialog();
    ASSERT_TRUE(find->isVisible());
    EXPECT_EQ(find->windowTitle(), u"Поиск"_s);
    find->patternBox()->setEditText(u"ОЛЬГА"_s);
    QTest::mouseClick(find->findChild<QPushButton *>(u"bFindNext"_s), Qt::LeftButton);
    EXPECT_EQ(m_window->result().asText(u"Name1"_s), u"Ольга"_s);
}

TEST_F(SearchWindowTest, FounderAndSingleExcludeEachOther)
{
    open();
    auto *founder = child<QCheckBox>("FirstInFamilyCheckBox");
    auto *single = child<QCheckBox>("SingleCheckBox");
    QTest::mouseClick(founder, Qt::LeftButton);
    EXPECT_FALSE(single->isEnabled());
    QTest::mouseClick(founder, Qt::LeftButton);
    EXPECT_TRUE(single->isEnabled());
    QTest::mouseClick(single, Qt::LeftButton);
    EXPECT_FALSE(founder->isEnabled());
    QTest::mouseClick(child<QPushButton>("BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(single->isChecked());
    EXPECT_TRUE(founder->isEnabled());
}

// Е for ё through the window; the name-forms box, off at first, widens the given name to its
// other forms and is remembered in the reader's configuration folder, not cleared with the
// criteria.
TEST_F(SearchWindowTest, NameFormsBoxWidensTheNameAndIsRememberedBetweenRuns)
{
    QFile::remove(SearchCriteriaPanel::optionsFile());
    open();
    auto *forms = child<QCheckBox>("NameFormsCheckBox");
    EXPECT_EQ(forms->text(), u"Учитывать формы имени"_s);
    EXPECT_FALSE(forms->isChecked());
    typeAndEnter("edtSearchName1", u"Федор"_s);
    EXPECT_EQ(codes(), QList<qint64>{11});
    child<QLineEdit>("edtSearchName1")->clear();
    typeAndEnter("edtSearchName1", u"Феодор"_s);
    EXPECT_EQ(codes(), QList<qint64>{});

    QTest::mouseClick(forms, Qt::LeftButton);
    ASSERT_TRUE(forms->isChecked());
    EXPECT_TRUE(QSettings(SearchCriteriaPanel::optionsFile(), QSettings::IniFormat).value(u"Search/NameForms"_s).toBool());
    child<QLineEdit>("edtSearchName1")->clear();
    typeAndEnter("edtSearchName1", u"Феодор"_s);
    EXPECT_EQ(codes(), QList<qint64>{11});

    QTest::mouseClick(child<QPushButton>("BitBtn1"), Qt::LeftButton);
    EXPECT_TRUE(forms->isChecked());
    EXPECT_TRUE(SearchCriteriaPanel().findChild<QCheckBox *>(u"NameFormsCheckBox"_s)->isChecked()) << "the next run";
    QTest::mouseClick(forms, Qt::LeftButton);
    EXPECT_FALSE(SearchCriteriaPanel().findChild<QCheckBox *>(u"NameFormsCheckBox"_s)->isChecked());
    EXPECT_TRUE(SearchCriteriaPanel::optionsFile().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

TEST_F(SearchWindowTest, GregorianStyleBindsTheGregorianDateColumns)
{
    AppState::instance().hCal = 1;
    open();
    typeAndEnter("edtSearchPersonCode", u"14"_s);
    DatasetModel *m = m_window->resultModel();
    EXPECT_EQ(m->headerData(9, Qt::Horizontal, DatasetModel::FieldNameRole).toString().toLower(), u"gr_birth_date"_s);
    EXPECT_EQ(m->index(0, 9).data().toString(), u"18.05.1868"_s);
    EXPECT_EQ(m->headerData(9, Qt::Horizontal).toString(), u"Дата|Рождения"_s);
}

TEST_F(SearchWindowTest, EngineFailureShowsTheErrorAndKeepsTheCountText)
{
    open();
    m_db.close();
    BoxAnswer answer;
    answerNextBox(QMessageBox::Ok, &answer);
    typeAndEnter("edtSearchSurname", u"Р"_s);
    EXPECT_TRUE(answer.seen);
    EXPECT_FALSE(answer.text.isEmpty());
    EXPECT_EQ(m_window->countText(), u"Идет поиск..."_s);
    EXPECT_FALSE(m_window->result().isOpen());
    EXPECT_TRUE(m_window->isVisible());
}

TEST_F(SearchWindowTest, PrintHidesThePreviewWhileThePrintPreviewIsOpen)
{
    open();
    searchAll();
    QLabel *image = child<QLabel>("SmallImage");
    bool previewShown = false, imageHidden = false;
    QTimer::singleShot(200, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QPrintPreviewDialog *>(w); d && d->isVisible()) {
                previewShown = true;
                imageHidden = image->isHidden();
                d->reject();
            }
    });
    QTest::mouseClick(child<QToolButton>("PrintBtn"), Qt::LeftButton);
    EXPECT_TRUE(previewShown);
    EXPECT_TRUE(imageHidden);
    EXPECT_TRUE(image->isVisible());
    EXPECT_TRUE(near(centre(m_window->previewPicture().image()), Green));
}

} // namespace
