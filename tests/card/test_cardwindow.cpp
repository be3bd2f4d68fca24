// The person card as a reader drives it, offscreen: its pages, controls and captions, the
// bindings of each page, the calendar style at activation, the go-to commands, the children's
// colours, the key rule of the titles and events, pictures with the counter and the viewer,
// the notes icon, closing, and the walk through the main window from the search to cards by
// the caption rule, with two persons of one caption getting two cards.
#include "support/fakemainoperations.h"
#include "app/test_mainwindow_support.h"
#include "cardfixture.h"
#include "support/fixturedatabase.h"

#include "app/ui/mainwindow.h"
#include "app/ui/mdiworkspace.h"
#include "app/ui/taskbar.h"
#include "app/ui/windowregistry.h"
#include "card/ui/tfhanketa.h"
#include "card/ui/treemodel.h"
#include "card/ui/treepage.h"
#include "report/reportexport.h"
#include "report/ui/reportpreview.h"
#include "familylist/ui/tfdialsystrosp.h"
#include "familylist/ui/tfprogress.h"
#include "familylist/ui/tfrospis.h"
#include "search/ui/searchwindow.h"
#include "shell/appstate.h"
#include "shell/datagrid.h"
#include "shell/mainoperations.h"
#include "shell/photoviewerhost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

using FakeMain = FakeMainOperations;

