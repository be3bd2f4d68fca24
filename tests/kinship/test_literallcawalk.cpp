// The common-ancestor walk on small hand-made pedigrees, each result worked out by hand from
// the order of the search: marks, child links, counts and the two lines of descent. Both the
// literal reference walk and LcaWalk must give it.
#include "lcatraceprinter.h"
#include "literallcawalk.h"

#include "kinship/lcawalk.h"
#include "kinship/pedigree.h"

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;

namespace {

// Two grandparents 1, 2 with sons 3 and 4; 3 and 5 have 7 and 8, 4 and 6 have 9, 3 and 11
// have 10. Sisters 12 and 13 (of 14, 15) are the mothers of 16 and 18. 20 and 30 have no
// parents; 23 and 24 only parent codes above the largest code, 25 parents that are not in
// the table (21, 22). 27 has only a mother, 12; 28 only a father, 16. Largest code 30.
const Pedigree &family()
{
    static const Pedigree p(std::vector<PedigreeLink>{
        {1, 0, 0},   {2, 0, 0},   {3, 1, 2},   {4, 1, 2},   {5, 0, 0},   {6, 0, 0},
        {7, 3, 5},   {8, 3, 5},   {9, 4, 6},   {10, 3, 11}, {11, 0, 0},  {12, 14, 15},
        {13, 14, 15}, {14, 0, 0}, {15, 0, 0},  {16, 17, 12}, {17, 0, 0}, {18, 19, 13},
        {19, 0, 0},  {20, 0, 0},  {27, 0, 12}, {28, 16, 0},  {23, 1000001, 5000}, {24, 1000001, 31}, {25, 21, 22}, {30, 0, 0},
    });
    return p;
}

// Collapse: 1's father 2 is the son of 4, whose parents 6 and 7 are also the parents of 1's
// mother 3. Side 1's second climb first re-links 6 to 4 (as 4's father), then meets 8 as
// 6's father; 8 is the paternal grandfather of 9. The path from 6 therefore runs 6, 4, 2.
const Pedigree &collapse()
{
    static const Pedigree p(std::vector<PedigreeLink>{
        {1, 2, 3}, {2, 4, 5}, {3, 6, 7}, {4, 6, 7}, {5, 0, 0}, {6, 8, 11},
        {7, 0, 0}, {8, 0, 0}, {9, 10, 0}, {10, 8, 0}, {11, 0, 0},
    });
    return p;
}

// Cyclic data: 2 and 3 are each other's father; 4 is 3's mother and 5's father. The second
// climb re-links 2 to 3, so the line of descent from 3 would run 3, 2, 3, ...
const Pedigree &cyclic()
{
    static const Pedigree p(std::vector<PedigreeLink>{
        {1, 2, 0}, {2, 3, 0}, {3, 2, 4}, {4, 0, 0}, {5, 4, 0},
    });
    return p;
}

struct Case
{
    const char *name;
    const Pedigree &(*pedigree)();
    qint32 p1, p2;
    LcaTrace expected;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name << " (" << c.p1 << ", " << c.p2 << ')';
}

LcaTrace found(LcaStatistics s, std::vector<qint32> ancestors, std::vector<qint32> path1 = {},
               std::vector<qint32> path2 = {})
{
    return {LcaOutcome::Found, s, std::move(ancestors), std::move(path1), std::move(path2)};
}

LcaTrace none(LcaStatistics s)
{
    return {LcaOutcome::None, s, {}, {}, {}};
}

// Statistics are {G1, G2, V1, V2}.
const Case cases[] = {
    // Both parents met by the start checks, father first; no path seeds.
    {"FullSiblings", family, 7, 8, found({1, 1, 1, 1}, {3, 5})},
    {"SecondIsFathersOfFirst", family, 7, 3, found({1, 1, 1, 1}, {3})},
    {"FirstIsFatherOfSecond", family, 3, 7, found({1, 1, 1, 1}, {3})},
    // Side 1 meets 1 as 3's father; 1 has no child link, so path 2 is seeded with 0 and
    // emptied; 2 is then only marked. Side 2 ([0, 0]) examines its first entry and is done.
    {"SecondIsPaternalGrandfather", family, 7, 1, found({2, 1, 4, 1}, {1}, {3}, {})},
    // Side 1 marks 1 and 2 through 3; side 2 meets them through 4.
    {"CousinsThroughFathers", family, 7, 9, found({2, 2, 5, 4}, {1, 2}, {3}, {4})},
    {"CousinsThroughMothers", family, 16, 18, found({2, 2, 5, 5}, {14, 15}, {12}, {13})},
    {"HalfSiblings", family, 7, 10, found({1, 1, 1, 1}, {3})},
    // Side 2 is exhausted at once; side 1 climbs to 1 and 2 and is exhausted a pass later.
    {"NoRecordedParents", family, 7, 20, none({2, 1, 7, 1})},
    // The second mark wins, both sides start from 3 and 5: met by the start checks.
    {"SameCodeTwice", family, 7, 7, found({1, 1, 1, 1}, {3, 5})},
    // The uncle's parents are the niece's grandparents; the link of 1 is the uncle himself,
    // so only the niece's side has a path.
    {"UncleAndNiece", family, 4, 7, found({1, 2, 3, 4}, {1, 2}, {}, {3})},
    // Side 1 meets in its first climb; side 2 still examines its first entry 1.
    {"NieceAndUncle", family, 7, 4, found({2, 1, 4, 2}, {1, 2}, {3}, {})},
    // Side 1 meets 12 (link 27, so no path 2); side 2's first entry is its missing father:
    // not counted, and the climb ends there without reaching 12's parents.
    {"SideTwoFirstEntryMissing", family, 28, 27, found({2, 1, 4, 1}, {12}, {16}, {})},
    {"CollapseLongWay", collapse, 1, 9, found({3, 2, 14, 4}, {8}, {6, 4, 2}, {10})},
    {"CyclicPathStops", cyclic, 1, 5, found({3, 1, 6, 2}, {4}, {3, 2}, {})},
    {"BothAbsentInRange", family, 21, 26, none({0, 0, 0, 0})},
    {"BothAbsentAboveLargest", family, 40, 1000001, none({0, 0, 0, 0})},
    // Codes of 0 or less are no persons; they must not index the per-code tables.
    {"CodesNotAboveZero", family, -3, 0, none({0, 0, 0, 0})},
    {"SecondAbsent", family, 7, 26, none({2, 0, 7, 0})},
    // Parents above the largest code read as none: both first frontiers are [0, 0].
    {"ParentsAboveLargest", family, 23, 24, none({1, 1, 1, 1})},
    // 25's parents are counted but not in the table.
    {"ParentsNotInTable", family, 25, 7, none({1, 2, 3, 7})},
};

class HandCase : public ::testing::TestWithParam<Case>
{
};

TEST_P(HandCase, LiteralWalk)
{
    const Case &c = GetParam();
    EXPECT_EQ(literalLcaWalk(c.pedigree(), c.p1, c.p2), c.expected);
}

TEST_P(HandCase, LcaWalk)
{
    const Case &c = GetParam();
    LcaWalk walk(c.pedigree());
    EXPECT_EQ(walk.run(c.p1, c.p2), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Kinship, HandCase, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(LiteralWalkStop, StopsBeforeAnEntry)
{
    EXPECT_EQ(literalLcaWalk(family(), 7, 9, [] { return true; }).outcome, LcaOutcome::Stopped);
    // 7 and 20 need six entries in all (two on each of side 1's climbs and on side 2's one);
    // a budget of five stops the run, six let it finish.
    for (int budget : {5, 6}) {
        int left = budget;
        const LcaTrace t = literalLcaWalk(family(), 7, 20, [&left] { return left-- == 0; });
        EXPECT_EQ(t.outcome, budget == 5 ? LcaOutcome::Stopped : LcaOutcome::None) << budget;
    }
}

TEST(LcaWalkStop, StopFromProgressThenNormalRun)
{
    LcaWalk walk(family());
    int calls = 0;
    walk.setProgress([&](const LcaStatistics &) {
        ++calls;
        walk.requestStop();
    });
    EXPECT_EQ(walk.run(7, 20).outcome, LcaOutcome::Stopped);
    EXPECT_GT(calls, 0);
    walk.setProgress({});
    EXPECT_EQ(walk.run(7, 20), none({2, 1, 7, 1}));
}

TEST(LcaWalkStop, StopBeforeRunEndsOnlyThatRun)
{
    LcaWalk walk(family());
    walk.requestStop();
    EXPECT_EQ(walk.run(7, 9).outcome, LcaOutcome::Stopped);
    EXPECT_EQ(walk.run(7, 9), found({2, 2, 5, 4}, {1, 2}, {3}, {4}));
}

} // namespace
