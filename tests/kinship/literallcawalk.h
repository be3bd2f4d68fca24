#pragma once
// The common-ancestor walk done the plain way, as a reference for LcaWalk: the frontiers are
// lists of codes that keep an ancestor once for every line through which it is reached, the
// side marks and child links are one entry per code, and every step runs in the order of the
// window's search. Slow on pedigrees with much collapse (the frontier of generation d holds
// every ancestry path of length d); meant for tests and benchmarks.
//
// Its choices where the plain walk is open are those of LcaWalk:
// - a person not in Names01 has no parents (no first frontier, no count); its mark is still
//   set when its code fits the tables;
// - a frontier entry of 0 is neither counted nor climbed;
// - the meeting ends the climb after the entry at which it happened; that climb still counts
//   as a generation, and side 2 still climbs in that pass (so it examines its first entry);
// - a line of descent stops where it would visit a person twice (only with cyclic data).
// Unlike LcaWalk it has no guard against cyclic ancestry while climbing: on such data it runs
// until the stop callback ends it.

#include "kinship/lcatrace.h"
#include "kinship/pedigree.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace lineo::test {

// stopRequested is asked before every frontier entry; true ends the run as Stopped (with the
// statistics and rows so far and no paths).
inline LcaTrace literalLcaWalk(const Pedigree &pedigree, qint32 p1, qint32 p2,
                               const std::function<bool()> &stopRequested = {})
{
    LcaTrace trace;
    const qint32 largest = pedigree.largestCode();
    const auto fits = [largest](qint32 code) { return code >= 0 && code <= largest; };
    std::vector<std::uint8_t> mark(size_t(largest) + 1, 0);
    std::vector<qint32> link(size_t(largest) + 1, 0);
    std::vector<qint32> frontier[2];
    std::vector<qint32> next[2];
    bool exhausted[2] = {false, false};
    bool met = false;
    qint64 *generations[2] = {&trace.statistics.g1, &trace.statistics.g2};
    qint64 *examined[2] = {&trace.statistics.v1, &trace.statistics.v2};
    std::vector<qint32> *paths[2] = {&trace.path1, &trace.path2};
    const qint32 persons[2] = {p1, p2};

    if (fits(p1))
        mark[size_t(p1)] = 1;
    if (fits(p2))
        mark[size_t(p2)] = 2;

    // The person's parents become the first frontier; the start checks follow for both sides.
    qint32 parents[2][2] = {{0, 0}, {0, 0}};
    for (int s = 0; s < 2; ++s) {
        const qint32 p = persons[s];
        if (!pedigree.contains(p))
            continue;
        parents[s][0] = pedigree.father(p);
        parents[s][1] = pedigree.mother(p);
        frontier[s] = {parents[s][0], parents[s][1]};
        *examined[s] = 1;
        *generations[s] = 1;
        link[size_t(parents[s][0])] = p;
        link[size_t(parents[s][1])] = p;
    }
    for (int s = 0; s < 2; ++s) {
        if (!pedigree.contains(persons[s]))
            continue;
        const std::uint8_t own = std::uint8_t(s + 1), other = std::uint8_t(2 - s);
        for (const qint32 n : parents[s]) {
            if (mark[size_t(n)] != other) {
                mark[size_t(n)] = own;
            } else if (n > 0) {
                trace.ancestors.push_back(n);
                met = true;
            }
        }
    }

    for (;;) {
        if (met)
            break;
        if (exhausted[0] && exhausted[1]) {
            trace.outcome = LcaOutcome::None;
            return trace;
        }
        for (int s = 0; s < 2; ++s) {
            if (exhausted[s])
                continue;
            const int t = 1 - s;
            const std::uint8_t own = std::uint8_t(s + 1), other = std::uint8_t(t + 1);
            qint64 &vs = *examined[s];
            std::vector<qint32> &out = next[s];
            out.clear();
            out.reserve(frontier[s].size() * 2);
            for (const qint32 x : frontier[s]) {
                if (stopRequested && stopRequested()) {
                    trace.outcome = LcaOutcome::Stopped;
                    return trace;
                }
                if (x > 0) {
                    ++vs;
                    if (pedigree.contains(x)) {
                        for (const qint32 n : {pedigree.father(x), pedigree.mother(x)}) {
                            if (n <= 0)
                                continue;
                            ++vs;
                            out.push_back(n);
                            if (mark[size_t(n)] == other) {
                                trace.ancestors.push_back(n);
                                if (!met) {
                                    paths[s]->push_back(x);
                                    if (link[size_t(n)] != persons[t])
                                        paths[t]->push_back(link[size_t(n)]);
                                }
                                met = true;
                            } else {
                                mark[size_t(n)] = own;
                                link[size_t(n)] = x;
                            }
                        }
                    }
                }
                if (met)
                    break;
            }
            if (out.empty()) {
                exhausted[s] = true;
            } else {
                ++*generations[s];
                frontier[s].swap(out);
            }
        }
    }

    // Each path runs down the child links from its seed to the person.
    for (int s = 0; s < 2; ++s) {
        std::vector<qint32> &path = *paths[s];
        if (path.empty())
            continue;
        for (;;) {
            const qint32 c = path.back();
            if (c < 1) {
                path.pop_back();
                break;
            }
            const qint32 d = fits(c) ? link[size_t(c)] : 0;
            if (d == persons[s] || std::find(path.begin(), path.end(), d) != path.end())
                break;
            path.push_back(d);
        }
    }
    trace.outcome = LcaOutcome::Found;
    return trace;
}

} // namespace lineo::test