template <class T> T *child(QWidget *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

QString text(QWidget *w, const QString &editName)
{
    auto *e = child<QLineEdit>(w, editName);
    return e ? e->text() : QString();
}

QRgb centreColour(const Picture &picture)
{
    const QImage image = picture.image();
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
}

class CardWindowTest : public FixtureDatabaseTest<CardWindowTest>
{
public:
    static void build(LineoFileBuilder &file) { writeCardFixture(file); }

protected:
    void SetUp() override
    {
        FixtureDatabaseTest::SetUp();
        m_main = std::make_unique<FakeMain>(&m_db);
        QFile placeholder(QDir(folder()).filePath(u"NoImage2.bmp"_s));
        if (!placeholder.exists() && placeholder.open(QIODevice::WriteOnly))
            placeholder.write(cardPicture(Qt::gray));
    }
    void TearDown() override
    {
        m_cards.clear();
        m_main.reset();
        AppState::instance().hCal = 0;
    }

    // A card shown on its own and activated, as the workspace activates it.
    TFHAnketa *card(qint64 code)
    {
        auto c = std::make_unique<TFHAnketa>(code);
        c->setPictureFolder(folder());
        c->show();
        c->FormActivate();
        m_cards.push_back(std::move(c));
        return m_cards.back().get();
    }
    static void select(TFHAnketa *c, int page) { c->pages()->setCurrentIndex(page); }

    std::unique_ptr<FakeMain> m_main;
    std::vector<std::unique_ptr<TFHAnketa>> m_cards;
};

TEST_F(CardWindowTest, EightPagesWithTheirCaptionsTopicsAndControls)
{
    TFHAnketa *c = card(3);
    ASSERT_EQ(c->pages()->count(), 8);
    const QStringList captions = {u"Персона"_s, u"Родители, дяди и тети"_s, u"Супруги и дети"_s, u"Братья и сестры"_s,
                                  u"События"_s, u"Дерево потомков"_s,      u"Дерево предков"_s,  u"Примечания"_s};
    const int topics[] = {7300, 7400, 7500, 7600, 7700, 7800, 7900, 7910};
    for (int page = 0; page < 8; ++page) {
        EXPECT_EQ(c->pages()->tabText(page), captions[page]);
        EXPECT_EQ(TFHAnketa::pageHelpTopic(page), topics[page]);
    }
    // The tree pages hold their trees, unbuilt until first selected.
    for (TreePage *tree : {c->descendantsPage(), c->ancestorsPage()}) {
        ASSERT_NE(tree, nullptr);
        EXPECT_FALSE(tree->isBuilt());
        EXPECT_EQ(tree->model()->rowCount(), 0);
    }
    EXPECT_EQ(c->pages()->currentIndex(), 0);
    select(c, TFHAnketa::SiblingsPage);
    child<QToolButton>(c, u"HelpBtn"_s)->click();
    EXPECT_EQ(m_main->topics, QList<int>{7600});

    // Every caption of the Part, blanks included.
    QStringList labels;
    for (const QLabel *l : c->findChildren<QLabel *>())
        labels << l->text();
    for (const QString &t :
         {u"Имя"_s, u"Отчество"_s, u"Фамилия"_s, u"Род - Династия -Дом:"_s, u"Пол"_s, u"Происхождение"_s, u"Прозвище"_s,
          u"Территория владения или проживания"_s, u"Звание (должность)"_s, u"Код персоны"_s, u"Год рождения"_s,
          u"Дата рождения"_s, u"Родился до (год)"_s, u"Родился до (дата)"_s, u"Год смерти"_s, u"Дата смерти"_s,
          u"Умер до (год)"_s, u"Умер до (дата)"_s, u"Год последнего упоминания"_s, u"Дата последнего упоминания"_s,
          u"Место рождения"_s, u"Примечание"_s, u"Причина смерти"_s, u"Дополнительная информация"_s,
          u"Имя по территории"_s, u" Супруги: "_s, u"Год события"_s, u"Год окончания"_s, u"Дата события"_s,
          u"Дата окончания"_s, u"Место события"_s, u"Доп. информация"_s, u"Дети:"_s, u"Родные братья и сестры:"_s,
          u"Двоюродные братья и сестры:"_s})
        EXPECT_TRUE(labels.contains(t)) << t.toStdString();
    QStringList groups;
    for (const QGroupBox *g : c->findChildren<QGroupBox *>())
        groups << g->title();
    for (const QString &t : {u" Титулы : "_s, u" Отец : "_s, u" Мать : "_s, u" Дяди и тети по отцовской линии: "_s,
                             u" Дяди и тети по материнской линии:  "_s, u" Информация о бракосочетании : "_s})
        EXPECT_TRUE(groups.contains(t)) << t.toStdString();
    const std::pair<const char16_t *, const char16_t *> buttons[] = {
        {u"ExitBtn", u"Выход"}, {u"PrintBtn", u"Печать"}, {u"RospisBtn", u"Роспись"},
        {u"GoToFatherButton", u"Перейти к отцу"}, {u"GoToMotherButton", u"Перейти к матери"},
        {u"GoToFUncleButton", u"Перейти к дяде (тете)"}, {u"GoToMUncleButton", u"Перейти к дяде (тете)"},
        {u"GoToSpouseButton", u"Перейти"}, {u"GoToChildButton", u"Перейти"},
        {u"GoToBrotherButton", u"Перейти к брату (сестре) "},
        {u"GoToCousinButton", u"Перейти к двоюродному брату (сестре) "}};
    for (const auto &[name, caption] : buttons)
        if (auto *b = child<QPushButton>(c, QString::fromUtf16(name))) {
            EXPECT_EQ(b->text(), QString::fromUtf16(caption));
        }
    for (const auto &[name, caption] : {std::pair{u"MarriageMorg"_s, u"Морганистический брак"_s},
                                        std::pair{u"FirstInFamilyBox"_s, u"Основатель династии"_s},
                                        std::pair{u"NoChildrenBox"_s, u"Бездетный(ая)"_s}})
        EXPECT_EQ(child<QCheckBox>(c, name)->text(), caption);

    // Grid titles, two-level where the Part has them.
    const auto titles = [&](const QString &grid) {
        QStringList out;
        QAbstractItemModel *m = child<DataGrid>(c, grid)->model();
        for (int k = 0; k < m->columnCount(); ++k)
            out << m->headerData(k, Qt::Horizontal).toString();
        return out;
    };
    EXPECT_EQ(titles(u"TitlesGrid"_s), (QStringList{u"Титул"_s, u"Дополнение к титулу"_s}));
    EXPECT_EQ(titles(u"FBrothersGrid"_s), (QStringList{u"Имя"_s, u"Прозвище"_s, u"Г о д|Рождения"_s, u"Г о д|Смерти"_s}));
    EXPECT_EQ(titles(u"MBrothersGrid"_s), (QStringList{u"Имя"_s, u"Прозвище"_s, u"Год|Рождения"_s, u"Год|Смерти"_s}));
    EXPECT_EQ(titles(u"SpouseGrid"_s),
              (QStringList{u"Имя"_s, u"Отчество"_s, u"Фамилия"_s, u"Год|Рождения"_s, u"Год|Смерти"_s}));
    EXPECT_EQ(titles(u"ChildrenGrid"_s),
              (QStringList{u"Имя"_s, u"Фамилия"_s, u"Прозвище"_s, u"Год|Рождения"_s, u"Год|Смерти"_s}));
    EXPECT_EQ(titles(u"RodnyeGrid"_s), (QStringList{u"Имя"_s, u"Отчество"_s, u"Фамилия"_s, u"Прозвище"_s,
                                                    u"Год|Рожения"_s, u"Год|Смерти"_s}));
    EXPECT_EQ(titles(u"DvourGrid"_s), (QStringList{u"Имя"_s, u"Отчество"_s, u"Фамилия"_s, u"Прозвище"_s,
                                                   u"Год|Рождения"_s, u"Год|Смерти"_s}));
    EXPECT_EQ(titles(u"EventsGrid"_s), (QStringList{u"Событие"_s, u"Место"_s, u"Год|Начала"_s, u"Год|Конца"_s,
                                                    u"Дата|Начала"_s, u"Дата|Конца"_s, u"Дополнительная  информация"_s}));
}

TEST_F(CardWindowTest, PersonPageShowsTheRowAndDatesFollowTheCalendarStyleAtActivation)
{
    TFHAnketa *c = card(3);
    const std::pair<const char16_t *, const char16_t *> values[] = {
        {u"Name1Edit", u"Борис"}, {u"Name2Edit", u"Андреевич"}, {u"SurnameEdit", u"Первый"},
        {u"GeoNameEdit", u"Берестье"}, {u"ZvanieEdit", u"Князь"}, {u"NameIdEdit", u"3"},
        {u"Birth_YearEdit", u"1125"}, {u"Birth_DateEdit", u"02.04.1125"}, {u"Death_YearEdit", u"1190"},
        {u"BirthPlaceEdit", u"Туров"}, {u"BirthPlaceNoteEdit", u"по летописи"},
        {u"DeathReasonEdit", u"В бою на Немиге"}};
    for (const auto &[edit, value] : values)
        EXPECT_EQ(text(c, QString::fromUtf16(edit)), QString::fromUtf16(value)) << QString::fromUtf16(edit).toStdString();
    EXPECT_EQ(child<QComboBox>(c, u"DinastyBox"_s)->currentText(), u"Первые"_s);
    EXPECT_EQ(child<QComboBox>(c, u"SexBox"_s)->currentText(), u"Мужской"_s);
    EXPECT_EQ(child<QComboBox>(c, u"DeathReasonBox"_s)->currentText(), u"Убит"_s);
    EXPECT_FALSE(child<QCheckBox>(c, u"FirstInFamilyBox"_s)->isChecked());
    EXPECT_TRUE(card(1)->findChild<QCheckBox *>(u"FirstInFamilyBox"_s)->isChecked());
    EXPECT_EQ(child<DataGrid>(c, u"TitlesGrid"_s)->model()->rowCount(), 2);

    // The sex box shows and keeps its value: no key or wheel chooses another.
    auto *sex = child<QComboBox>(c, u"SexBox"_s);
    sex->setFocus();
    QTest::keyClick(sex, Qt::Key_Down);
    EXPECT_EQ(sex->currentIndex(), 0);

    AppState::instance().hCal = 1;
    c->FormActivate();
    EXPECT_EQ(text(c, u"Birth_DateEdit"_s), u"09.04.1125"_s);
    AppState::instance().hCal = 0;
    c->FormActivate();
    EXPECT_EQ(text(c, u"Birth_DateEdit"_s), u"02.04.1125"_s);

    // A code no row holds, and a card whose database fails while it is created: empty fields.
    TFHAnketa *none = card(999);
    EXPECT_EQ(text(none, u"Name1Edit"_s), QString());
    EXPECT_EQ(text(none, u"NameIdEdit"_s), QString());
    EXPECT_EQ(child<QComboBox>(none, u"SexBox"_s)->currentIndex(), -1);
    EXPECT_EQ(child<QComboBox>(none, u"DinastyBox"_s)->currentIndex(), -1);
    LineoDatabase closed;
    TFHAnketa failed(3, nullptr, &closed);
    EXPECT_EQ(text(&failed, u"Name1Edit"_s), QString());
    EXPECT_EQ(failed.pages()->currentIndex(), 0);
}

TEST_F(CardWindowTest, ParentsPageWithItsCommandsAndTheCalendarStyleOfTheParentsYears)
{
    TFHAnketa *c = card(3);
    select(c, TFHAnketa::ParentsPage);
    EXPECT_EQ(text(c, u"FatherGroupName1"_s), u"Андрей"_s);
    EXPECT_EQ(text(c, u"FatherGroupBirthYear"_s), u"1100"_s);
    EXPECT_EQ(text(c, u"MotherGroupName1"_s), u"Анна"_s);
    EXPECT_EQ(child<QGroupBox>(c, u"MotherGroup"_s)->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    EXPECT_TRUE(child<QPushButton>(c, u"GoToFatherButton"_s)->isEnabled());
    EXPECT_TRUE(child<QPushButton>(c, u"GoToMotherButton"_s)->isEnabled());
    EXPECT_FALSE(child<QPushButton>(c, u"GoToFUncleButton"_s)->isEnabled());

    AppState::instance().hCal = 1;
    select(c, TFHAnketa::PersonPage);
    select(c, TFHAnketa::ParentsPage);
    EXPECT_EQ(text(c, u"FatherGroupBirthYear"_s), u"1101"_s);

    child<QPushButton>(c, u"GoToFatherButton"_s)->click();
    ASSERT_EQ(m_main->cards.size(), 1);
    EXPECT_EQ(m_main->cards[0], (QPair<QString, qint64>{u"Андрей  Первый (Старый)"_s, 1}));
    EXPECT_EQ(AppState::instance().currentPersonCode, 1);
    EXPECT_EQ(c->pages()->currentIndex(), 0);

    // No parents: every command of the page is off.
    TFHAnketa *orphan = card(1);
    select(orphan, TFHAnketa::ParentsPage);
    for (const QString &b : {u"GoToFatherButton"_s, u"GoToMotherButton"_s, u"GoToFUncleButton"_s, u"GoToMUncleButton"_s})
        EXPECT_FALSE(child<QPushButton>(orphan, b)->isEnabled()) << b.toStdString();
    EXPECT_EQ(text(orphan, u"FatherGroupName1"_s), QString());

    // The uncles through the grid: a double click opens the current row's card.
    TFHAnketa *kirill = card(11);
    select(kirill, TFHAnketa::ParentsPage);
    auto *uncles = child<DataGrid>(kirill, u"FBrothersGrid"_s);
    ASSERT_EQ(uncles->model()->rowCount(), 3);
    EXPECT_TRUE(child<QPushButton>(kirill, u"GoToFUncleButton"_s)->isEnabled());
    uncles->setCurrentRowIndex(2);
    const QRect cell = uncles->visualRect(uncles->model()->index(2, 0));
    QTest::mouseDClick(uncles->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(m_main->cards.size(), 2);
    EXPECT_EQ(m_main->cards[1].second, 7);
}

TEST_F(CardWindowTest, SpousesAndChildrenWithTheirColours)
{
    TFHAnketa *c = card(3);
    select(c, TFHAnketa::SpousesPage);
    auto *spouses = child<DataGrid>(c, u"SpouseGrid"_s);
    auto *children = child<DataGrid>(c, u"ChildrenGrid"_s);
    ASSERT_EQ(spouses->model()->rowCount(), 2);
    ASSERT_EQ(children->model()->rowCount(), 5);
    EXPECT_TRUE(child<QPushButton>(c, u"GoToSpouseButton"_s)->isEnabled());
    EXPECT_TRUE(child<QPushButton>(c, u"GoToChildButton"_s)->isEnabled());
    EXPECT_EQ(text(c, u"MarriagePlace"_s), u"Туров"_s);
    EXPECT_EQ(text(c, u"MarriageStart_Year"_s), u"1149"_s);
    EXPECT_EQ(child<QLineEdit>(c, u"MarriageStart_Year"_s)->maxLength(), 4);

    const QColor red(255, 204, 204), blue(204, 204, 255);
    const auto background = [&](int row) { return children->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>(); };
    // Rows: 9 Зоя (of Ирина), 11, 12, 13 (mother codes 0, -1, 1000001), 23 Юрий (of Яна).
    const auto colours = [&] {
        std::vector<QColor> out;
        for (int r = 0; r < 5; ++r)
            out.push_back(background(r));
        return out;
    };
    QSignalSpy repaint(children->model(), &QAbstractItemModel::dataChanged);
    EXPECT_EQ(colours(), (std::vector<QColor>{blue, red, red, red, QColor()}));
    EXPECT_EQ(children->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    spouses->setCurrentRowIndex(1);
    EXPECT_GE(repaint.count(), 1);
    EXPECT_EQ(colours(), (std::vector<QColor>{QColor(), red, red, red, blue}));
    EXPECT_EQ(text(c, u"MarriagePlace"_s), QString());

    children->setCurrentRowIndex(4);
    child<QPushButton>(c, u"GoToChildButton"_s)->click();
    ASSERT_EQ(m_main->cards.size(), 1);
    EXPECT_EQ(m_main->cards[0], (QPair<QString, qint64>{u"Юрий Борисович Первый"_s, 23}));

    // A couple recorded twice is listed twice; a woman's children come by Mother_ID.
    TFHAnketa *vera = card(4);
    select(vera, TFHAnketa::SpousesPage);
    EXPECT_EQ(child<DataGrid>(vera, u"SpouseGrid"_s)->model()->rowCount(), 2);
    EXPECT_EQ(child<DataGrid>(vera, u"ChildrenGrid"_s)->model()->index(0, 0).data().toString(), u"Нина"_s);
    TFHAnketa *pavel = card(16);
    select(pavel, TFHAnketa::SpousesPage);
    EXPECT_EQ(child<DataGrid>(pavel, u"ChildrenGrid"_s)->model()->index(0, 0).data().toString(), u"Роман"_s);
    EXPECT_FALSE(child<QPushButton>(pavel, u"GoToSpouseButton"_s)->isEnabled());
}

TEST_F(CardWindowTest, SiblingsCousinsAndEvents)
{
    TFHAnketa *c = card(11);
    select(c, TFHAnketa::SiblingsPage);
    auto *siblings = child<DataGrid>(c, u"RodnyeGrid"_s);
    EXPECT_EQ(siblings->model()->rowCount(), 4);
    EXPECT_EQ(child<DataGrid>(c, u"DvourGrid"_s)->model()->rowCount(), 1);
    EXPECT_TRUE(child<QPushButton>(c, u"GoToBrotherButton"_s)->isEnabled());
    child<QPushButton>(c, u"GoToCousinButton"_s)->click();
    ASSERT_EQ(m_main->cards.size(), 1);
    EXPECT_EQ(m_main->cards[0], (QPair<QString, qint64>{u"Нина Олеговна "_s, 14}));
    TFHAnketa *orphan = card(1);
    select(orphan, TFHAnketa::SiblingsPage);
    EXPECT_FALSE(child<QPushButton>(orphan, u"GoToBrotherButton"_s)->isEnabled());
    EXPECT_FALSE(child<QPushButton>(orphan, u"GoToCousinButton"_s)->isEnabled());

    TFHAnketa *boris = card(3);
    select(boris, TFHAnketa::EventsPage);
    QAbstractItemModel *events = child<DataGrid>(boris, u"EventsGrid"_s)->model();
    ASSERT_EQ(events->rowCount(), 3);
    const auto cell = [&](int r, int c) { return events->index(r, c).data().toString(); };
    EXPECT_EQ((QStringList{cell(1, 0), cell(1, 1), cell(1, 2), cell(1, 3), cell(1, 4), cell(1, 5), cell(1, 6)}),
              (QStringList{u"Правление"_s, u"Пинск"_s, u"1150"_s, u"1190"_s, u"01.05.1150"_s, u"02.06.1190"_s,
                           u"Правление"_s}));
    EXPECT_EQ(cell(0, 1), u"Туров"_s);
    EXPECT_EQ(cell(2, 1), QString());
    EXPECT_EQ(child<DataGrid>(card(1), u"EventsGrid"_s)->model()->rowCount(), 0);
}

TEST_F(CardWindowTest, DownArrowOnTheLastTitleOrEventIsDropped)
{
    TFHAnketa *c = card(3);
    select(c, TFHAnketa::EventsPage);
    for (const QString &name : {u"TitlesGrid"_s, u"EventsGrid"_s}) {
        auto *g = child<DataGrid>(c, name);
        const int rows = g->model()->rowCount();
        g->setCurrentRowIndex(0);
        QTest::keyClick(g, Qt::Key_Down);
        EXPECT_EQ(g->currentRowIndex(), 1) << name.toStdString();
        g->setCurrentRowIndex(rows - 1);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(g, &down);
        EXPECT_TRUE(down.isAccepted());
        EXPECT_EQ(g->currentRowIndex(), rows - 1) << name.toStdString();
        EXPECT_EQ(g->model()->rowCount(), rows);
    }
}

TEST_F(CardWindowTest, PicturesLargestPlaceFirstWithTheCounterAndHint)
{
    TFHAnketa *c = card(3);
    EXPECT_EQ(c->pictureCounterText(), u"  № 1 / 3"_s);
    EXPECT_EQ(centreColour(c->previewPicture()), cardPictureColor(5).rgb() & 0xFFFFFF);
    EXPECT_EQ(child<QWidget>(c, u"FotoImage"_s)->toolTip(), u"Борис, картинка 5"_s);
    EXPECT_FALSE(child<QToolButton>(c, u"FotoNavigator0"_s)->isEnabled());
    child<QToolButton>(c, u"FotoNavigator2"_s)->click();
    EXPECT_EQ(c->pictureCounterText(), u" № 2 / 3"_s);
    EXPECT_EQ(centreColour(c->previewPicture()), cardPictureColor(3).rgb() & 0xFFFFFF);
    EXPECT_EQ(child<QWidget>(c, u"FotoImage"_s)->toolTip(), u"Борис, картинка 3"_s);
    child<QToolButton>(c, u"FotoNavigator3"_s)->click();
    EXPECT_EQ(c->pictureCounterText(), u" № 3 / 3"_s);
    EXPECT_FALSE(child<QToolButton>(c, u"FotoNavigator2"_s)->isEnabled());
    c->FormActivate();
    EXPECT_EQ(c->pictureCounterText(), u"  № 3 / 3"_s);

    // Without pictures: the placeholder and no counter.
    TFHAnketa *none = card(1);
    EXPECT_EQ(none->pictureCounterText(), QString());
    EXPECT_EQ(centreColour(none->previewPicture()), QColor(Qt::gray).rgb() & 0xFFFFFF);
    EXPECT_EQ(none->count(), 0);
    EXPECT_EQ(none->position(), 0);
}

TEST_F(CardWindowTest, TheViewerLeavesTheCardOnThePictureItShowedLast)
{
    // Without a viewer the enlarge command says it is not there.
    TFHAnketa *plain = card(24);
    auto *enlarge = child<QToolButton>(plain, u"EnlargeBtn"_s);
    EXPECT_FALSE(enlarge->isEnabled());
    EXPECT_TRUE(enlarge->toolTip().contains(u"ещё не доступно"_s));

    // The viewer as the card sees it: it moves to the third picture, and on closing asks the
    // card to refresh its preview.
    struct Viewer : PhotoViewerHost
    {
        void showPictures(PictureBrowser *pictures) override
        {
            caption = pictures->caption();
            count = pictures->count();
            pictures->setPosition(3);
            memos = pictures->memos();
            pictures->PrevImgFromBase();
        }
        QString caption, memos;
        int count = 0;
    } viewer;
    PhotoViewerHost::setInstance(&viewer);
    TFHAnketa *c = card(24);
    c->setWindowTitle(u"Фаина  "_s);
    EXPECT_EQ(c->pictureCounterText(), u"  № 1 / 5"_s);
    child<QToolButton>(c, u"EnlargeBtn"_s)->click();
    PhotoViewerHost::setInstance(nullptr);
    EXPECT_EQ(viewer.caption, u"Фаина  "_s);
    EXPECT_EQ(viewer.count, 5);
    EXPECT_EQ(viewer.memos, u"Фаина 3"_s);
    EXPECT_EQ(c->position(), 3);
    EXPECT_EQ(centreColour(c->previewPicture()), cardPictureColor(3).rgb() & 0xFFFFFF);
    EXPECT_EQ(c->pictureCounterText(), u" № 3 / 5"_s);
    EXPECT_EQ(child<QWidget>(c, u"FotoImage"_s)->toolTip(), u"Фаина 3"_s);
}

TEST_F(CardWindowTest, NotesIconWantsMoreThanFourCharacters)
{
    const struct
    {
        qint64 code;
        bool present;
        const char16_t *text;
    } cases[] = {{25, true, u"Hello"}, {26, false, u"Four"}, {24, false, u""}, {3, true, u"Boris ruled in Turov."}};
    for (const auto &c : cases) {
        TFHAnketa *w = card(c.code);
        EXPECT_EQ(w->notesIconShowsNotes(), c.present) << c.code;
        EXPECT_FALSE(w->pages()->tabIcon(TFHAnketa::NotesPage).isNull());
        auto *notes = child<QTextEdit>(w, u"NotesEditor"_s);
        EXPECT_EQ(notes->toPlainText(), QString::fromUtf16(c.text));
        EXPECT_TRUE(notes->isReadOnly());
        // The text is left selected.
        EXPECT_EQ(notes->textCursor().selectedText(), QString::fromUtf16(c.text));
    }
}

TEST_F(CardWindowTest, PrintOnThePersonPageOnlyAndTheFamilyListIsOffered)
{
    TFHAnketa *c = card(3);
    EXPECT_TRUE(child<QPushButton>(c, u"RospisBtn"_s)->isEnabled());
    auto *print = child<QPushButton>(c, u"PrintBtn"_s);
    for (int page = 0; page < c->pages()->count(); ++page) {
        c->pages()->setCurrentIndex(page);
        EXPECT_EQ(print->isEnabled(), page == TFHAnketa::PersonPage) << page;
    }
    c->pages()->setCurrentIndex(TFHAnketa::PersonPage);
    print->click();
    auto *preview = qobject_cast<report::ReportPreview *>(c->cardReportPreview());
    ASSERT_TRUE(preview);
    const QString text = report::toText(preview->report());
    EXPECT_TRUE(text.startsWith(u"Имя :\tБорис\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Зоя  Борисовна Первая"_s));
    // The report shows the card's picture; the relatives' datasets are closed until their pages show.
    const auto &objects = preview->report().pages.front().objects;
    const auto picture = std::find_if(objects.begin(), objects.end(),
                                      [](const report::PreparedObject &o) { return o.kind == report::ObjectKind::Picture; });
    ASSERT_NE(picture, objects.end());
    EXPECT_EQ(picture->picture.image().pixel(2, 2), c->previewPicture().image().pixel(2, 2));
    EXPECT_FALSE(c->card().SpouseQuery().isOpen());
    c->pages()->setCurrentIndex(TFHAnketa::SpousesPage);
    EXPECT_TRUE(c->card().SpouseQuery().isOpen());
    preview->close();

    c->pages()->setCurrentIndex(TFHAnketa::NotesPage);
    auto *notes = child<QToolButton>(c, u"PrintDopBtn"_s);
    EXPECT_TRUE(notes->isEnabled());
    notes->click();
    auto *notesPreview = qobject_cast<report::ReportPreview *>(c->notesReportPreview());
    ASSERT_TRUE(notesPreview);
    EXPECT_EQ(report::toText(notesPreview->report()), u"Boris ruled in Turov.\n\nСтраница 1 из 1\n"_s);
    notesPreview->close();

    c->setWindowTitle(u"Борис Андреевич Первый"_s);
    const TFHAnketa::RospisRequest r = c->rospisRequest();
    EXPECT_EQ(r.personCode, 3);
    EXPECT_EQ(r.caption, u"Борис Андреевич Первый"_s);
    EXPECT_EQ(r.dynasty, u"Первые"_s);
    EXPECT_EQ(r.windowCaption, u"Родовая роспись: Борис Андреевич Первый"_s);
}

// Closing the card of a person of unset sex warns, and the card closes all the same: nothing
// on a read-only card could set the sex.
TEST_F(CardWindowTest, ACardOfUnsetSexWarnsAndCloses)
{
    for (const qint64 code : {16LL, 999LL, 3LL}) {
        auto *c = new TFHAnketa(code);
        c->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TFHAnketa> alive(c);
        c->show();
        ModalCloser closer;
        EXPECT_TRUE(c->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull()) << code;
        if (code == 3) {
            EXPECT_TRUE(closer.texts().isEmpty());
        } else {
            ASSERT_EQ(closer.texts().size(), 1) << code;
            EXPECT_EQ(closer.texts()[0], u" Не задан пол для этой персоны !\nДля продолжения  - задайте пол персоны. "_s);
        }
    }
    EXPECT_EQ(TFHAnketa::sexWarningTitle(), u" Предупреждение программы ! "_s);
}

// --- Through the main window ----------------------------------------------------------------

class CardWalkTest : public FixtureDatabaseTest<CardWalkTest>
{
public:
    static void build(LineoFileBuilder &file) { writeCardFixture(file); }

protected:
    void SetUp() override
    {
        FixtureDatabaseTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        m_savedDir = QDir::currentPath();
        QFile::copy(path(), QDir(m_folder.path()).filePath(u"Lineo.mdb"_s));
        // The search's placeholder (decoded by its contents, whatever its name says).
        QFile placeholder(QDir(m_folder.path()).filePath(u"NoImage1.jpg"_s));
        ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
        placeholder.write(cardPicture(Qt::gray));
        placeholder.close();
        QDir::setCurrent(m_folder.path());
        m_window = std::make_unique<MainWindow>(m_folder.path() + u'/');
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        QTest::qWait(30);
        ASSERT_TRUE(m_window->database()->isOpen());
    }
    void TearDown() override
    {
        m_window.reset();
        QDir::setCurrent(m_savedDir);
    }

    TFHAnketa *activeCard() const
    {
        QMdiSubWindow *frame = m_window->workspace()->activeSubWindow();
        return frame ? qobject_cast<TFHAnketa *>(frame->widget()) : nullptr;
    }
    QList<TFHAnketa *> cards() const
    {
        QList<TFHAnketa *> out;
        for (QWidget *w : m_window->childWindows())
            if (auto *c = qobject_cast<TFHAnketa *>(w))
                out.append(c);
        return out;
    }

    QTemporaryDir m_folder;
    QString m_savedDir;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(CardWalkTest, FromTheSearchToCardsAndBackByTheCaptionRule)
{
    auto *search = qobject_cast<SearchWindow *>(m_window->CreateSearchForm(u"Поиск исторических персон"_s));
    ASSERT_NE(search, nullptr);
    search->setPictureFolder(m_folder.path());
    child<QLineEdit>(search, u"edtSearchPersonCode"_s)->setText(u"11"_s);
    QSignalSpy finished(search, &SearchWindow::searchFinished);
    search->StartSearch();
    if (finished.isEmpty()) {
        ASSERT_TRUE(finished.wait(5000));
    }
    search->ChoosePerson();
    TFHAnketa *kirill = activeCard();
    ASSERT_NE(kirill, nullptr);
    EXPECT_EQ(kirill->personCode(), 11);
    EXPECT_EQ(kirill->windowTitle(), u"Кирилл Борисович Первый"_s);
    EXPECT_EQ(text(kirill, u"Name1Edit"_s), u"Кирилл"_s);
    // The workspace activated it: the counter and the notes icon are set.
    EXPECT_FALSE(kirill->pages()->tabIcon(TFHAnketa::NotesPage).isNull());

    kirill->pages()->setCurrentIndex(TFHAnketa::ParentsPage);
    child<QPushButton>(kirill, u"GoToFatherButton"_s)->click();
    TFHAnketa *boris = activeCard();
    ASSERT_NE(boris, nullptr);
    EXPECT_EQ(boris->personCode(), 3);
    EXPECT_EQ(boris->windowTitle(), u"Борис Андреевич Первый"_s);
    EXPECT_EQ(kirill->pages()->currentIndex(), 0);

    boris->pages()->setCurrentIndex(TFHAnketa::SpousesPage);
    auto *children = child<DataGrid>(boris, u"ChildrenGrid"_s);
    children->setCurrentRowIndex(0);
    QTest::mouseDClick(children->viewport(), Qt::LeftButton, {}, children->visualRect(children->model()->index(0, 0)).center());
    TFHAnketa *zoya = activeCard();
    ASSERT_NE(zoya, nullptr);
    EXPECT_EQ(zoya->personCode(), 9);
    ASSERT_EQ(cards().size(), 3);

    // Back to the father: the open card comes forward, nothing new is made.
    zoya->pages()->setCurrentIndex(TFHAnketa::ParentsPage);
    child<QPushButton>(zoya, u"GoToFatherButton"_s)->click();
    EXPECT_EQ(activeCard(), boris);
    EXPECT_EQ(cards().size(), 3);
    m_window->registry()->findSubWindow(u"Кирилл Борисович Первый"_s)->showMinimized();
    EXPECT_EQ(m_window->CreateAnketa(u"Кирилл Борисович Первый"_s, 11), kirill);
    EXPECT_FALSE(m_window->registry()->findSubWindow(u"Кирилл Борисович Первый"_s)->isMinimized());
    EXPECT_EQ(cards().size(), 3);

    // Closing a card lets the main window forget it: the next request makes a new one.
    QPointer<TFHAnketa> closed(zoya);
    QPointer<QMdiSubWindow> frame(m_window->registry()->findSubWindow(zoya->windowTitle()));
    child<QPushButton>(zoya, u"ExitBtn"_s)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(cards().size(), 2);
    m_window->registry()->findSubWindow(kirill->windowTitle())->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cards().size(), 1);
}

// Two persons of one caption: each has a card of its own, told apart by its caption, and a
// second request for either brings forward the right one.
TEST_F(CardWalkTest, TwoPersonsOfOneCaptionGetTwoCards)
{
    const QString mary = u"Мария  "_s;
    QWidget *first = m_window->CreateAnketa(mary, 27);
    QWidget *second = m_window->CreateAnketa(mary, 28);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->windowTitle(), mary);
    EXPECT_EQ(second->windowTitle(), mary + u" (1300 - ?)"_s);
    EXPECT_EQ(qobject_cast<TFHAnketa *>(second)->caption(), mary + u" (1300 - ?)"_s);
    EXPECT_EQ(m_window->CreateAnketa(mary, 28), second);
    EXPECT_EQ(m_window->workspace()->activeSubWindow()->widget(), second);
    EXPECT_EQ(m_window->CreateAnketa(mary, 27), first);
    EXPECT_EQ(m_window->childWindows().size(), 2);

    // When the caption with the life years is taken too, the code tells the card apart.
    QPointer<QWidget> firstAlive(first);
    m_window->registry()->findSubWindow(mary)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(firstAlive.isNull());
    m_window->registry()->add(mary, new QWidget);
    m_window->registry()->add(mary + u" (1200 - 1250)"_s, new QWidget);
    QWidget *third = m_window->CreateAnketa(mary, 27);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->windowTitle(), mary + u" (1200 - 1250) [код 27]"_s);
    EXPECT_EQ(m_window->CreateAnketa(mary, 27), third);

    // The task bar shows the captions that tell the cards apart.
    QStringList buttons;
    for (const QToolButton *b : m_window->taskBar()->buttons())
        buttons << TaskBar::buttonCaption(b);
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{mary, mary + u" (1200 - 1250)"_s, mary + u" (1200 - 1250) [код 27]"_s,
                                    mary + u" (1300 - ?)"_s}));
}

