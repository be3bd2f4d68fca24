// The common-ancestor walk on the shared generated file of 1,000,000 persons (pedigree
// collapse through cousin marriages). The pairs are persons with the deepest ancestries:
// related pairs sharing an ancestor near and far up, and an unrelated pair when the file has
// one. Each pair is timed with LcaWalk and with the yardstick, a plain breadth-first pass over
// the distinct (ancestor, generation) pairs of both persons; the literal reference walk runs
// only with LINEO_BENCH_LITERAL=1, with a deadline of 10 minutes.
#include "kinship/commonancestorsearch.h"
#include "kinship/lcawalk.h"
#include "kinship/literallcawalk.h"
#include "kinship/pedigree.h"

#include "db/connection/lineodatabase.h"
#include "db/workingcopy/workingcopy.h"

#include "benchpedigree.h"
#include "benchpersons.h"

#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <fstream>
#include <optional>
#include <unordered_set>
#include <vector>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<Pedigree> g_pedigree;

struct Pair
{
    const char *name;
    qint32 p1 = 0;
    qint32 p2 = 0;
    qint64 meeting = -1;   // generations from p1 plus from p2 to their nearest common ancestor; -1: none
    const Pedigree *pedigree = nullptr;   // the three copies, or null for the file's

    const Pedigree &links() const { return pedigree ? *pedigree : *g_pedigree; }
};

// The file's persons three times (bench::tripledLinks): the worst case of a walk.
std::unique_ptr<Pedigree> g_copies;
double g_loadSeconds = 0;


// Every distinct ancestor with its nearest generation, sorted by code.
std::vector<std::pair<qint32, int>> ancestorsOf(const Pedigree &pedigree, qint32 person, std::vector<int> &seen)
{
    std::vector<std::pair<qint32, int>> out;
    std::vector<qint32> layer{person}, next;
    for (int g = 1; !layer.empty(); ++g) {
        next.clear();
        for (const qint32 c : layer)
            for (const qint32 p : {pedigree.father(c), pedigree.mother(c)})
                if (p > 0 && seen[size_t(p)] != person) {
                    seen[size_t(p)] = person;
                    out.emplace_back(p, g);
                    next.push_back(p);
                }
        layer.swap(next);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The smallest sum of generations to a shared ancestor; -1 when there is none.
qint64 meetingDistance(const std::vector<std::pair<qint32, int>> &a, const std::vector<std::pair<qint32, int>> &b)
{
    qint64 best = -1;
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i].first < b[j].first) {
            ++i;
        } else if (b[j].first < a[i].first) {
            ++j;
        } else {
            const qint64 d = a[i].second + b[j].second;
            if (best < 0 || d < best)
                best = d;
            ++i;
            ++j;
        }
    }
    return best;
}


