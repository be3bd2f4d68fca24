// The card's two tree pages as a reader drives them, offscreen: controls and captions, the
// first-selection build, the depth edit's rule, colours, icons and columns, the spouses
// column, the go-to commands, the context menu, the stop during a long build and the stop
// pressed while nothing is built, builds running beside other work of the window (the other
// tree, a relatives page, a second "Построить", closing the card), and printing.
#include "support/fakemainoperations.h"
#include "support/fixturedatabase.h"
#include "support/widgetapplication.h"
#include "treefixture.h"

#include "card/ui/tfhanketa.h"
#include "card/ui/treemodel.h"
#include "card/ui/treepage.h"
#include "card/ui/treeprinter.h"
#include "shell/appstate.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

class TreePageTest : public FixtureDatabaseTest<TreePageTest>
{
public:
    static void build(LineoFileBuilder &file)
    {
        writeTreeHouse(file);
        writeLongHouse(file);
    }

protected:
    void SetUp() override
    {
        FixtureDatabaseTest::SetUp();
        TreeStop::clear(TreeKind::Descendants);
        TreeStop::clear(TreeKind::Ancestors);
        m_main = std::make_unique<FakeMainOperations>(&m_db);
    }
    void TearDown() override
    {
        m_cards.clear();
        m_main.reset();
    }

    TFHAnketa *card(qint64 code)
    {
        m_cards.push_back(std::make_unique<TFHAnketa>(code, nullptr, &m_db));
        m_cards.back()->show();
        return m_cards.back().get();
    }
    static TreePage *page(TFHAnketa *c, TreeKind kind)
    {
        return kind == TreeKind::Descendants ? c->descendantsPage() : c->ancestorsPage();
    }
    static TreePage *select(TFHAnketa *c, TreeKind kind)
    {
        c->pages()->setCurrentIndex(kind == TreeKind::Descendants ? TFHAnketa::DescendantsPage : TFHAnketa::AncestorsPage);
        return page(c, kind);
    }
    static bool waitBuilt(TreePage *p)
    {
        return !p->isBuilding() || QTest::qWaitFor([p] { return !p->isBuilding(); }, 20000);
    }
    // Waits until a build has run for a few slices.
    static bool waitSlices(TreePage *p, int slices)
    {
        QSignalSpy progress(p, &TreePage::buildProgress);
        return QTest::qWaitFor([&] { return progress.count() >= slices; }, 20000);
    }
    // "level text" of the rows the view shows.
    static QStringList shown(TreePage *p)
    {
        QStringList out;
        for (const TreePrinter::Row &r : TreePrinter::visibleRows(p->tree()))
            out << QString::number(r.depth) + u' ' + r.index.data().toString();
        return out;
    }
    static bool allExpanded(TreePage *p)
    {
        const TreeModel *m = p->model();
        for (int node = 0; node < m->store().size(); ++node)
            if (m->store().childCount(node) > 0 && !p->tree()->isExpanded(m->indexOf(node)))
                return false;
        return true;
    }
    static void setDepth(TreePage *p, const QString &depth) { p->depthEdit()->setText(depth); }

    std::unique_ptr<FakeMainOperations> m_main;
    std::vector<std::unique_ptr<TFHAnketa>> m_cards;
};

