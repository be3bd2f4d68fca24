#include "lcawalk.h"

#include "pedigree.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace lineo {

namespace {

constexpr qint32 NoIndex = -1;
constexpr quint64 Saturated = std::numeric_limits<quint64>::max();

quint64 add(quint64 a, quint64 b)
{
    quint64 sum;
    return __builtin_add_overflow(a, b, &sum) ? Saturated : sum;
}

qint64 statistic(quint64 value)
{
    return qint64(std::min<quint64>(value, quint64(std::numeric_limits<qint64>::max())));
}

// One generation of a side: its distinct persons in the order of their first path from the
// person (father before mother at every step).
struct Layer
{
    std::vector<qint32> code;
    std::vector<quint64> paths;        // number of paths from the person
    std::vector<qint32> firstChild;    // index, in the generation below, of the child on the first path
    std::vector<qint32> fatherAt;      // index of the father in the generation above, or NoIndex
    std::vector<qint32> motherAt;

    qint32 size() const { return qint32(code.size()); }
    qint32 add(qint32 person, qint32 child)
    {
        code.push_back(person);
        paths.push_back(0);
        firstChild.push_back(child);
        fatherAt.push_back(NoIndex);
        motherAt.push_back(NoIndex);
        return size() - 1;
    }
};

// Person code → index in the generation being built; open addressing, rebuilt per generation.
class CodeIndex
{
public:
    void reset(size_t expected)
    {
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        m_mask = capacity - 1;
        m_codes.assign(capacity, 0);
        m_indexes.resize(capacity);
    }
    // The index of code, or NoIndex after reserving its slot in *slot.
    qint32 find(qint32 code, size_t *slot) const
    {
        size_t s = (quint32(code) * 0x9E3779B1u) & m_mask;
        while (m_codes[s] != 0) {
            if (m_codes[s] == code)
                return m_indexes[s];
            s = (s + 1) & m_mask;
        }
        *slot = s;
        return NoIndex;
    }
    void insert(size_t slot, qint32 code, qint32 index)
    {
        m_codes[slot] = code;
        m_indexes[slot] = index;
    }

private:
    size_t m_mask = 0;
    std::vector<qint32> m_codes;
    std::vector<qint32> m_indexes;
};

struct Side
{
    qint32 person = 0;
    bool found = false;
    std::vector<Layer> layers;          // layers[0] is the person; the last one is the frontier
    std::vector<qint32> lastOrder;      // frontier indices, latest last path first
    qint32 firstEntry = 0;              // the father of the person: first entry of the first frontier
    quint64 generations = 0;
    quint64 examined = 0;
    quint64 reached = 0;                // persons this side marked
    bool exhausted = false;
};

class Walk
{
public:
    Walk(const Pedigree &pedigree, qint32 p1, qint32 p2, const LcaWalk::Progress &progress,
         std::atomic<bool> &stop)
        : m_pedigree(pedigree), m_progress(progress), m_stop(stop)
    {
        m_side[0].person = p1;
        m_side[1].person = p2;
    }

    LcaTrace run();

private:
    enum class Climb { Done, Stopped };

    void start();
    void startSide(int s);
    void checkAtStart(int s, qint32 code);
    Climb climb(int s);
    Climb extraEntry(int s);
    void finishMeeting(int s, qint32 meetIndex, quint64 examinedBefore);
    void completePath(std::vector<qint32> &path, qint32 person) const;

    bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }
    void report()
    {
        if (m_progress)
            m_progress(statistics());
    }
    LcaStatistics statistics() const
    {
        return {statistic(m_side[0].generations), statistic(m_side[1].generations),
                statistic(m_side[0].examined), statistic(m_side[1].examined)};
    }
    quint8 &mark(qint32 code) { return m_marks[size_t(code)]; }
    qint32 &link(qint32 code) { return m_links[size_t(code)]; }
    void markFor(int s, qint32 code)
    {
        if (mark(code) == 0)
            ++m_side[s].reached;
        mark(code) = quint8(s + 1);
    }

    const Pedigree &m_pedigree;
    const LcaWalk::Progress &m_progress;
    std::atomic<bool> &m_stop;
    std::vector<quint8> m_marks;     // 0, or the side (1, 2) that reached the code first
    std::vector<qint32> m_links;     // the child through whom the code was reached last
    Side m_side[2];
    CodeIndex m_index;
    bool m_met = false;
    LcaTrace m_trace;
};

