// LcaWalk against the literal reference walk, whole traces (statistics included), on many
// pairs: generated pedigrees with heavy collapse and broken links, and the royal pedigree of
// the shared data imported through our GEDCOM importer.
#include "lcatraceprinter.h"
#include "literallcawalk.h"

#include "db/connection/lineodatabase.h"
#include "gedcom/gedcomimporter.h"
#include "kinship/lcawalk.h"
#include "kinship/pedigree.h"
#include "support/oracle.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <thread>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

struct Tally
{
    int compared = 0;
    int met = 0;
    int differing = 0;
    int tooLong = 0;   // the literal walk ran past its entry budget
    qint64 largestCount = 0;   // the most persons examined in one compared run
};

// Compares the two walks on one pair; prints the first few differences in full.
void compare(const Pedigree &pedigree, LcaWalk &walk, qint32 p1, qint32 p2, Tally &tally, qint64 entryBudget = 0,
             const char *where = "")
{
    qint64 left = entryBudget;
    const LcaTrace literal = entryBudget > 0 ? literalLcaWalk(pedigree, p1, p2, [&left] { return left-- <= 0; })
                                             : literalLcaWalk(pedigree, p1, p2);
    if (literal.outcome == LcaOutcome::Stopped) {
        ++tally.tooLong;
        return;
    }
    const LcaTrace fast = walk.run(p1, p2);
    ++tally.compared;
    if (literal.outcome == LcaOutcome::Found)
        ++tally.met;
    tally.largestCount = std::max(tally.largestCount, literal.statistics.v1 + literal.statistics.v2);
    if (fast == literal)
        return;
    if (++tally.differing <= 10)
        ADD_FAILURE() << where << " pair " << p1 << ", " << p2 << "\n  literal: " << ::testing::PrintToString(literal)
                      << "\n  LcaWalk: " << ::testing::PrintToString(fast);
}

// A pedigree of a few small houses over 8 to 14 generations. Each generation has a handful
// of persons whose parents come from the generation above (now and then from two above, as
// in an uncle's marriage to his niece), so the same ancestors recur through many lines.
// Some parents are missing, some codes point above the largest code, some persons are
// referred to as parents but have no row. Codes are shuffled with gaps.
struct Generated
{
    std::vector<PedigreeLink> rows;
    std::vector<std::vector<qint32>> generations;   // the codes of each generation, all houses
    std::vector<qint32> absent;                     // codes used as parents that have no row
    qint32 largest = 0;
};

Generated generate(std::mt19937 &rng)
{
    auto chance = [&rng](double p) { return std::bernoulli_distribution(p)(rng); };
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    const int generationCount = 8 + pick(7);
    const int houses = 1 + pick(3);   // unrelated houses give pairs without a common ancestor
    struct Person
    {
        int generation, house;
        bool male;
        int father = -1, mother = -1;   // person indices
        bool aboveFather = false, aboveMother = false, present = true;
    };
    std::vector<Person> persons;
    std::vector<std::vector<std::vector<int>>> byGeneration(static_cast<size_t>(generationCount));
    for (auto &g : byGeneration)
        g.resize(size_t(houses));
    for (int g = 0; g < generationCount; ++g) {
        for (int h = 0; h < houses; ++h) {
            const int size = 2 + pick(6);
            for (int i = 0; i < size; ++i) {
                Person p{g, h, i % 2 == 0};
                auto parentFrom = [&](bool male) {
                    // Mostly the generation above; sometimes two above.
                    const int from = g >= 2 && chance(0.15) ? g - 2 : g - 1;
                    std::vector<int> fit;
                    for (int c : byGeneration[size_t(from)][size_t(h)])
                        if (persons[size_t(c)].male == male)
                            fit.push_back(c);
                    return fit.empty() || chance(0.1) ? -1 : fit[size_t(pick(int(fit.size())))];
                };
                if (g > 0) {
                    p.father = parentFrom(true);
                    p.mother = parentFrom(false);
                    p.aboveFather = chance(0.03);
                    p.aboveMother = chance(0.03);
                }
                p.present = !chance(0.05);
                byGeneration[size_t(g)][size_t(h)].push_back(int(persons.size()));
                persons.push_back(p);
            }
        }
    }
    // Codes 1..n*1.25 shuffled; the first n are used.
    const int n = int(persons.size());
    std::vector<qint32> codes(size_t(n + n / 4));
    std::iota(codes.begin(), codes.end(), 1);
    std::shuffle(codes.begin(), codes.end(), rng);
    codes.resize(size_t(n));

    Generated out;
    for (int i = 0; i < n; ++i)
        if (persons[size_t(i)].present)
            out.largest = std::max(out.largest, codes[size_t(i)]);
    auto parentCode = [&](int index, bool above) -> qint32 {
        if (above)
            return chance(0.5) ? 1000001 : out.largest + 1 + pick(10);
        return index < 0 ? 0 : codes[size_t(index)];
    };
    out.generations.resize(size_t(generationCount));
    for (int i = 0; i < n; ++i) {
        const Person &p = persons[size_t(i)];
        out.generations[size_t(p.generation)].push_back(codes[size_t(i)]);
        if (p.present)
            out.rows.push_back({codes[size_t(i)], parentCode(p.father, p.aboveFather), parentCode(p.mother, p.aboveMother)});
        else
            out.absent.push_back(codes[size_t(i)]);
    }
    return out;
}