TEST_F(TreePageTest, ControlsCaptionsAndInitialStates)
{
    TFHAnketa *c = card(1);
    struct Case
    {
        TreeKind kind;
        QString prefix, depth, printName;
        QStringList columns;
    };
    const Case cases[] = {
        {TreeKind::Descendants, u"Chld"_s, u"1"_s, u"PrintChldBtn"_s, {u"Персона"_s, u"Супруги"_s, u"Колено"_s}},
        {TreeKind::Ancestors, u"P"_s, u"3"_s, u"PrintPBtn"_s, {u"Персона"_s, u"Колено"_s}},
    };
    for (const Case &k : cases) {
        TreePage *p = page(c, k.kind);
        SCOPED_TRACE(k.prefix.toStdString());
        EXPECT_EQ(p->depthEdit()->text(), k.depth);
        QStringList labels;
        for (const QLabel *l : p->findChildren<QLabel *>())
            labels << l->text();
        EXPECT_TRUE(labels.contains(u"Колен"_s));
        const std::pair<QString, std::pair<bool, bool>> boxes[] = {
            {u"Код"_s, {false, true}},   {u"ФИО(П)"_s, {true, false}},     {u"Даты"_s, {true, true}},
            {u"Статьи"_s, {true, true}}, {u"Бездетность"_s, {true, true}}, {u"Фото"_s, {true, true}},
        };
        auto *shownGroup = p->findChild<QGroupBox *>(k.prefix + u"ShowGroup"_s);
        ASSERT_NE(shownGroup, nullptr);
        EXPECT_EQ(shownGroup->title(), u" Отображать : "_s);
        for (const auto &[text, state] : boxes) {
            QCheckBox *box = nullptr;
            for (QCheckBox *b : shownGroup->findChildren<QCheckBox *>())
                if (b->text() == text)
                    box = b;
            ASSERT_NE(box, nullptr) << text.toStdString();
            EXPECT_EQ(box->isChecked(), state.first) << text.toStdString();
            EXPECT_EQ(box->isEnabled(), state.second) << text.toStdString();
        }
        auto *more = p->findChild<QGroupBox *>(k.prefix + u"MoreGroup"_s);
        EXPECT_EQ(more != nullptr, k.kind == TreeKind::Descendants);
        if (more) {
            EXPECT_EQ(more->title(), u" Дополнительно  "_s);
            const auto inside = more->findChildren<QCheckBox *>();
            ASSERT_EQ(inside.size(), 2);
            EXPECT_EQ(inside[0]->text(), u"Потомки по женской линии"_s);
            EXPECT_TRUE(inside[0]->isChecked());
            EXPECT_EQ(inside[1]->text(), u"Супруги потомков"_s);
            EXPECT_FALSE(inside[1]->isChecked());
        }
        EXPECT_EQ(p->goToButton()->text(), u"Перейти"_s);
        EXPECT_EQ(p->buildButton()->text(), u"Построить"_s);
        EXPECT_EQ(p->stopButton()->text(), u"Остановить"_s);
        EXPECT_EQ(p->printButton()->objectName(), k.printName);
        EXPECT_EQ(p->printButton()->toolTip(), u"Печать дерева"_s);
        QStringList columns;
        for (int col = 0; col < p->model()->columnCount(); ++col)
            columns << p->model()->headerData(col, Qt::Horizontal).toString();
        EXPECT_EQ(columns, k.columns);
        QStringList menu;
        for (const QAction *a : p->contextMenu()->actions())
            menu << (a->isSeparator() ? u"-"_s : a->text());
        EXPECT_EQ(menu, (QStringList{u"Перейти к выбраной персоне"_s, u"-"_s, u"Развернуть все"_s, u"Свернуть все"_s, u"-"_s,
                                     u"Развернуть ветвь"_s, u"Свернуть ветвь"_s, u"Развернуть ветвь полностью"_s,
                                     u"Свернуть ветвь полностью"_s}));
        EXPECT_TRUE(p->timeLabel()->text().isEmpty());
        EXPECT_FALSE(p->isBuilt());
    }
    // The spouses column is hidden while its box is off.
    EXPECT_TRUE(c->descendantsPage()->tree()->isColumnHidden(TreeModel::SpousesColumn));
}