LcaTrace Walk::run()
{
    start();
    for (;;) {
        report();
        if (stopRequested()) {
            m_trace.outcome = LcaOutcome::Stopped;
            break;
        }
        if (m_met) {
            m_trace.outcome = LcaOutcome::Found;
            completePath(m_trace.path1, m_side[0].person);
            completePath(m_trace.path2, m_side[1].person);
            break;
        }
        if (m_side[0].exhausted && m_side[1].exhausted) {
            m_trace.outcome = LcaOutcome::None;
            break;
        }
        bool stopped = false;
        for (int s = 0; s < 2 && !stopped; ++s)
            if (!m_side[s].exhausted)
                stopped = (m_met ? extraEntry(s) : climb(s)) == Climb::Stopped;
        if (stopped) {
            m_trace.outcome = LcaOutcome::Stopped;
            break;
        }
    }
    m_trace.statistics = statistics();
    return m_trace;
}

void Walk::start()
{
    const size_t n = size_t(m_pedigree.largestCode()) + 1;
    m_marks.assign(n, 0);
    m_links.assign(n, 0);
    for (int s = 0; s < 2; ++s)
        if (m_side[s].person > 0 && m_side[s].person <= m_pedigree.largestCode())
            mark(m_side[s].person) = quint8(s + 1);
    startSide(0);
    startSide(1);
    for (int s = 0; s < 2; ++s) {
        if (!m_side[s].found)
            continue;
        checkAtStart(s, m_pedigree.father(m_side[s].person));
        checkAtStart(s, m_pedigree.mother(m_side[s].person));
    }
}

// The person's parents become the first frontier.
void Walk::startSide(int s)
{
    Side &side = m_side[s];
    Layer person;
    person.add(side.person, NoIndex);
    person.paths[0] = 1;
    side.layers.push_back(std::move(person));
    side.found = m_pedigree.contains(side.person);
    if (!side.found)
        return;
    const qint32 father = m_pedigree.father(side.person);
    const qint32 mother = m_pedigree.mother(side.person);
    side.firstEntry = father;
    side.examined = 1;
    side.generations = 1;
    link(father) = side.person;
    link(mother) = side.person;

    Layer parents;
    Layer &self = side.layers[0];
    if (father > 0) {
        self.fatherAt[0] = parents.add(father, 0);
        parents.paths[0] = 1;
    }
    if (mother > 0) {
        if (mother == father) {
            self.motherAt[0] = 0;
            parents.paths[0] = 2;
        } else {
            self.motherAt[0] = parents.add(mother, 0);
            parents.paths.back() = 1;
        }
    }
    if (self.motherAt[0] != NoIndex)
        side.lastOrder.push_back(self.motherAt[0]);
    if (self.fatherAt[0] != NoIndex && self.fatherAt[0] != self.motherAt[0])
        side.lastOrder.push_back(self.fatherAt[0]);
    side.layers.push_back(std::move(parents));
}

void Walk::checkAtStart(int s, qint32 code)
{
    const quint8 other = quint8(2 - s);
    if (mark(code) != other) {
        if (code > 0)
            markFor(s, code);
    } else if (code > 0) {
        m_trace.ancestors.push_back(code);
        m_met = true;
    }
}