TEST(LcaWalkEquality, GeneratedPedigrees)
{
    std::mt19937 rng(20261221);
    Tally tally;
    for (int round = 0; round < 800; ++round) {
        const Generated g = generate(rng);
        const Pedigree pedigree(g.rows);
        LcaWalk walk(pedigree);
        auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
        auto inGeneration = [&](size_t gen) { return g.generations[gen][pick(g.generations[gen].size())]; };
        const size_t last = g.generations.size() - 1;
        std::vector<std::pair<qint32, qint32>> pairs;
        for (int i = 0; i < 10; ++i)   // the youngest generation, mostly met through collapse
            pairs.emplace_back(inGeneration(last), inGeneration(last));
        for (int i = 0; i < 10; ++i)   // across generations
            pairs.emplace_back(inGeneration(pick(last + 1)), inGeneration(pick(last + 1)));
        for (int i = 0; i < 2; ++i) {   // near the top, where lines end
            const size_t a = pick(3), b = pick(last + 1);
            pairs.emplace_back(inGeneration(b), inGeneration(a));
        }
        const qint32 someone = inGeneration(last);
        pairs.emplace_back(someone, someone);
        if (!g.absent.empty()) {
            pairs.emplace_back(g.absent[pick(g.absent.size())], inGeneration(last));
            pairs.emplace_back(inGeneration(last), g.absent[pick(g.absent.size())]);
        }
        pairs.emplace_back(inGeneration(last), g.largest + 3);
        pairs.emplace_back(g.largest + 1, g.largest + 2);
        for (const auto &[p1, p2] : pairs)
            compare(pedigree, walk, p1, p2, tally, 0, "generated");
    }
    std::cout << "generated pedigrees: " << tally.compared << " pairs compared, " << tally.met
              << " met, at most " << tally.largestCount << " persons examined in a run\n";
    EXPECT_EQ(tally.differing, 0);
    EXPECT_GT(tally.met, tally.compared / 4);
    EXPECT_LT(tally.met, tally.compared);
}

// The royal pedigree of the shared data, imported through our GEDCOM importer; null (with a
// failure) when it cannot be read.
std::unique_ptr<Pedigree> royalPedigree()
{
    const QString source = QDir(sharedDataDir()).filePath(u"royal92.ged"_s);
    EXPECT_TRUE(QFileInfo::exists(source)) << source.toStdString();
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString mdb = dir.filePath(u"royal92.mdb"_s);
    gedcom::GedcomImporter importer;
    EXPECT_EQ(importer.importFile(source, mdb), gedcom::GedcomImporter::Status::Ok)
        << importer.errorMessage().toStdString();
    LineoDatabase db;
    db.setFileName(mdb);
    QString error;
    EXPECT_TRUE(db.open(&error)) << error.toStdString();
    if (!db.isOpen())
        return nullptr;
    return std::make_unique<Pedigree>(Pedigree::load(*db.workingCopy()));
}

std::vector<qint32> codesOf(const Pedigree &pedigree)
{
    std::vector<qint32> codes;
    for (qint32 c = 1; c <= pedigree.largestCode(); ++c)
        if (pedigree.contains(c))
            codes.push_back(c);
    return codes;
}

TEST(LcaWalkEquality, RoyalPedigree)
{
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    const std::unique_ptr<Pedigree> royal = royalPedigree();
    ASSERT_TRUE(royal);
    const Pedigree &pedigree = *royal;
    ASSERT_GT(pedigree.size(), 1000);

    const std::vector<qint32> codes = codesOf(pedigree);
    std::mt19937 rng(92);
    auto any = [&] { return codes[std::uniform_int_distribution<size_t>(0, codes.size() - 1)(rng)]; };
    LcaWalk walk(pedigree);
    Tally tally;
    // The literal walk's frontiers grow with the number of ancestry lines; pairs that climb
    // far without meeting are left out once they pass the budget.
    constexpr qint64 EntryBudget = 200000;
    for (int i = 0; i < 20000; ++i)
        compare(pedigree, walk, any(), any(), tally, EntryBudget, "royal92");
    for (int i = 0; i < 20; ++i) {
        const qint32 c = any();
        compare(pedigree, walk, c, c, tally, EntryBudget, "royal92");
    }
    std::cout << "royal92: " << tally.compared << " pairs compared, " << tally.met << " met, " << tally.tooLong
              << " left out past the literal walk's budget, at most " << tally.largestCount
              << " persons examined in a run\n";
    EXPECT_EQ(tally.differing, 0);
    EXPECT_GT(tally.compared, 2000);
    EXPECT_GT(tally.met, 0);
}

// Every ordered pair of the royal pedigree (about nine million), on all cores; too long for
// every test run, so only with LINEO_LCA_EVERY_PAIR=1.
TEST(LcaWalkEquality, RoyalPedigreeEveryPair)
{
    if (qEnvironmentVariable("LINEO_LCA_EVERY_PAIR") != u"1"_s)
        GTEST_SKIP() << "set LINEO_LCA_EVERY_PAIR=1 to compare every pair";
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    const std::unique_ptr<Pedigree> royal = royalPedigree();
    ASSERT_TRUE(royal);
    const std::vector<qint32> codes = codesOf(*royal);
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Tally> tallies(workers);
    std::atomic<size_t> nextFirst{0};
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            LcaWalk walk(*royal);
            for (size_t i; (i = nextFirst++) < codes.size();)
                for (const qint32 second : codes)
                    compare(*royal, walk, codes[i], second, tallies[w], 0, "royal92");
        });
    for (std::thread &t : threads)
        t.join();
    Tally all;
    for (const Tally &t : tallies) {
        all.compared += t.compared;
        all.met += t.met;
        all.differing += t.differing;
        all.largestCount = std::max(all.largestCount, t.largestCount);
    }
    std::cout << "royal92, every pair: " << all.compared << " pairs compared, " << all.met << " met, at most "
              << all.largestCount << " persons examined in a run\n";
    EXPECT_EQ(all.differing, 0);
    EXPECT_EQ(all.compared, int(codes.size() * codes.size()));
}

} // namespace
