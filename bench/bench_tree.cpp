// The card's trees on the generated million (shared with the other benchmarks): a descendant
// tree of a founder grown to at least 100,000 nodes with the spouses on; the ancestor tree of
// depth 20 of the person of the largest code, with the peak memory of the process; a stop
// requested during a long ancestor build (how long until the build returns) and the longest
// gap between two progress calls (how often the window could repaint its time label).
#include "card/treebuilder.h"

#include "db/connection/lineodatabase.h"

#include <QElapsedTimer>

#include "benchmemory.h"
#include "benchpersons.h"
#include "benchtrees.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

LineoDatabase *g_db = nullptr;
using bench::Founder;

void DescendantsWithSpouses(benchmark::State &state)
{
    TreeOptions o = TreeOptions::initial(TreeKind::Descendants);
    o.depth = bench::descendantDepth(g_db);
    o.spouses = true;
    TreeNodeStore store;
    TreeResult r;
    for (auto _ : state)
        r = TreeBuilder(g_db, TreeKind::Descendants).build(Founder, o, store);
    state.counters["depth"] = o.depth;
    state.counters["nodes"] = store.size();
    state.counters["counter"] = r.count;
}
BENCHMARK(DescendantsWithSpouses)->Unit(benchmark::kMillisecond)->Iterations(3);

void AncestorsDepth20(benchmark::State &state)
{
    static const qint64 root = bench::largestCode(g_db);
    TreeOptions o = TreeOptions::initial(TreeKind::Ancestors);
    o.depth = 20;
    TreeNodeStore store;
    TreeResult r;
    for (auto _ : state)
        r = TreeBuilder(g_db, TreeKind::Ancestors).build(root, o, store);
    state.counters["root"] = double(root);
    state.counters["nodes"] = store.size();
    state.counters["peak_rss_MB"] = bench::statusMb("VmHWM:");
}
BENCHMARK(AncestorsDepth20)->Unit(benchmark::kMillisecond)->Iterations(3);

// An ancestor build of depth 60 stopped 300 ms after it began.
void StopDuringABuild(benchmark::State &state)
{
    static const qint64 root = bench::largestCode(g_db);
    TreeOptions o = TreeOptions::initial(TreeKind::Ancestors);
    o.depth = 60;
    TreeNodeStore store;
    double stopToReturnMs = 0, longestGapMs = 0;
    TreeResult r;
    for (auto _ : state) {
        TreeBuilder builder(g_db, TreeKind::Ancestors);
        QElapsedTimer sinceStop;
        qint64 last = 0, gap = 0;
        builder.setProgress([&](const TreeProgress &p) {
            gap = std::max(gap, p.elapsedMs - last);
            last = p.elapsedMs;
            if (p.elapsedMs >= 300 && !sinceStop.isValid()) {
                sinceStop.start();
                TreeStop::request(TreeKind::Ancestors);
            }
        });
        r = builder.build(root, o, store);
        stopToReturnMs = sinceStop.isValid() ? double(sinceStop.nsecsElapsed()) / 1e6 : -1;
        longestGapMs = double(gap);
    }
    state.counters["stopped"] = r.stopped ? 1 : 0;
    state.counters["nodes_at_stop"] = store.size();
    state.counters["stop_to_return_ms"] = stopToReturnMs;
    state.counters["longest_progress_gap_ms"] = longestGapMs;
}
BENCHMARK(StopDuringABuild)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The working copy of the shared file is the one the card's benchmark builds.
    std::unique_ptr<LineoDatabase> db(bench::openDatabase(bench::personFile(), u"cache-card"_s));
    g_db = db.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
