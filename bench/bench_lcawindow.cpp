// The common-ancestor window on the shared generated file of 1,000,000 persons, offscreen:
// its search from the start button until the result is in its grids, against the engine's own
// walk (LcaWalk) on the same persons; the statistics' repaints per second and the longest stall
// of the event loop during a run that reads the parent links first (the first search of a
// window); and the stop: how soon the window shows the stopped run and how soon the worker is
// idle again. The deep pairs are chosen as bench_lca chooses them: the deepest ancestries, the
// nearest pair beyond first cousins and the farthest, a deepest person against a parentless
// one, and (through the window's own links) the file taken three times over, where both climbs
// go the whole depth.
#include "kinship/ui/lcasearchrunner.h"
#include "kinship/ui/tffindlca.h"

#include "kinship/lcawalk.h"
#include "kinship/pedigree.h"

#include "db/connection/lineodatabase.h"
#include "db/workingcopy/workingcopy.h"
#include "shell/mainoperations.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "benchpedigree.h"
#include "benchpersons.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_set>
#include <vector>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

LineoDatabase *benchDatabase()
{
    static LineoDatabase *db = bench::openDatabase(bench::personFile(), u"cache-search"_s);
    return db;
}

std::shared_ptr<const Pedigree> g_links;    // the file's
std::shared_ptr<const Pedigree> g_copies;   // three times over

struct Pair
{
    const char *name;
    qint32 p1 = 0;
    qint32 p2 = 0;
    bool copies = false;
    const Pedigree &links() const { return copies ? *g_copies : *g_links; }
};



// The walk's statistics as the distance of the meeting: the sum of both sides' generations.
qint64 meeting(const Pedigree &links, qint32 a, qint32 b)
{
    const LcaTrace t = LcaWalk(links).run(a, b);
    return t.outcome == LcaOutcome::Found ? t.statistics.g1 + t.statistics.g2 : -1;
}

std::vector<Pair> choosePairs()
{
    const Pedigree &pedigree = *g_links;
    const std::vector<int> depth = bench::ancestryDepths(pedigree);
    const int deepest = *std::max_element(depth.begin(), depth.end());
    std::vector<qint32> sample;
    std::unordered_set<qint32> tops;
    for (qint32 c = 1; c <= pedigree.largestCode() && sample.size() < 64; ++c)
        if (depth[size_t(c)] == deepest && tops.insert(bench::maleLineTop(pedigree, c)).second)
            sample.push_back(c);
    Pair nearest{"related_near"}, farthest{"related_far"};
    qint64 nearestAt = -1, farthestAt = -1;
    for (size_t i = 0; i < sample.size(); ++i)
        for (size_t j = i + 1; j < sample.size(); ++j) {
            const qint64 d = meeting(pedigree, sample[i], sample[j]);
            if (d > 4 && (nearestAt < 0 || d < nearestAt)) {
                nearestAt = d;
                nearest = {"related_near", sample[i], sample[j]};
            }
            if (d > farthestAt) {
                farthestAt = d;
                farthest = {"related_far", sample[i], sample[j]};
            }
        }
    std::vector<Pair> pairs;
    for (const Pair &p : {nearest, farthest})
        if (p.p1 != 0)
            pairs.push_back(p);
    for (qint32 c = 1; c <= pedigree.largestCode(); ++c)
        if (pedigree.contains(c) && pedigree.father(c) == 0 && pedigree.mother(c) == 0
            && meeting(pedigree, sample[0], c) < 0) {
            pairs.push_back({"deep_vs_parentless", sample[0], c});
            break;
        }
    const qint32 offset = pedigree.largestCode();
    const std::vector<PedigreeLink> links = bench::tripledLinks(pedigree, bench::maleLineTop(pedigree, sample[0]));
    g_copies = std::make_shared<const Pedigree>(links);
    pairs.push_back({"copies_unrelated", sample[0], sample[1] + 2 * offset, true});
    pairs.push_back({"copies_related_at_top", sample[0], sample[0] + offset, true});
    std::fprintf(stderr, "deepest ancestry: %d generations; %zu sampled\n", deepest, sample.size());
    for (const Pair &p : pairs)
        std::fprintf(stderr, "%s: %d and %d\n", p.name, p.p1, p.p2);
    return pairs;
}

// The main window as the common-ancestor window sees it.
class BenchMain : public MainOperations
{
public:
    BenchMain() { setInstance(this); }
    LineoDatabase *database() override { return benchDatabase(); }
    QWidget *CreateSearchForm(const QString &) override { return nullptr; }
    QWidget *CreateAnketa(const QString &, qint64) override { return nullptr; }
    QWidget *CreateKings(const QString &, qint64, int) override { return nullptr; }
    QWidget *CreateTests(const QString &) override { return nullptr; }
    QWidget *CreateRospis(const QString &) override { return nullptr; }
    QList<QWidget *> childWindows() const override { return {}; }
    QWidget *findChildWindow(const QString &) const override { return nullptr; }
    void showHelp(int) override {}
};

std::unique_ptr<TFFindLCA> openWindow(const Pair &pair)
{
    auto window = std::make_unique<TFFindLCA>(nullptr, benchDatabase());
    if (pair.copies)
        window->setLinks(g_copies);
    window->show();
    window->findChild<QLineEdit *>(u"Kod1"_s)->setText(QString::number(pair.p1));
    window->findChild<QLineEdit *>(u"Kod2"_s)->setText(QString::number(pair.p2));
    return window;
}