std::vector<Pair> choosePairs(const Pedigree &pedigree)
{
    const std::vector<int> depth = bench::ancestryDepths(pedigree);
    const int deepest = *std::max_element(depth.begin(), depth.end());
    std::vector<qint32> deep;
    for (qint32 c = 1; c <= pedigree.largestCode(); ++c)
        if (depth[size_t(c)] == deepest)
            deep.push_back(c);
    // A sample spread over the male lines: first one person of each male-line founder, then
    // evenly over the rest, at most 64.
    std::vector<qint32> sample;
    std::unordered_set<qint32> tops;
    for (const qint32 c : deep)
        if (sample.size() < 64 && tops.insert(bench::maleLineTop(pedigree, c)).second)
            sample.push_back(c);
    for (size_t i = 0; sample.size() < 64 && i < deep.size(); i += std::max<size_t>(1, deep.size() / 64))
        if (std::find(sample.begin(), sample.end(), deep[i]) == sample.end())
            sample.push_back(deep[i]);
    std::fprintf(stderr, "deepest ancestry: %d generations, %zu persons, %zu male-line founders among them; %zu sampled\n",
                 deepest, deep.size(), tops.size(), sample.size());

    std::vector<int> seen(size_t(pedigree.largestCode()) + 1, 0);
    std::vector<std::vector<std::pair<qint32, int>>> ancestors;
    for (const qint32 c : sample)
        ancestors.push_back(ancestorsOf(pedigree, c, seen));
    Pair nearest{"related_near"}, farthest{"related_far"}, unrelated{"unrelated"};
    qint64 sharedPairs = 0, allPairs = 0;
    for (size_t i = 0; i < sample.size(); ++i)
        for (size_t j = i + 1; j < sample.size(); ++j) {
            ++allPairs;
            const qint64 d = meetingDistance(ancestors[i], ancestors[j]);
            if (d < 0) {
                if (unrelated.p1 == 0)
                    unrelated = {"unrelated", sample[i], sample[j], -1};
                continue;
            }
            ++sharedPairs;
            // Siblings and first cousins say little about the walk: the near pair is the
            // closest one beyond first cousins, when there is one.
            if (d > 4 && (nearest.p1 == 0 || d < nearest.meeting))
                nearest = {"related_near", sample[i], sample[j], d};
            if (farthest.p1 == 0 || d > farthest.meeting)
                farthest = {"related_far", sample[i], sample[j], d};
        }
    std::fprintf(stderr, "sampled pairs: %lld, sharing an ancestor: %lld\n", (long long)allPairs, (long long)sharedPairs);
    std::vector<Pair> pairs;
    for (const Pair &p : {nearest, farthest, unrelated})
        if (p.p1 != 0)
            pairs.push_back(p);
    // The cost of a fruitless walk is that of climbing a deep ancestry to its top: a deepest
    // person against a person without parents who is none of its ancestors.
    for (qint32 c = 1; c <= pedigree.largestCode(); ++c)
        if (pedigree.contains(c) && pedigree.father(c) == 0 && pedigree.mother(c) == 0
            && !std::binary_search(ancestors[0].begin(), ancestors[0].end(), std::pair<qint32, int>(c, 0),
                                   [](const auto &a, const auto &b) { return a.first < b.first; })) {
            pairs.push_back({"deep_vs_parentless", sample[0], c, -1});
            break;
        }
    // sample[0] against sample[1] of the third copy is unrelated; against its own second copy
    // it meets at the joined founder.
    const qint32 offset = pedigree.largestCode();
    const std::vector<PedigreeLink> links = bench::tripledLinks(pedigree, bench::maleLineTop(pedigree, sample[0]));
    g_copies = std::make_unique<Pedigree>(links);
    std::vector<int> seenTwice(size_t(g_copies->largestCode()) + 1, 0);
    const auto first = ancestorsOf(*g_copies, sample[0], seenTwice);
    const Pair acrossUnrelated{"copies_unrelated", sample[0], sample[1] + 2 * offset,
                               meetingDistance(first, ancestorsOf(*g_copies, sample[1] + 2 * offset, seenTwice)),
                               g_copies.get()};
    const Pair acrossAtTop{"copies_related_at_top", sample[0], sample[0] + offset,
                           meetingDistance(first, ancestorsOf(*g_copies, sample[0] + offset, seenTwice)),
                           g_copies.get()};
    pairs.push_back(acrossUnrelated);
    pairs.push_back(acrossAtTop);
    if (unrelated.p1 == 0)
        std::fprintf(stderr, "no unrelated pair among the sampled deepest persons (their male lines come from "
                             "%zu founders); the least related pair is related_far\n", tops.size());
    for (const Pair &p : pairs)
        std::fprintf(stderr, "%s: %d and %d, nearest common ancestor %lld generations (sum of both sides)\n", p.name,
                     p.p1, p.p2, (long long)p.meeting);
    return pairs;
}

// The yardstick: each distinct (ancestor, generation) pair of both persons visited once.
qint64 distinctGenerationPairs(const Pedigree &pedigree, qint32 p1, qint32 p2)
{
    qint64 visited = 0;
    std::unordered_set<qint32> layer, next;
    for (const qint32 person : {p1, p2}) {
        layer = {person};
        while (!layer.empty()) {
            next.clear();
            for (const qint32 c : layer)
                for (const qint32 p : {pedigree.father(c), pedigree.mother(c)})
                    if (p > 0)
                        next.insert(p);
            visited += qint64(next.size());
            layer.swap(next);
        }
    }
    return visited;
}

void BM_PedigreeLoad(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(g_loadSeconds);
    state.counters["persons"] = double(g_pedigree->size());
    state.counters["largest_code"] = double(g_pedigree->largestCode());
}

