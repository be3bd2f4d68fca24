// The ancestor and descendant trees over a small written house (treefixture.h): a table of
// trees (texts, levels and counters), the stop during a build and before it, builds in slices
// and lineo-cli tree.
#include "support/fixturedatabase.h"
#include "treefixture.h"

#include "card/treebuilder.h"
#include "cli/commandtable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

class TreeTest : public FixtureDatabaseTest<TreeTest>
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
    }

    // "level code text" per node in display order, spouses after a "|" when there are any.
    static QStringList lines(const TreeNodeStore &store)
    {
        QStringList out;
        for (int node : store.displayOrder()) {
            QString line = QString::number(store.level(node)) + u' ' + QString::number(store.code(node)) + u' ' +
                           store.displayText(node);
            if (!store.spousesText(node).isEmpty())
                line += u'|' + store.spousesText(node);
            out << line;
        }
        return out;
    }
};

TEST_F(TreeTest, TableOfTrees)
{
    struct Case
    {
        const char *what;
        TreeKind kind;
        qint64 root;
        TreeOptions options;
        QStringList expected;
        int count;
    };
    const auto opts = [](TreeKind kind, int depth, auto change) {
        TreeOptions o = TreeOptions::initial(kind);
        o.depth = depth;
        change(o);
        return o;
    };
    const auto same = [](TreeOptions &) {};
    const auto D = TreeKind::Descendants;
    const auto A = TreeKind::Ancestors;
    const Case cases[] = {
        {"childless person, depth 1", D, 11, opts(D, 1, same), {u"0 11 [X] [C] [Ф] Кирилл   (1100 - 1150)"_s}, 1},
        {"childless person with spouses: one more per spouse", D, 11, opts(D, 1, [](TreeOptions &o) { o.spouses = true; }),
         {u"0 11 [X] [C] [Ф] Кирилл   (1100 - 1150)| - Лада   (1105 - ?) - Мила  (Тихая) (? - 1160)"_s}, 3},
        {"marks in the order code, [X], [C], [Ф]; the root's follow the boxes", D, 11,
         opts(D, 1, [](TreeOptions &o) { o.code = true; }), {u"0 11 [11] [X] [C] [Ф] Кирилл   (1100 - 1150)"_s}, 1},
        {"no marks, no dates", D, 11,
         opts(D, 1, [](TreeOptions &o) { o.childless = o.notes = o.photo = o.dates = false; }), {u"0 11 Кирилл  "_s}, 1},
        {"depth 0 is 1", D, 1, opts(D, 0, same), {u"0 1 Адам   (1000 - 1070)"_s, u"1 3 Борис   (1030 - 1090)"_s,
                                                 u"1 4 Вера   (1032 - ?)"_s}, 3},
        {"a marriage between relatives: listed under each parent line", D, 1, opts(D, 5, same),
         {u"0 1 Адам   (1000 - 1070)"_s, u"1 3 Борис   (1030 - 1090)"_s, u"2 6 Денис   (1060 - ?)"_s,
          u"2 7 Елена   (1062 - ?)"_s, u"3 10 Игорь   (1085 - ?)"_s, u"1 4 Вера   (1032 - ?)"_s,
          u"2 9 Зиновий   (1058 - ?)"_s, u"3 10 Игорь   (1085 - ?)"_s}, 8},
        {"a woman root without the female line: her children, her sons' children only", D, 2,
         opts(D, 5, [](TreeOptions &o) { o.femaleLine = false; o.dates = false; }),
         {u"0 2 Ева  "_s, u"1 3 Борис  "_s, u"2 6 Денис  "_s, u"2 7 Елена  "_s, u"1 4 Вера  "_s}, 5},
        {"spouses of every node", D, 1, opts(D, 1, [](TreeOptions &o) { o.spouses = true; o.dates = false; }),
         {u"0 1 Адам  | - Ева   (1005 - ?)"_s, u"1 3 Борис  "_s, u"1 4 Вера  "_s}, 4},
        {"ancestors: father before mother, collapse listed once per line", A, 10,
         opts(A, 3, [](TreeOptions &o) { o.dates = false; }),
         {u"0 10 Игорь  "_s, u"1 9 Зиновий  "_s, u"2 8 Жорж  "_s, u"2 4 Вера  "_s, u"3 1 Адам  "_s, u"3 2 Ева  "_s,
          u"1 7 Елена  "_s, u"2 3 Борис  "_s, u"3 1 Адам  "_s, u"3 2 Ева  "_s, u"2 5 Галина  "_s}, 11},
        {"ancestors: unknown parent codes (-1, above 1000000) name nobody", A, 5, opts(A, 3, same),
         {u"0 5 Галина   (? - ?)"_s}, 1},
        {"ancestors: the root's code mark follows the box", A, 3, opts(A, -4, [](TreeOptions &o) { o.code = true; }),
         {u"0 3 [3] Борис   (1030 - 1090)"_s, u"1 1 [1] Адам   (1000 - 1070)"_s, u"1 2 [2] Ева   (1005 - ?)"_s}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TreeBuilder builder(&m_db, c.kind);
        TreeNodeStore store;
        const TreeResult r = builder.build(c.root, c.options, store);
        EXPECT_TRUE(r.started);
        EXPECT_TRUE(r.rootFound);
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(lines(store), c.expected);
        EXPECT_EQ(r.count, c.count);
    }
}

TEST_F(TreeTest, NodeRecords)
{
    TreeNodeStore store;
    TreeOptions o = TreeOptions::initial(TreeKind::Ancestors);
    o.code = true;
    TreeBuilder(&m_db, TreeKind::Ancestors).build(9, o, store);
    ASSERT_EQ(store.size(), 5);
    // The root's caption is its display text; the others' the person caption alone.
    const TParentsRec root = store.parentsRec(0);
    EXPECT_EQ(root.code, 9);
    EXPECT_EQ(root.fatherCode, 8);
    EXPECT_EQ(root.motherCode, 4);
    EXPECT_EQ(root.sex, 1);
    EXPECT_EQ(root.caption, root.displayText);
    const int mother = store.child(0, 1);
    const TParentsRec vera = store.parentsRec(mother);
    EXPECT_EQ(vera.code, 4);
    EXPECT_EQ(vera.fatherCode, 1);
    EXPECT_EQ(vera.motherCode, 2);
    EXPECT_EQ(vera.sex, 2);
    EXPECT_EQ(vera.caption, u"Вера  "_s);
    EXPECT_EQ(vera.displayText, u"[4] Вера   (1032 - ?)"_s);
    EXPECT_EQ(store.parent(mother), 0);
    EXPECT_EQ(store.row(mother), 1);
    EXPECT_EQ(store.level(store.child(mother, 0)), 2);

    TreeOptions d = TreeOptions::initial(TreeKind::Descendants);
    d.spouses = true;
    TreeBuilder(&m_db, TreeKind::Descendants).build(1, d, store);
    const TPersonRec boris = store.personRec(store.child(0, 0));
    EXPECT_EQ(boris.code, 3);
    EXPECT_EQ(boris.sex, 1);
    EXPECT_EQ(boris.caption, u"Борис  "_s);
    EXPECT_EQ(store.personRec(0).spousesText, u" - Ева   (1005 - ?)"_s);
}

TEST_F(TreeTest, StopDuringABuildKeepsThePartialTree)
{
    TreeBuilder builder(&m_db, TreeKind::Descendants);
    int steps = 0;
    builder.setProgress([&](const TreeProgress &p) {
        EXPECT_GE(p.count, 1);
        if (++steps == 2)
            TreeStop::request(TreeKind::Descendants);
    });
    TreeOptions o = TreeOptions::initial(TreeKind::Descendants);
    o.depth = 5;
    TreeNodeStore store;
    const TreeResult r = builder.build(1, o, store);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(store.size(), 3);    // the root and its children, added before the stop
    EXPECT_EQ(r.count, 3);
    EXPECT_FALSE(TreeStop::isRequested(TreeKind::Descendants));
    EXPECT_EQ(TreeBuilder::stoppedWarning(), u"Построение дерева было остановлено! "_s);

    // The other kind's request does not stop it.
    TreeStop::request(TreeKind::Ancestors);
    builder.setProgress({});
    EXPECT_FALSE(builder.build(1, o, store).stopped);
    EXPECT_EQ(store.size(), 8);
    EXPECT_TRUE(TreeStop::isRequested(TreeKind::Ancestors));
}

TEST_F(TreeTest, StopRequestedBeforeABuildLeavesTheTreeAsItIs)
{
    TreeBuilder builder(&m_db, TreeKind::Ancestors);
    TreeNodeStore store;
    const TreeOptions o = TreeOptions::initial(TreeKind::Ancestors);
    builder.build(10, o, store);
    ASSERT_EQ(store.size(), 11);
    TreeStop::request(TreeKind::Ancestors);
    const TreeResult r = builder.build(3, o, store);
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(store.size(), 11);
    // Left set: the page clears it when the next build is asked for.
    EXPECT_TRUE(TreeStop::isRequested(TreeKind::Ancestors));
    TreeStop::clear(TreeKind::Ancestors);
    EXPECT_EQ(builder.build(3, o, store).count, 3);
}

TEST_F(TreeTest, ABuildInSlicesMatchesAWholeOne)
{
    for (TreeKind kind : {TreeKind::Descendants, TreeKind::Ancestors}) {
        SCOPED_TRACE(kind == TreeKind::Descendants ? "descendants" : "ancestors");
        TreeOptions o = TreeOptions::initial(kind);
        o.depth = 9;
        o.spouses = true;
        const qint64 root = kind == TreeKind::Descendants ? longMan(0) : longWoman(12);
        TreeNodeStore whole;
        const TreeResult w = TreeBuilder(&m_db, kind).build(root, o, whole);
        ASSERT_EQ(whole.size(), 1023);    // 2 + 4 + ... + 512 lines below the root

        TreeBuilder builder(&m_db, kind);
        TreeNodeStore sliced;
        ASSERT_TRUE(builder.begin(root, o, sliced));
        EXPECT_EQ(TreeStop::running(kind), 1);
        int slices = 0;
        while (!builder.resume(0))
            ++slices;
        EXPECT_GT(slices, 100);    // a zero slice takes one person at a time
        EXPECT_FALSE(builder.isRunning());
        EXPECT_EQ(TreeStop::running(kind), 0);
        EXPECT_EQ(builder.result().count, w.count);
        EXPECT_EQ(lines(sliced), lines(whole));
    }
}

TEST_F(TreeTest, OneRequestStopsEveryBuildOfItsKindAndNothingElse)
{
    TreeOptions o = TreeOptions::initial(TreeKind::Descendants);
    o.depth = 60;
    TreeNodeStore s1, s2, s3;
    TreeBuilder first(&m_db, TreeKind::Descendants), second(&m_db, TreeKind::Descendants);
    TreeBuilder other(&m_db, TreeKind::Ancestors);
    ASSERT_TRUE(first.begin(longMan(0), o, s1));
    ASSERT_TRUE(second.begin(longWoman(0), o, s2));
    ASSERT_TRUE(other.begin(longMan(20), TreeOptions::initial(TreeKind::Ancestors), s3));
    EXPECT_FALSE(first.resume(2));
    EXPECT_FALSE(second.resume(2));
    TreeStop::request(TreeKind::Descendants);
    // The first to end leaves the request to the other one still running.
    EXPECT_TRUE(first.resume(1000));
    EXPECT_TRUE(TreeStop::isRequested(TreeKind::Descendants));
    EXPECT_TRUE(second.resume(1000));
    EXPECT_TRUE(first.result().stopped);
    EXPECT_TRUE(second.result().stopped);
    EXPECT_FALSE(TreeStop::isRequested(TreeKind::Descendants));
    EXPECT_TRUE(other.resume(-1));
    EXPECT_FALSE(other.result().stopped);
    EXPECT_EQ(s3.size(), 15);
}

TEST_F(TreeTest, DestroyingARunningBuildEndsIt)
{
    TreeNodeStore store;
    TreeOptions o = TreeOptions::initial(TreeKind::Ancestors);
    o.depth = 30;
    {
        TreeBuilder builder(&m_db, TreeKind::Ancestors);
        ASSERT_TRUE(builder.begin(longMan(35), o, store));
        EXPECT_FALSE(builder.resume(1));
        TreeStop::request(TreeKind::Ancestors);
    }
    EXPECT_EQ(TreeStop::running(TreeKind::Ancestors), 0);
    EXPECT_FALSE(TreeStop::isRequested(TreeKind::Ancestors));
    EXPECT_GT(store.size(), 1);
}

TEST_F(TreeTest, Texts)
{
    EXPECT_EQ(TreeBuilder::counterText(TreeKind::Descendants, 5), u"Всего потомков: 5"_s);
    EXPECT_EQ(TreeBuilder::counterText(TreeKind::Ancestors, 1), u"Всего предков: 1"_s);
    EXPECT_EQ(TreeBuilder::timeText(1254), u"Всего: 1.25  cек."_s);
    EXPECT_EQ(TreeBuilder::timeText(0), u"Всего: 0.00  cек."_s);
    EXPECT_EQ(TreeOptions::initial(TreeKind::Descendants).depth, 1);
    EXPECT_EQ(TreeOptions::initial(TreeKind::Ancestors).depth, 3);
    EXPECT_EQ(TreeOptions::depthFromEdit(0), 1);
    EXPECT_EQ(TreeOptions::depthFromEdit(-7), 1);
    EXPECT_EQ(TreeOptions::depthFromEdit(12), 12);
}

// --- lineo-cli tree -----------------------------------------------------------------------

cli::CapturedRun tree(const QStringList &args)
{
    return cli::runCaptured(QStringList{u"tree"_s, u"--db"_s, TreeTest::path()} + args);
}

TEST_F(TreeTest, CliText)
{
    struct Case
    {
        QStringList args;
        QString out;
    };
    const Case cases[] = {
        {{u"11"_s, u"--kind"_s, u"descendants"_s, u"--spouses"_s},
         u"0\t[X] [C] [Ф] Кирилл   (1100 - 1150)\t - Лада   (1105 - ?) - Мила  (Тихая) (? - 1160)\nВсего потомков: 3\n"_s},
        {{u"11"_s, u"--kind"_s, u"descendants"_s, u"--code"_s, u"--no-dates"_s, u"--no-notes"_s, u"--no-photo"_s},
         u"0\t[11] [X] Кирилл  \nВсего потомков: 1\n"_s},
        {{u"2"_s, u"--kind=descendants"_s, u"--depth"_s, u"9"_s, u"--no-female-line"_s, u"--no-dates"_s},
         u"0\tЕва  \n1\tБорис  \n2\tДенис  \n2\tЕлена  \n1\tВера  \nВсего потомков: 5\n"_s},
        {{u"1"_s, u"--kind"_s, u"descendants"_s, u"--depth"_s, u"0"_s, u"--no-childless"_s, u"--no-dates"_s},
         u"0\tАдам  \n1\tБорис  \n1\tВера  \nВсего потомков: 3\n"_s},
        {{u"9"_s, u"--kind"_s, u"ancestors"_s, u"--no-dates"_s, u"--spouses"_s},
         u"0\tЗиновий  \n1\tЖорж  \n1\tВера  \n2\tАдам  \n2\tЕва  \nВсего предков: 5\n"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const cli::CapturedRun r = tree(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(r.out), c.out);
    }
}

TEST_F(TreeTest, CliJson)
{
    const cli::CapturedRun r = tree({u"1"_s, u"--kind"_s, u"descendants"_s, u"--spouses"_s, u"--json"_s});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o[u"count"_s].toInt(), 4);
    EXPECT_EQ(o[u"stopped"_s], QJsonValue(false));
    const QJsonArray nodes = o[u"nodes"_s].toArray();
    ASSERT_EQ(nodes.size(), 3);
    EXPECT_EQ(nodes[0].toObject(), (QJsonObject{{u"level"_s, 0}, {u"code"_s, 1}, {u"sex"_s, 1},
                                               {u"text"_s, u"Адам   (1000 - 1070)"_s},
                                               {u"spouses"_s, u" - Ева   (1005 - ?)"_s}}));
    EXPECT_EQ(nodes[2].toObject(), (QJsonObject{{u"level"_s, 1}, {u"code"_s, 4}, {u"sex"_s, 2},
                                               {u"text"_s, u"Вера   (1032 - ?)"_s}, {u"spouses"_s, u""_s}}));
}

TEST_F(TreeTest, CliRefusesBadInput)
{
    struct Case
    {
        QStringList args;
        int exit;
        const char *message;
    };
    const Case cases[] = {
        {{u"1"_s}, 1, "--kind"},
        {{u"1"_s, u"--kind"_s, u"both"_s}, 1, "descendants или ancestors"},
        {{u"x"_s, u"--kind"_s, u"ancestors"_s}, 1, "Код персоны должен быть целым числом"},
        {{u"1"_s, u"--kind"_s, u"ancestors"_s, u"--depth"_s, u"два"_s}, 1, "Число колен"},
        {{u"999"_s, u"--kind"_s, u"ancestors"_s}, 3, "Персоны с кодом 999 нет в базе"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const cli::CapturedRun r = tree(c.args);
        EXPECT_EQ(r.exitCode, c.exit);
        EXPECT_NE(QString::fromUtf8(r.err).indexOf(QString::fromUtf8(c.message)), -1) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

} // namespace