// One search from the button to the grids; seconds.
double searchOnce(TFFindLCA &window)
{
    QEventLoop loop;
    bool finished = false;
    const QMetaObject::Connection c = QObject::connect(&window, &TFFindLCA::searchFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    window.FindLCABtnClick();
    if (!finished)
        loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QObject::disconnect(c);
    return seconds;
}

// Until the kinship line of the first row is named on the worker; seconds.
double namingTime(TFFindLCA &window)
{
    QElapsedTimer timer;
    timer.start();
    while (window.isNamingKinship())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_WindowSearch(benchmark::State &state, Pair pair)
{
    auto window = openWindow(pair);
    searchOnce(*window);   // the parent links are read in the first one
    namingTime(*window);
    double naming = 0;
    for (auto _ : state) {
        state.SetIterationTime(searchOnce(*window));
        // The line comes after the result, untimed here: the next search starts on an idle worker.
        naming = namingTime(*window);
    }
    state.counters["ancestors"] = double(window->result().resultTable.size());
    state.counters["kinship_line_ms"] = naming * 1e3;
}

void BM_EngineWalk(benchmark::State &state, Pair pair)
{
    LcaWalk walk(pair.links());
    LcaTrace trace;
    for (auto _ : state) {
        trace = walk.run(pair.p1, pair.p2);
        benchmark::DoNotOptimize(trace.ancestors.data());
    }
    state.counters["V1+V2"] = double(trace.statistics.v1 + trace.statistics.v2);
}

// The first search of a window reads the parent links on the worker: the repaints and the
// longest gap between two ticks of a 5 ms timer on the UI thread, while it runs.
void BM_FirstSearchLive(benchmark::State &state)
{
    double repaintsPerSecond = 0, longestStallMs = 0, seconds = 0;
    for (auto _ : state) {
        // A fresh runner reads the links again.
        Pair pair{"first", 1, 2};
        auto window = openWindow(pair);
        // The persons looked up as the reader enters them, before the search.
        window->LookupPerson(1);
        window->LookupPerson(2);
        int shown = 0;
        QObject::connect(window.get(), &TFFindLCA::statisticsShown, window.get(), [&shown] { ++shown; });
        QElapsedTimer gap;
        gap.start();
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
            longest = std::max(longest, gap.nsecsElapsed());
            gap.restart();
        });
        tick.start();
        seconds = searchOnce(*window);
        tick.stop();
        state.SetIterationTime(seconds);
        repaintsPerSecond = shown / seconds;
        longestStallMs = double(longest) / 1e6;
    }
    state.counters["repaints_per_s"] = repaintsPerSecond;
    state.counters["longest_stall_ms"] = longestStallMs;
}

// Stop pressed 100 ms into the first search: until the window shows the stopped run, and until
// the worker is idle (reading the links cannot be interrupted).
void BM_StopDuringFirstSearch(benchmark::State &state)
{
    double windowMs = 0, workerMs = 0;
    for (auto _ : state) {
        Pair pair{"first", 1, 2};
        auto window = openWindow(pair);
        window->LookupPerson(1);
        window->LookupPerson(2);
        window->FindLCABtnClick();
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QElapsedTimer timer;
        timer.start();
        window->PCancelBtnClick();
        windowMs = double(timer.nsecsElapsed()) / 1e6;
        while (window->runner()->pending() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        workerMs = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(windowMs / 1e3);
    }
    state.counters["window_stopped_ms"] = windowMs;
    state.counters["worker_idle_ms"] = workerMs;
}

// Stop pressed while the worker walks a whole-depth climb of the three copies.
void BM_StopDuringWalk(benchmark::State &state, Pair pair)
{
    auto window = openWindow(pair);
    searchOnce(*window);
    double workerMs = 0;
    for (auto _ : state) {
        window->FindLCABtnClick();
        QElapsedTimer timer;
        timer.start();
        while (window->runner()->statistics().v1 == 0 && timer.elapsed() < 1000)
            ;   // the walk has begun
        timer.restart();
        window->PCancelBtnClick();
        while (window->runner()->pending() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        workerMs = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(workerMs / 1e3);
    }
    state.counters["worker_idle_ms"] = workerMs;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchMain main;
    // The made-up codes of the copies are not in the file: their lookup messages are answered.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, &boxes, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
    boxes.start(20);
    g_links = std::make_shared<const Pedigree>(Pedigree::load(*benchDatabase()->workingCopy()));
    for (const Pair &pair : choosePairs()) {
        const std::string suffix = std::string("/") + pair.name;
        benchmark::RegisterBenchmark(("EngineWalk" + suffix).c_str(), BM_EngineWalk, pair)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("WindowSearch" + suffix).c_str(), BM_WindowSearch, pair)
            ->UseManualTime()->Unit(benchmark::kMillisecond);
        if (pair.copies)
            benchmark::RegisterBenchmark(("StopDuringWalk" + suffix).c_str(), BM_StopDuringWalk, pair)
                ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("FirstSearchLive", BM_FirstSearchLive)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StopDuringFirstSearch", BM_StopDuringFirstSearch)
        ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