TEST_F(TreePageTest, FirstSelectionBuildsWithColoursIconsAndLevels)
{
    TFHAnketa *c = card(1);
    TreePage *p = select(c, TreeKind::Descendants);
    ASSERT_TRUE(waitBuilt(p));
    EXPECT_TRUE(p->isBuilt());
    EXPECT_EQ(shown(p), (QStringList{u"0 Адам   (1000 - 1070)"_s, u"1 Борис   (1030 - 1090)"_s, u"1 Вера   (1032 - ?)"_s}));
    EXPECT_EQ(p->counterLabel()->text(), u"Всего потомков: 3"_s);
    EXPECT_TRUE(QRegularExpression(u"^Всего: \\d+\\.\\d\\d  cек\\.$"_s).match(p->timeLabel()->text()).hasMatch())
        << p->timeLabel()->text().toStdString();
    EXPECT_TRUE(p->warningLabel()->text().isEmpty());

    const TreeModel *m = p->model();
    const QModelIndex root = m->index(0, 0);
    const QModelIndex vera = m->index(1, 0, root);
    EXPECT_EQ(p->tree()->currentIndex(), root);
    EXPECT_EQ(root.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(128, 0, 0));
    EXPECT_FALSE(vera.data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(root.siblingAtColumn(TreeModel::SpousesColumn).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(128, 0, 128));
    EXPECT_EQ(vera.siblingAtColumn(TreeModel::SpousesColumn).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(128, 128, 255));
    EXPECT_EQ(vera.siblingAtColumn(TreeModel::LevelColumn).data().toString(), u"1"_s);
    EXPECT_EQ(root.siblingAtColumn(TreeModel::LevelColumn).data().toString(), u"0"_s);
    // Icons by sex, a hot set for the node under the mouse; none for a sex not set.
    const QIcon man = root.data(Qt::DecorationRole).value<QIcon>(), woman = vera.data(Qt::DecorationRole).value<QIcon>();
    EXPECT_FALSE(man.isNull());
    EXPECT_FALSE(woman.isNull());
    EXPECT_NE(man.pixmap(16).toImage(), woman.pixmap(16).toImage());
    EXPECT_NE(root.data(TreeModel::HotIconRole).value<QIcon>().pixmap(16).toImage(), man.pixmap(16).toImage());
    EXPECT_TRUE(TreeModel::sexIcon(0, false).isNull());

    // Selecting it again keeps the tree; the other page builds on its own first selection.
    TreePage *a = select(c, TreeKind::Ancestors);
    ASSERT_TRUE(waitBuilt(a));
    EXPECT_EQ(a->counterLabel()->text(), u"Всего предков: 1"_s);
    select(c, TreeKind::Descendants);
    EXPECT_FALSE(p->isBuilding());
    EXPECT_EQ(p->model()->store().size(), 3);
}

TEST_F(TreePageTest, DepthEditRules)
{
    TFHAnketa *c = card(1);
    TreePage *p = select(c, TreeKind::Descendants);
    ASSERT_TRUE(waitBuilt(p));
    const std::pair<QString, QString> cases[] = {
        {u"0"_s, u"1"_s}, {u"-3"_s, u"1"_s}, {u""_s, u"1"_s}, {u"-"_s, u"1"_s}, {u"2"_s, u"2"_s},
        {u"99999999999999999999999"_s, QString::number(std::numeric_limits<int>::max())},
    };
    for (const auto &[typed, becomes] : cases) {
        SCOPED_TRACE(typed.toStdString());
        setDepth(p, typed);
        QTest::keyClick(p->depthEdit(), Qt::Key_Return);    // Enter builds
        ASSERT_TRUE(waitBuilt(p));
        EXPECT_EQ(p->depthEdit()->text(), becomes);
        EXPECT_EQ(p->model()->store().size(), becomes == u"1"_s ? 3 : becomes == u"2"_s ? 6 : 8);
    }
    // Letters never get in.
    setDepth(p, u"3"_s);
    QTest::keyClicks(p->depthEdit(), u"x"_s);
    EXPECT_EQ(p->depthEdit()->text(), u"3"_s);
}

TEST_F(TreePageTest, SpousesColumnFollowsItsBoxAndKeepsTheLastBuild)
{
    TFHAnketa *c = card(1);
    TreePage *p = select(c, TreeKind::Descendants);
    ASSERT_TRUE(waitBuilt(p));
    p->spousesBox()->click();
    EXPECT_FALSE(p->tree()->isColumnHidden(TreeModel::SpousesColumn));
    const QModelIndex rootSpouses = p->model()->index(0, TreeModel::SpousesColumn);
    EXPECT_TRUE(rootSpouses.data().toString().isEmpty());    // until the next build
    p->buildButton()->click();
    ASSERT_TRUE(waitBuilt(p));
    EXPECT_EQ(p->model()->index(0, TreeModel::SpousesColumn).data().toString(), u" - Ева   (1005 - ?)"_s);
    EXPECT_EQ(p->counterLabel()->text(), u"Всего потомков: 4"_s);
    p->spousesBox()->click();
    EXPECT_TRUE(p->tree()->isColumnHidden(TreeModel::SpousesColumn));
    EXPECT_EQ(p->model()->index(0, TreeModel::SpousesColumn).data().toString(), u" - Ева   (1005 - ?)"_s);
}

TEST_F(TreePageTest, GoToOpensTheFocusedNodesCardButNotTheRoots)
{
    TFHAnketa *c = card(10);
    TreePage *p = select(c, TreeKind::Ancestors);
    ASSERT_TRUE(waitBuilt(p));
    const TreeModel *m = p->model();
    const QModelIndex root = m->index(0, 0);
    const QModelIndex zinovy = m->index(0, 0, root);
    const QModelIndex vera = m->index(1, 0, zinovy);
    ASSERT_EQ(vera.data(TreeModel::CodeRole).toInt(), 4);

    // The root: nothing, whichever way.
    p->tree()->setCurrentIndex(root);
    p->goToButton()->click();
    QTest::keyClick(p->tree(), Qt::Key_Return);
    p->contextMenu()->actions().at(0)->trigger();
    EXPECT_TRUE(m_main->cards.isEmpty());

    p->tree()->setCurrentIndex(vera);
    p->goToButton()->click();
    p->tree()->setCurrentIndex(zinovy.siblingAtColumn(1));
    QTest::keyClick(p->tree(), Qt::Key_Return);
    p->tree()->setCurrentIndex(vera);
    p->contextMenu()->actions().at(0)->trigger();
    p->tree()->scrollTo(vera);
    const QPoint at = p->tree()->visualRect(vera).center();
    QTest::mouseClick(p->tree()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(p->tree()->viewport(), Qt::LeftButton, {}, at);
    const QList<QPair<QString, qint64>> expected = {{u"Вера  "_s, 4}, {u"Зиновий  "_s, 9}, {u"Вера  "_s, 4}, {u"Вера  "_s, 4}};
    EXPECT_EQ(m_main->cards, expected);
    EXPECT_EQ(AppState::instance().currentPersonCode, 4);
}

TEST_F(TreePageTest, ExpandAndCollapseCommands)
{
    TFHAnketa *c = card(10);
    TreePage *p = select(c, TreeKind::Ancestors);
    ASSERT_TRUE(waitBuilt(p));
    ASSERT_EQ(shown(p).size(), 11);
    const auto command = [&](int item) { p->contextMenu()->actions().at(item)->trigger(); };
    const QModelIndex root = p->model()->index(0, 0);
    const QModelIndex zinovy = p->model()->index(0, 0, root);
    command(3);    // "Свернуть все"
    EXPECT_EQ(shown(p), QStringList{u"0 Игорь   (1085 - ?)"_s});
    command(2);    // "Развернуть все"
    EXPECT_EQ(shown(p).size(), 11);
    p->tree()->setCurrentIndex(zinovy);
    command(6);    // "Свернуть ветвь"
    EXPECT_EQ(shown(p).size(), 7);
    command(5);    // "Развернуть ветвь": the branch as it was below
    EXPECT_EQ(shown(p).size(), 11);
    command(8);    // "Свернуть ветвь полностью"
    EXPECT_EQ(shown(p).size(), 7);
    command(5);    // one level only: its parents shown, theirs not
    EXPECT_EQ(shown(p).size(), 9);
    command(7);    // "Развернуть ветвь полностью"
    EXPECT_EQ(shown(p).size(), 11);
    p->tree()->setCurrentIndex(root);
    command(8);
    EXPECT_EQ(shown(p).size(), 1);
}

TEST_F(TreePageTest, StopDuringALongBuildLeavesAPartialExpandedTree)
{
    TFHAnketa *c = card(longMan(LongGenerations - 1));
    TreePage *p = page(c, TreeKind::Ancestors);
    setDepth(p, u"60"_s);
    select(c, TreeKind::Ancestors);
    ASSERT_TRUE(p->isBuilding());
    ASSERT_TRUE(waitSlices(p, 3));
    EXPECT_FALSE(p->buildButton()->isEnabled());
    EXPECT_TRUE(p->counterLabel()->text().startsWith(u"Всего предков: "_s));
    // Three slices of SliceMs at least have passed: the time label shows them.
    EXPECT_TRUE(p->timeLabel()->text().endsWith(u"  cек."_s));
    EXPECT_NE(p->timeLabel()->text(), TreeBuilder::timeText(0));
    p->stopButton()->click();
    // The next slice ends it.
    QTest::qWait(0);
    ASSERT_TRUE(waitBuilt(p));
    EXPECT_TRUE(p->lastResult().stopped);
    EXPECT_EQ(p->warningLabel()->text(), u"Построение дерева было остановлено! "_s);
    const int nodes = p->model()->store().size();
    EXPECT_GT(nodes, 1);
    EXPECT_EQ(p->counterLabel()->text(), TreeBuilder::counterText(TreeKind::Ancestors, nodes));
    EXPECT_EQ(int(shown(p).size()), nodes);
    EXPECT_TRUE(allExpanded(p));
    EXPECT_TRUE(p->buildButton()->isEnabled());
    EXPECT_FALSE(TreeStop::isRequested(TreeKind::Ancestors));

    // Selecting the page again clears the warning and keeps the tree.
    c->pages()->setCurrentIndex(TFHAnketa::PersonPage);
    select(c, TreeKind::Ancestors);
    EXPECT_TRUE(p->warningLabel()->text().isEmpty());
    EXPECT_EQ(p->model()->store().size(), nodes);
}

TEST_F(TreePageTest, StopPressedWhileNothingBuildsDoesNotSwallowTheNextBuild)
{
    TFHAnketa *c = card(1);
    TreePage *p = select(c, TreeKind::Descendants);
    ASSERT_TRUE(waitBuilt(p));
    p->stopButton()->click();
    EXPECT_TRUE(TreeStop::isRequested(TreeKind::Descendants));
    setDepth(p, u"5"_s);
    p->buildButton()->click();
    ASSERT_TRUE(waitBuilt(p));
    EXPECT_FALSE(p->lastResult().stopped);
    EXPECT_EQ(p->model()->store().size(), 8);
    EXPECT_EQ(p->counterLabel()->text(), u"Всего потомков: 8"_s);
    EXPECT_TRUE(p->warningLabel()->text().isEmpty());
    // The same by Enter.
    p->stopButton()->click();
    setDepth(p, u"1"_s);
    QTest::keyClick(p->depthEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitBuilt(p));
    EXPECT_EQ(p->model()->store().size(), 3);
}

TEST_F(TreePageTest, BuildsBesideOtherWorkOfTheWindow)
{
    // Reference trees built whole: 2^14 - 1 nodes each.
    TreeOptions d = TreeOptions::initial(TreeKind::Descendants);
    d.depth = 13;
    TreeNodeStore whole;
    const int descendants = TreeBuilder(&m_db, TreeKind::Descendants).build(longMan(20), d, whole).count;
    TreeOptions a = TreeOptions::initial(TreeKind::Ancestors);
    a.depth = 13;
    const int ancestors = TreeBuilder(&m_db, TreeKind::Ancestors).build(longMan(20), a, whole).count;
    ASSERT_EQ(ancestors, 16383);

    TFHAnketa *c = card(longMan(20));
    TreePage *dp = page(c, TreeKind::Descendants);
    TreePage *ap = page(c, TreeKind::Ancestors);
    setDepth(dp, u"13"_s);
    setDepth(ap, u"13"_s);
    dp->Build(true);
    ASSERT_TRUE(dp->isBuilding());
    // The other tree of the same card, and a relatives page, while it runs.
    ap->Build(true);
    EXPECT_TRUE(ap->isBuilding());
    ASSERT_TRUE(waitSlices(dp, 1));
    c->pages()->setCurrentIndex(TFHAnketa::SpousesPage);
    c->pages()->setCurrentIndex(TFHAnketa::SiblingsPage);
    // A second build of the same tree is refused while it runs.
    const TreeNodeStore *store = &dp->model()->store();
    dp->Build(true);
    dp->buildButton()->click();
    EXPECT_TRUE(dp->isBuilding());
    ASSERT_TRUE(waitBuilt(dp));
    ASSERT_TRUE(waitBuilt(ap));
    EXPECT_EQ(&dp->model()->store(), store);
    EXPECT_FALSE(dp->lastResult().stopped);
    EXPECT_FALSE(ap->lastResult().stopped);
    EXPECT_EQ(dp->lastResult().count, descendants);
    EXPECT_EQ(ap->lastResult().count, ancestors);

    // Closing the card while its trees build: both end with it.
    dp->Build(true);
    ap->Build(true);
    ASSERT_TRUE(waitSlices(dp, 1));
    m_cards.clear();
    EXPECT_EQ(TreeStop::running(TreeKind::Descendants), 0);
    EXPECT_EQ(TreeStop::running(TreeKind::Ancestors), 0);
    QTest::qWait(20);
}

TEST_F(TreePageTest, PrintsTheTreeAsShownWithoutAHeader)
{
    TFHAnketa *c = card(10);
    TreePage *p = select(c, TreeKind::Ancestors);
    ASSERT_TRUE(waitBuilt(p));
    const QModelIndex root = p->model()->index(0, 0);
    p->tree()->collapse(p->model()->index(1, 0, root));    // Елена's branch
    TreePrinter printer(p->tree());
    QImage sheet(800, 1100, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    ASSERT_EQ(printer.paginate(&sheet, QRectF(0, 0, 800, 1100)), 1);
    EXPECT_EQ(printer.rows().size(), 7);
    EXPECT_EQ(printer.rows().at(6).index.data().toString(), u"Елена   (1062 - ?)"_s);
    QPainter painter(&sheet);
    printer.paintPage(painter, 0);
    painter.end();
    // Ink on the first row (the root, maroon) and nothing above it where a header would be.
    bool maroon = false;
    for (int x = 0; x < 400 && !maroon; ++x)
        for (int y = 0; y < 30 && !maroon; ++y)
            maroon = QColor(sheet.pixel(x, y)).red() > 90 && QColor(sheet.pixel(x, y)).green() < 60;
    EXPECT_TRUE(maroon);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"tree.pdf"_s);
    EXPECT_TRUE(TreePrinter::exportPdf(p->tree(), pdf));
    QPrinter small(QPrinter::HighResolution);
    small.setOutputFormat(QPrinter::PdfFormat);
    small.setOutputFileName(dir.filePath(u"long.pdf"_s));
    TFHAnketa *deep = card(longMan(12));
    setDepth(page(deep, TreeKind::Ancestors), u"9"_s);
    TreePage *dp = select(deep, TreeKind::Ancestors);
    ASSERT_TRUE(waitBuilt(dp));
    EXPECT_GT(dp->printTo(&small), 10);    // 1023 rows
}

} // namespace
