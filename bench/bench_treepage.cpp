// The card's tree pages as the window runs them, on the generated million, offscreen: a
// descendant tree of 100,000 nodes or more (spouses on) built on the page (its event loop running between
// the slices), then "Развернуть все" and "Свернуть все" with the repaint that follows; an
// ancestor build of depth 60 of the person of the largest code with a click on "Остановить"
// posted after 1 s and after 5 s: how long until the build has ended, how often the time label repainted
// meanwhile and the longest pause of the event loop; the ancestor tree of depth 20 of that
// person on the page, with the peak memory of the process.
#include "card/ui/treemodel.h"
#include "card/ui/treepage.h"

#include "db/connection/lineodatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include "benchmemory.h"
#include "benchpersons.h"
#include "benchtrees.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

LineoDatabase *g_db = nullptr;
using bench::DescendantNodes;
using bench::Founder;

// Runs the event loop until the page's build has ended.
void waitBuilt(TreePage &page)
{
    while (page.isBuilding())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
}

TreePage &descendantPage()
{
    static TreePage *page = [] {
        auto *p = new TreePage(TreeKind::Descendants, Founder, g_db);
        p->resize(1000, 700);
        p->show();
        p->depthEdit()->setText(QString::number(bench::descendantDepth(g_db)));
        p->spousesBox()->setChecked(true);
        return p;
    }();
    return *page;
}

void BuildOnThePage(benchmark::State &state)
{
    TreePage &page = descendantPage();
    for (auto _ : state) {
        page.Build(true);
        waitBuilt(page);
    }
    state.counters["nodes"] = page.model()->store().size();
    state.counters["depth"] = bench::descendantDepth(g_db);
}
BENCHMARK(BuildOnThePage)->Unit(benchmark::kMillisecond)->Iterations(2);

void ExpandAll100k(benchmark::State &state)
{
    TreePage &page = descendantPage();
    if (page.model()->store().size() < DescendantNodes) {
        page.Build(true);
        waitBuilt(page);
    }
    for (auto _ : state) {
        state.PauseTiming();
        page.CollapseAll();
        QApplication::processEvents();
        state.ResumeTiming();
        page.ExpandAll();
        page.tree()->viewport()->repaint();
    }
    state.counters["nodes"] = page.model()->store().size();
}
BENCHMARK(ExpandAll100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void CollapseAll100k(benchmark::State &state)
{
    TreePage &page = descendantPage();
    for (auto _ : state) {
        state.PauseTiming();
        page.ExpandAll();
        QApplication::processEvents();
        state.ResumeTiming();
        page.CollapseAll();
        page.tree()->viewport()->repaint();
    }
    state.counters["nodes"] = page.model()->store().size();
}
BENCHMARK(CollapseAll100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// The ancestor tree of depth 20 of the person of the largest code, built and shown expanded on
// the page, with the peak memory of the whole process.
void AncestorsDepth20OnThePage(benchmark::State &state)
{
    TreePage page(TreeKind::Ancestors, bench::largestCode(g_db), g_db);
    page.resize(1000, 700);
    page.show();
    page.depthEdit()->setText(u"20"_s);
    for (auto _ : state) {
        page.Build(true);
        waitBuilt(page);
    }
    state.counters["nodes"] = page.model()->store().size();
    state.counters["peak_rss_MB"] = bench::statusMb("VmHWM:");
}
BENCHMARK(AncestorsDepth20OnThePage)->Unit(benchmark::kMillisecond)->Iterations(2);

// Counts the time label's paint events.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void StopWhileBuilding(benchmark::State &state)
{
    TreePage page(TreeKind::Ancestors, bench::largestCode(g_db), g_db);
    page.resize(1000, 700);
    page.show();
    page.depthEdit()->setText(u"60"_s);
    QApplication::processEvents();
    double latencyMs = 0, handledMs = 0, paintsPerSecond = 0, longestPauseMs = 0;
    int nodes = 0;
    for (auto _ : state) {
        PaintCounter counter;
        page.timeLabel()->installEventFilter(&counter);
        QElapsedTimer clock;
        qint64 lastTick = 0, longestPause = 0, clickAt = -1, endAt = -1;
        int paintsBeforeClick = 0;
        // The event loop's pulse: a timer that wants to run every millisecond.
        QTimer pulse;
        pulse.setInterval(1);
        QObject::connect(&pulse, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (clickAt < 0)
                longestPause = std::max(longestPause, now - lastTick);
            lastTick = now;
        });
        // The click, as the system would deliver it: posted after a second of building.
        QTimer::singleShot(int(state.range(0)), &page, [&] {
            paintsBeforeClick = counter.paints;
            clickAt = clock.nsecsElapsed();
            QPushButton *stop = page.stopButton();
            const QPointF at = QPointF(stop->rect().center());
            const QPointF global = stop->mapToGlobal(at);
            QCoreApplication::postEvent(stop, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                              Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(stop, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                              Qt::NoButton, Qt::NoModifier));
        });
        qint64 handledAt = -1;
        QObject::connect(page.stopButton(), &QPushButton::clicked, &page, [&] { handledAt = clock.nsecsElapsed(); },
                         Qt::SingleShotConnection);
        QObject::connect(&page, &TreePage::buildFinished, &page, [&] { endAt = clock.nsecsElapsed(); },
                         Qt::SingleShotConnection);
        clock.start();
        pulse.start();
        page.Build(true);
        waitBuilt(page);
        pulse.stop();
        page.timeLabel()->removeEventFilter(&counter);
        latencyMs = clickAt >= 0 && endAt >= 0 ? double(endAt - clickAt) / 1e6 : -1;
        handledMs = clickAt >= 0 && handledAt >= 0 ? double(handledAt - clickAt) / 1e6 : -1;
        paintsPerSecond = double(paintsBeforeClick) / (double(clickAt) / 1e9);
        longestPauseMs = double(longestPause);
        nodes = page.model()->store().size();
        if (!page.lastResult().stopped)
            state.SkipWithError("the build was not stopped");
    }
    state.counters["click_to_stop_ms"] = handledMs;
    state.counters["click_to_tree_shown_ms"] = latencyMs;
    state.counters["time_label_paints_per_s"] = paintsPerSecond;
    state.counters["longest_loop_pause_ms"] = longestPauseMs;
    state.counters["nodes_at_stop"] = nodes;
    state.counters["peak_rss_MB"] = bench::statusMb("VmHWM:");
}
BENCHMARK(StopWhileBuilding)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The working copy of the shared file is the one the card's benchmarks build.
    std::unique_ptr<LineoDatabase> db(bench::openDatabase(bench::personFile(), u"cache-card"_s));
    g_db = db.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