void BM_LcaWalk(benchmark::State &state, Pair pair)
{
    LcaWalk walk(pair.links());
    LcaTrace trace;
    for (auto _ : state) {
        trace = walk.run(pair.p1, pair.p2);
        benchmark::DoNotOptimize(trace.ancestors.data());
    }
    state.counters["V1+V2"] = double(trace.statistics.v1 + trace.statistics.v2);
    state.counters["G1"] = double(trace.statistics.g1);
    state.counters["G2"] = double(trace.statistics.g2);
    state.counters["ancestors"] = double(trace.ancestors.size());
    state.counters["distinct_pairs"] = double(distinctGenerationPairs(pair.links(), pair.p1, pair.p2));
    state.SetLabel(trace.outcome == LcaOutcome::Found ? "found" : trace.outcome == LcaOutcome::None ? "none" : "stopped");
}

void BM_DistinctPairsPass(benchmark::State &state, Pair pair)
{
    qint64 visited = 0;
    for (auto _ : state) {
        visited = distinctGenerationPairs(pair.links(), pair.p1, pair.p2);
        benchmark::DoNotOptimize(visited);
    }
    state.counters["distinct_pairs"] = double(visited);
}

// The kinship through the walk's first common ancestor: fewest generations, blood and lines.
void BM_KinshipDegree(benchmark::State &state, Pair pair)
{
    const LcaTrace trace = LcaWalk(pair.links()).run(pair.p1, pair.p2);
    if (trace.ancestors.empty()) {
        state.SkipWithError("no common ancestor");
        return;
    }
    std::optional<KinshipDegree> degree;
    for (auto _ : state) {
        degree = CommonAncestorSearch::kinshipDegree(pair.links(), pair.p1, pair.p2, trace.ancestors.front());
        benchmark::DoNotOptimize(degree);
    }
    if (degree) {
        state.counters["n1"] = degree->n1;
        state.counters["n2"] = degree->n2;
    }
}

// Resident memory of this process in bytes.
qint64 residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    qint64 pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

void BM_LiteralWalk(benchmark::State &state, Pair pair)
{
    if (qEnvironmentVariable("LINEO_BENCH_LITERAL") != u"1"_s) {
        state.SkipWithError("skipped: set LINEO_BENCH_LITERAL=1 to run the literal walk");
        return;
    }
    // Its frontiers hold every ancestry path, so besides the deadline a cap on memory ends it
    // before the machine runs out.
    constexpr qint64 MemoryCap = qint64(6) << 30;
    LcaTrace trace;
    bool finished = true;
    bool overMemory = false;
    for (auto _ : state) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        qint64 entries = 0;
        trace = test::literalLcaWalk(pair.links(), pair.p1, pair.p2, [&] {
            if ((++entries & 0xFFFF) != 0)
                return false;
            overMemory = residentBytes() > MemoryCap;
            return overMemory || std::chrono::steady_clock::now() > deadline;
        });
        finished = trace.outcome != LcaOutcome::Stopped;
    }
    state.counters["V1+V2"] = double(trace.statistics.v1 + trace.statistics.v2);
    state.counters["G1"] = double(trace.statistics.g1);
    state.counters["G2"] = double(trace.statistics.g2);
    state.counters["finished"] = finished ? 1 : 0;
    if (finished)
        state.counters["same_as_LcaWalk"] = trace == LcaWalk(pair.links()).run(pair.p1, pair.p2) ? 1 : 0;
    state.SetLabel(finished ? "finished" : overMemory ? "stopped at 6 GB of memory" : "did not finish in 10 min");
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The working copy of the shared file is the one the search benchmark builds.
    std::unique_ptr<LineoDatabase> db(bench::openDatabase(bench::personFile(), u"cache-search"_s));
    QElapsedTimer timer;
    timer.start();
    g_pedigree = std::make_unique<Pedigree>(Pedigree::load(*db->workingCopy()));
    g_loadSeconds = double(timer.nsecsElapsed()) / 1e9;

    benchmark::RegisterBenchmark("PedigreeLoad", BM_PedigreeLoad)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    for (const Pair &pair : choosePairs(*g_pedigree)) {
        const std::string suffix = std::string("/") + pair.name;
        benchmark::RegisterBenchmark(("LcaWalk" + suffix).c_str(), BM_LcaWalk, pair)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DistinctPairsPass" + suffix).c_str(), BM_DistinctPairsPass, pair)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("KinshipDegree" + suffix).c_str(), BM_KinshipDegree, pair)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("LiteralWalk" + suffix).c_str(), BM_LiteralWalk, pair)
            ->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
