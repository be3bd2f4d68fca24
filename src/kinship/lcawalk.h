#pragma once
// The common-ancestor walk: both persons' ancestries are climbed one generation at a time,
// alternately, until the climbs first meet; then the common ancestors met there and the two
// lines of descent are reported.
//
// The result is that of the plain walk whose frontiers keep every ancestry path (an ancestor
// reached through k lines is examined k times), statistics included. That walk's frontier of
// generation d is every path of length d in depth-first order, father before mother; this one
// keeps each generation as its distinct persons with their path counts, in the order of their
// first path, plus the order of their last path for the child links. Its cost grows with the
// number of distinct (ancestor, generation) pairs, not with the number of paths.
//
// Rules where the plain walk leaves a choice:
// - a person not in Names01 has no parents: that side is exhausted after its first climb;
// - a frontier entry of 0 (a missing parent of the person) is not counted and has no parents;
// - the climb in which the meeting happens ends after that entry and still counts as a
//   generation climbed; the meeting is tested after every entry, also after a 0 or an
//   absent one, so after the meeting the other side examines exactly its first entry;
// - a line of descent stops where it would visit a person twice, and a side stops climbing
//   once it has climbed more generations than it has reached persons: both can only happen
//   when someone is recorded as their own ancestor.

#include "lcatrace.h"

#include <atomic>
#include <functional>

namespace lineo {

class Pedigree;

class LcaWalk
{
public:
    // Called between entries with the statistics so far; the caller may let window messages
    // through here and call requestStop().
    using Progress = std::function<void(const LcaStatistics &)>;

    explicit LcaWalk(const Pedigree &pedigree) : m_pedigree(pedigree) {}

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // Ends the running walk before its next entry with the outcome Stopped. Any thread.
    void requestStop() { m_stop.store(true, std::memory_order_relaxed); }

    // The walk for person codes p1 and p2 (a code of 0 or less is a person not in the table).
    // A stop requested before the call or during it ends this run; the request is cleared
    // when the run ends.
    LcaTrace run(qint32 p1, qint32 p2);

private:
    const Pedigree &m_pedigree;
    Progress m_progress;
    std::atomic<bool> m_stop{false};
};

} // namespace lineo