Walk::Climb Walk::climb(int s)
{
    Side &side = m_side[s];
    const quint8 other = quint8(2 - s);
    if (!side.found) {
        side.exhausted = true;
        return Climb::Done;
    }
    Layer &current = side.layers.back();
    const quint64 examinedBefore = side.examined;
    Layer next;
    m_index.reset(size_t(current.size()) * 2);
    quint64 entries = 0;
    qint32 meetIndex = NoIndex;
    for (qint32 i = 0; i < current.size(); ++i) {
        if (stopRequested())
            return Climb::Stopped;
        report();
        const qint32 x = current.code[size_t(i)];
        const quint64 paths = current.paths[size_t(i)];
        side.examined = add(side.examined, paths);
        const qint32 parents[2] = {m_pedigree.father(x), m_pedigree.mother(x)};
        for (int p = 0; p < 2; ++p) {
            const qint32 n = parents[p];
            if (n <= 0)
                continue;
            side.examined = add(side.examined, paths);
            ++entries;
            if (mark(n) == other) {
                m_trace.ancestors.push_back(n);
                if (!m_met) {
                    (s == 0 ? m_trace.path1 : m_trace.path2).push_back(x);
                    if (link(n) != m_side[1 - s].person)
                        (s == 0 ? m_trace.path2 : m_trace.path1).push_back(link(n));
                    meetIndex = i;
                }
                m_met = true;
                continue;
            }
            markFor(s, n);
            size_t slot = 0;
            qint32 at = m_index.find(n, &slot);
            if (at == NoIndex) {
                at = next.add(n, i);
                m_index.insert(slot, n, at);
            }
            next.paths[size_t(at)] = add(next.paths[size_t(at)], paths);
            (p == 0 ? current.fatherAt : current.motherAt)[size_t(i)] = at;
        }
        if (m_met)
            break;
    }
    if (entries == 0) {
        side.exhausted = true;
        return Climb::Done;
    }
    ++side.generations;
    if (m_met) {
        side.layers.push_back(std::move(next));
        finishMeeting(s, meetIndex, examinedBefore);
        return Climb::Done;
    }

    // The child links of the new generation: each person's child on its last path.
    std::vector<char> emitted(next.code.size(), 0);
    std::vector<qint32> nextOrder;
    nextOrder.reserve(next.code.size());
    for (const qint32 i : side.lastOrder) {
        for (const qint32 at : {current.motherAt[size_t(i)], current.fatherAt[size_t(i)]}) {
            if (at == NoIndex || emitted[size_t(at)])
                continue;
            emitted[size_t(at)] = 1;
            nextOrder.push_back(at);
            link(next.code[size_t(at)]) = current.code[size_t(i)];
        }
    }
    side.lastOrder = std::move(nextOrder);
    side.layers.push_back(std::move(next));
    // A path longer than the persons it can pass through has a person twice on it.
    if (side.generations > side.reached)
        side.exhausted = true;
    return Climb::Done;
}

// After the other side met, this side's climb examines only its first entry.
Walk::Climb Walk::extraEntry(int s)
{
    Side &side = m_side[s];
    const quint8 other = quint8(2 - s);
    if (!side.found) {
        side.exhausted = true;
        return Climb::Done;
    }
    const qint32 x = side.layers.size() == 2 ? side.firstEntry : side.layers.back().code[0];
    if (stopRequested())
        return Climb::Stopped;
    report();
    int entries = 0;
    if (x > 0) {
        side.examined = add(side.examined, 1);
        for (const qint32 n : {m_pedigree.father(x), m_pedigree.mother(x)}) {
            if (n <= 0)
                continue;
            side.examined = add(side.examined, 1);
            ++entries;
            if (mark(n) == other) {
                m_trace.ancestors.push_back(n);
            } else {
                markFor(s, n);
                link(n) = x;
            }
        }
    }
    if (entries == 0)
        side.exhausted = true;
    else
        ++side.generations;
    return Climb::Done;
}