// The card's "Роспись": the dialog, then the list window; the chosen person's own link brings
// his open card forward instead of opening a second one.
TEST_F(CardWalkTest, FamilyListFromTheCardAndBackToTheCard)
{
    AppState::instance().currentPersonCode = 3;
    auto *boris = qobject_cast<TFHAnketa *>(m_window->CreateAnketa(u"Борис Андреевич Первый"_s, 3));
    ASSERT_NE(boris, nullptr);
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TFDialSystRosp *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->KolenEdit->setText(u"2"_s);
        dialog->OkBtn->click();
    });
    child<QPushButton>(boris, u"RospisBtn"_s)->click();
    EXPECT_EQ(TFProgress::current(), nullptr);
    ASSERT_EQ(m_window->childWindows().size(), 2);
    auto *list = qobject_cast<TFRospis *>(m_window->childWindows().last());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), u"Родовая роспись: Борис Андреевич Первый"_s);
    EXPECT_TRUE(list->document().contains(u"Поколение II"_s));
    EXPECT_FALSE(list->document().contains(u"Поколение III"_s));
    EXPECT_EQ(AppState::instance().rospisGenerations, 2);

    emit list->WebBrowser1->anchorClicked(QUrl(u"3"_s));
    EXPECT_EQ(cards().size(), 1);
    EXPECT_EQ(activeCard(), boris);
    // A son's link opens his card; the list stays open and unchanged.
    emit list->WebBrowser1->anchorClicked(QUrl(u"11"_s));
    ASSERT_EQ(cards().size(), 2);
    EXPECT_EQ(activeCard()->personCode(), 11);
    EXPECT_EQ(m_window->childWindows().size(), 3);
}

} // namespace
