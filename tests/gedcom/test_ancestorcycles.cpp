// Groups of persons who are their own ancestors, each with a shortest cycle through its
// first person; deep ancestries without recursion.
#include "gedcom/ancestorcycles.h"

#include <gtest/gtest.h>

using namespace lineo::gedcom;

namespace {

struct Found
{
    std::vector<int> path;
    int groupSize;
    bool operator==(const Found &) const = default;
};

std::vector<Found> found(const std::vector<int> &father, const std::vector<int> &mother)
{
    std::vector<Found> out;
    for (const AncestorCycle &c : findAncestorCycles(father, mother))
        out.push_back({c.path, c.groupSize});
    return out;
}

void PrintTo(const Found &f, std::ostream *os)
{
    *os << '{';
    for (const int p : f.path)
        *os << p << ' ';
    *os << "| " << f.groupSize << '}';
}

TEST(AncestorCycles, SmallGraphs)
{
    struct Case
    {
        const char *name;
        std::vector<int> father, mother;
        std::vector<Found> expected;
    };
    const Case cases[] = {
        {"none", {}, {}, {}},
        {"a tree", {1, 3, -1, -1}, {2, -1, -1, -1}, {}},
        {"own father", {0}, {-1}, {{{0, 0}, 1}}},
        {"own mother beside a tree", {-1, -1}, {-1, 1}, {{{1, 1}, 1}}},
        {"father and son", {1, 0}, {-1, -1}, {{{0, 1, 0}, 2}}},
        // 0 -> mother 2 -> father 0 is shorter than 0 -> father 1 -> father 3 -> father 0.
        {"crossing", {1, 3, 0, 0}, {2, -1, -1, -1}, {{{0, 2, 0}, 4}}},
        // Two groups, listed by their first person; the child of a cycle is outside it.
        {"two groups and a child", {-1, 4, -1, 2, 1, 3}, {-1, -1, 3, -1, -1, -1}, {{{1, 4, 1}, 2}, {{2, 3, 2}, 2}}},
        {"a parent out of range reads as none", {7, -5}, {-1, -1}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(found(c.father, c.mother), c.expected) << c.name;
}

TEST(AncestorCycles, DeepAncestries)
{
    constexpr int N = 1000000;
    std::vector<int> father(N), mother(N, -1);
    for (int p = 0; p < N; ++p)
        father[size_t(p)] = p + 1 < N ? p + 1 : -1;
    EXPECT_TRUE(findAncestorCycles(father, mother).empty());

    father.back() = 0; // the last one's father is the first: one ring of everybody
    const std::vector<AncestorCycle> ring = findAncestorCycles(father, mother);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].groupSize, N);
    ASSERT_EQ(ring[0].path.size(), size_t(N) + 1);
    for (int i = 0; i <= N; ++i)
        ASSERT_EQ(ring[0].path[size_t(i)], i % N) << i;
}

} // namespace