// The meeting entry of side s is the person at meetIndex of the frontier (generation d): the
// first in the order of first paths with a parent the other side reached. The plain walk
// stops at that person's first path p. Here the entries before p are counted, and the child
// links set before p are found, from the generations below.
void Walk::finishMeeting(int s, qint32 meetIndex, quint64 examinedBefore)
{
    Side &side = m_side[s];
    std::vector<Layer> &layers = side.layers;
    const size_t d = layers.size() - 2;   // the frontier; layers[d + 1] is the partial next one
    Layer &frontier = layers[d];
    Layer &partial = layers[d + 1];

    // p: the index of its person in each generation, and whether each step is to the mother.
    std::vector<qint32> at(d + 1);
    at[d] = meetIndex;
    for (size_t k = d; k > 0; --k)
        at[k - 1] = layers[k].firstChild[size_t(at[k])];
    auto toMother = [&](size_t k) { return layers[k].fatherAt[size_t(at[k])] != at[k + 1]; };
    // The father passed over where p goes to the mother: every path through him precedes p.
    auto passedFather = [&](size_t k) { return toMother(k) ? layers[k].fatherAt[size_t(at[k])] : NoIndex; };

    // Paths of length d (before) and their parents (parentsBefore) that precede p: the upward
    // path counts of each passed-over father, ending at generation d and at d + 1.
    quint64 before = 0;
    quint64 parentsBefore = 0;
    {
        std::vector<quint64> toD(size_t(frontier.size()), 1);
        std::vector<quint64> toNext(size_t(frontier.size()));
        for (qint32 i = 0; i < frontier.size(); ++i) {
            const qint32 x = frontier.code[size_t(i)];
            toNext[size_t(i)] = quint64(m_pedigree.father(x) > 0) + quint64(m_pedigree.mother(x) > 0);
        }
        for (size_t j = d;; --j) {
            if (const qint32 f = passedFather(j - 1); f != NoIndex) {
                before = add(before, toD[size_t(f)]);
                parentsBefore = add(parentsBefore, toNext[size_t(f)]);
            }
            if (j == 1)
                break;
            const Layer &below = layers[j - 1];
            std::vector<quint64> belowD(size_t(below.size()), 0);
            std::vector<quint64> belowNext(size_t(below.size()), 0);
            for (qint32 i = 0; i < below.size(); ++i)
                for (const qint32 up : {below.fatherAt[size_t(i)], below.motherAt[size_t(i)]})
                    if (up != NoIndex) {
                        belowD[size_t(i)] = add(belowD[size_t(i)], toD[size_t(up)]);
                        belowNext[size_t(i)] = add(belowNext[size_t(i)], toNext[size_t(up)]);
                    }
            toD = std::move(belowD);
            toNext = std::move(belowNext);
        }
    }
    const qint32 meet = frontier.code[size_t(meetIndex)];
    const quint64 meetParents = quint64(m_pedigree.father(meet) > 0) + quint64(m_pedigree.mother(meet) > 0);
    side.examined = add(add(examinedBefore, add(before, 1)), add(parentsBefore, meetParents));

    // The persons of each generation that have a path before p, latest such path first: the
    // father passed over at that step, then the parents of the generation below in its order,
    // mother before father.
    std::vector<qint32> order;
    for (size_t k = 0; k < d; ++k) {
        const Layer &below = layers[k];
        std::vector<char> emitted(size_t(layers[k + 1].size()), 0);
        std::vector<qint32> up;
        if (const qint32 f = passedFather(k); f != NoIndex) {
            emitted[size_t(f)] = 1;
            up.push_back(f);
        }
        for (const qint32 i : order)
            for (const qint32 a : {below.motherAt[size_t(i)], below.fatherAt[size_t(i)]})
                if (a != NoIndex && !emitted[size_t(a)]) {
                    emitted[size_t(a)] = 1;
                    up.push_back(a);
                }
        order = std::move(up);
    }
    // The child links set in the meeting climb: the meeting person's own parents, then the
    // parents of the entries before it, each by the latest of them.
    std::vector<char> linked(size_t(partial.size()), 0);
    auto setLink = [&](qint32 a, qint32 child) {
        if (a != NoIndex && !linked[size_t(a)]) {
            linked[size_t(a)] = 1;
            link(partial.code[size_t(a)]) = child;
        }
    };
    setLink(frontier.motherAt[size_t(meetIndex)], meet);
    setLink(frontier.fatherAt[size_t(meetIndex)], meet);
    for (const qint32 i : order) {
        setLink(frontier.motherAt[size_t(i)], frontier.code[size_t(i)]);
        setLink(frontier.fatherAt[size_t(i)], frontier.code[size_t(i)]);
    }
}

// From the seed down the child links to the person's parent; a seed of 0 leaves it empty.
void Walk::completePath(std::vector<qint32> &path, qint32 person) const
{
    if (path.empty())
        return;
    std::unordered_set<qint32> seen{path.front()};
    for (;;) {
        const qint32 c = path.back();
        if (c < 1) {
            path.pop_back();
            return;
        }
        const qint32 child = c <= m_pedigree.largestCode() ? m_links[size_t(c)] : 0;
        if (child == person || !seen.insert(child).second)
            return;
        path.push_back(child);
    }
}

} // namespace

LcaTrace LcaWalk::run(qint32 p1, qint32 p2)
{
    Walk walk(m_pedigree, p1, p2, m_progress, m_stop);
    LcaTrace trace = walk.run();
    m_stop.store(false, std::memory_order_relaxed);
    return trace;
}

} // namespace lineo
