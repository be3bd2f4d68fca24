// The kinship named in Russian: the rule table written out case by case, the line, the
// generations and blood worked out on parent links, and the search's kinship of a result row
// with the sexes of the records.
#include "kinship/commonancestorsearch.h"
#include "kinship/kinshipnames.h"
#include "kinship/pedigree.h"

#include "db/connection/lineodatabase.h"
#include "gedcom/gedcomimporter.h"
#include "kinship/lcawalk.h"
#include "kinshiphouse.h"
#include "support/fixturedatabase.h"
#include "support/shareddata.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <unordered_map>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr KinSex M = KinSex::Male;
constexpr KinSex F = KinSex::Female;
constexpr KinSex U = KinSex::Unknown;

// Full: both parents of the line shared; ByFather / ByMother: only that one; HalfEither: one
// ancestor, its place not known; Unrecorded: the other parent is not in the records.
enum class Blood { Full, ByFather, ByMother, HalfEither, Unrecorded };

KinshipDegree degreeOf(int n1, int n2, Blood blood)
{
    KinshipDegree d;
    d.n1 = n1;
    d.n2 = n2;
    d.halfBlood = blood == Blood::ByFather || blood == Blood::ByMother || blood == Blood::HalfEither;
    d.bloodUnknown = blood == Blood::Unrecorded;
    d.ancestorSex = blood == Blood::ByFather ? M : blood == Blood::ByMother ? F : U;
    return d;
}

TEST(KinshipNames, RuleTable)
{
    using B = Blood;
    const struct
    {
        int n1;
        int n2;
        KinSex sex1;
        KinSex sex2;
        Blood blood;
        const char *first;    // what person 1 is to person 2
        const char *second;   // what person 2 is to person 1
    } cases[] = {
        // the direct line
        {0, 0, M, M, B::Full, "то же лицо", "то же лицо"},
        {0, 1, M, M, B::Full, "отец", "сын"},
        {0, 1, F, F, B::Full, "мать", "дочь"},
        {1, 0, F, M, B::Full, "дочь", "отец"},
        {0, 2, M, F, B::Full, "дед", "внучка"},
        {0, 2, F, M, B::Full, "бабушка", "внук"},
        {0, 2, U, U, B::Full, "дед/бабушка", "внук/внучка"},
        {0, 3, M, M, B::Full, "прадед", "правнук"},
        {0, 3, F, F, B::Full, "прабабушка", "правнучка"},
        {0, 4, M, M, B::Full, "прапрадед", "праправнук"},
        {4, 0, F, F, B::Full, "праправнучка", "прапрабабушка"},
        {0, 5, M, M, B::Full, "прапрапрадед", "прапраправнук"},
        {0, 5, F, F, B::Full, "прапрапрабабушка", "прапраправнучка"},
        {0, 6, M, M, B::Full, "предок в 6-м колене", "потомок в 6-м колене"},
        {0, 7, F, U, B::Full, "предок в 7-м колене", "потомок в 7-м колене"},
        {10, 0, F, M, B::Full, "потомок в 10-м колене", "предок в 10-м колене"},
        // siblings
        {1, 1, M, M, B::Full, "родной брат", "родной брат"},
        {1, 1, M, F, B::Full, "родной брат", "родная сестра"},
        {1, 1, U, M, B::Full, "родной брат/родная сестра", "родной брат"},
        {1, 1, F, F, B::ByFather, "единокровная сестра", "единокровная сестра"},
        {1, 1, M, F, B::ByFather, "единокровный брат", "единокровная сестра"},
        {1, 1, M, F, B::ByMother, "единоутробный брат", "единоутробная сестра"},
        {1, 1, M, M, B::HalfEither, "неполнородный брат", "неполнородный брат"},
        {1, 1, F, M, B::Unrecorded, "сестра", "брат"},
        {1, 1, U, U, B::Unrecorded, "брат/сестра", "брат/сестра"},
        // cousins
        {2, 2, M, F, B::Full, "двоюродный брат", "двоюродная сестра"},
        {2, 2, U, F, B::Full, "двоюродный брат/двоюродная сестра", "двоюродная сестра"},
        {2, 2, M, M, B::Unrecorded, "двоюродный брат", "двоюродный брат"},
        {2, 2, M, F, B::ByFather, "неполнородный двоюродный брат", "неполнородная двоюродная сестра"},
        {3, 3, M, M, B::Full, "троюродный брат", "троюродный брат"},
        {4, 4, F, F, B::Full, "четвероюродная сестра", "четвероюродная сестра"},
        {5, 5, M, M, B::Full, "пятиюродный брат", "пятиюродный брат"},
        {6, 6, M, F, B::Full, "шестиюродный брат", "шестиюродная сестра"},
        {7, 7, M, M, B::Full, "семиюродный брат", "семиюродный брат"},
        {8, 8, F, M, B::Full, "восьмиюродная сестра", "восьмиюродный брат"},
        {9, 9, M, M, B::Full, "девятиюродный брат", "девятиюродный брат"},
        {10, 10, M, F, B::Full, "десятиюродный брат", "десятиюродная сестра"},
        {11, 11, M, M, B::Full, "одиннадцатиюродный брат", "одиннадцатиюродный брат"},
        {21, 21, F, F, B::Full, "21-юродная сестра", "21-юродная сестра"},
        // one generation apart
        {1, 2, M, F, B::Full, "дядя", "племянница"},
        {2, 1, M, F, B::Full, "племянник", "тётя"},
        {1, 2, U, U, B::Full, "дядя/тётя", "племянник/племянница"},
        {1, 2, M, M, B::ByMother, "неполнородный дядя", "неполнородный племянник"},
        {2, 3, M, M, B::Full, "двоюродный дядя", "двоюродный племянник"},
        {3, 2, F, F, B::Full, "двоюродная племянница", "двоюродная тётя"},
        {3, 4, M, M, B::Full, "троюродный дядя", "троюродный племянник"},
        {4, 3, F, M, B::Full, "троюродная племянница", "троюродный дядя"},
        {4, 5, M, M, B::Full, "четвероюродный дядя", "четвероюродный племянник"},
        {5, 6, F, M, B::Full, "пятиюродная тётя", "пятиюродный племянник"},
        {7, 6, M, M, B::Full, "шестиюродный племянник", "шестиюродный дядя"},
        {7, 8, F, F, B::Full, "семиюродная тётя", "семиюродная племянница"},
        {8, 9, M, M, B::Full, "восьмиюродный дядя", "восьмиюродный племянник"},
        {9, 10, M, F, B::Full, "девятиюродный дядя", "девятиюродная племянница"},
        // two generations apart
        {1, 3, M, M, B::Full, "двоюродный дед", "внучатый племянник"},
        {3, 1, F, F, B::Full, "внучатая племянница", "двоюродная бабушка"},
        {1, 3, U, U, B::Full, "двоюродный дед/двоюродная бабушка", "внучатый племянник/внучатая племянница"},
        {1, 3, M, M, B::ByFather, "неполнородный двоюродный дед", "неполнородный внучатый племянник"},
        {2, 4, M, F, B::Full, "троюродный дед", "двоюродная внучатая племянница"},
        {4, 2, M, F, B::Full, "двоюродный внучатый племянник", "троюродная бабушка"},
        {3, 5, M, M, B::Full, "четвероюродный дед", "троюродный внучатый племянник"},
        {4, 6, M, M, B::Full, "пятиюродный дед", "четвероюродный внучатый племянник"},
        {5, 7, F, M, B::Full, "шестиюродная бабушка", "пятиюродный внучатый племянник"},
        {6, 8, M, M, B::Full, "семиюродный дед", "шестиюродный внучатый племянник"},
        {9, 7, M, M, B::Full, "семиюродный внучатый племянник", "восьмиюродный дед"},
        {8, 10, F, F, B::Full, "девятиюродная бабушка", "восьмиюродная внучатая племянница"},
        // three generations apart
        {1, 4, M, M, B::Full, "двоюродный прадед", "правнучатый племянник"},
        {4, 1, F, M, B::Full, "правнучатая племянница", "двоюродный прадед"},
        {2, 5, M, M, B::Full, "троюродный прадед", "двоюродный правнучатый племянник"},
        {3, 6, F, F, B::Full, "четвероюродная прабабушка", "троюродная правнучатая племянница"},
        {7, 10, M, M, B::Full, "восьмиюродный прадед", "семиюродный правнучатый племянник"},
        // four generations apart
        {1, 5, M, F, B::Full, "двоюродный прапрадед", "праправнучатая племянница"},
        {5, 1, M, M, B::Full, "праправнучатый племянник", "двоюродный прапрадед"},
        {2, 6, F, M, B::Full, "троюродная прапрабабушка", "двоюродный праправнучатый племянник"},
        {6, 10, M, M, B::Full, "семиюродный прапрадед", "шестиюродный праправнучатый племянник"},
        // five generations apart and more, beyond the usual terms
        {1, 6, M, M, B::Full, "двоюродный прапрапрадед", "прапраправнучатый племянник"},
        {7, 2, F, M, B::Full, "двоюродная прапраправнучатая племянница", "троюродный прапрапрадед"},
        {1, 7, M, F, B::Full, "брат предка в 6-м колене", "потомок в 6-м колене брата (сестры)"},
        {2, 9, U, U, B::Full, "двоюродный брат/двоюродная сестра предка в 7-м колене",
         "потомок в 7-м колене двоюродного брата (сестры)"},
        {1, 8, M, M, B::ByFather, "неполнородный брат предка в 7-м колене",
         "потомок в 7-м колене неполнородного брата (сестры)"},
        {15, 3, F, F, B::Full, "потомок в 12-м колене троюродного брата (сестры)", "троюродная сестра предка в 12-м колене"},
    };
    for (const auto &c : cases) {
        const KinshipNames names = nameKinship(degreeOf(c.n1, c.n2, c.blood), c.sex1, c.sex2);
        EXPECT_EQ(names.first.toStdString(), c.first) << c.n1 << ", " << c.n2 << " " << int(c.blood);
        EXPECT_EQ(names.second.toStdString(), c.second) << c.n1 << ", " << c.n2 << " " << int(c.blood);
    }
}

TEST(KinshipNames, Line)
{
    KinshipDegree cousins;
    cousins.n1 = cousins.n2 = 2;
    EXPECT_EQ(kinshipLine(nameKinship(cousins, M, F)).toStdString(),
              "Персона 1 — двоюродный брат Персоны 2; Персона 2 — двоюродная сестра Персоны 1");
    cousins.twoLines = true;
    EXPECT_EQ(kinshipLine(nameKinship(cousins, F, F)).toStdString(),
              "Персона 1 — двоюродная сестра Персоны 2; Персона 2 — двоюродная сестра Персоны 1 (по двум линиям)");
    EXPECT_EQ(kinshipLine(nameKinship(KinshipDegree{}, M, M)).toStdString(), "Персона 1 и Персона 2 — одно лицо");
    EXPECT_EQ(kinshipLine(KinshipNames{}).toStdString(), "");
}

TEST(KinshipNames, SexOfTheRecord)
{
    EXPECT_EQ(kinSexOf(1), M);
    EXPECT_EQ(kinSexOf(2), F);
    for (const qint64 other : {0, 9, -1, 3})
        EXPECT_EQ(kinSexOf(other), U) << other;
}

// The generations and the blood on the parent links of the house.
TEST(KinshipDegreeOfLinks, FromTheHouse)
{
    const Pedigree links = kinshipHousePedigree();
    const struct
    {
        qint32 p1;
        qint32 p2;
        qint32 ancestor;
        int n1;
        int n2;
        bool halfBlood;
        bool bloodUnknown;
        bool twoLines;
        KinSex ancestorSex;
    } cases[] = {
        {10, 11, 1, 1, 1, false, false, false, U},   // Иван, Ольга
        {10, 11, 2, 1, 1, false, false, false, U},
        {10, 12, 1, 1, 1, true, false, false, M},    // the same father
        {13, 10, 2, 1, 1, true, false, false, F},    // the same mother
        {30, 35, 10, 1, 1, false, true, false, U},   // Павел's mother not recorded
        {30, 32, 1, 2, 2, false, false, false, U},   // first cousins
        {30, 34, 1, 2, 2, true, false, false, M},    // through Пётр alone
        {1, 30, 1, 0, 2, false, false, false, U},    // grandfather
        {40, 1, 1, 3, 0, false, false, false, U},
        {10, 32, 1, 1, 2, false, false, false, U},   // uncle, niece
        {32, 10, 2, 2, 1, false, false, false, U},
        {40, 50, 1, 3, 4, false, false, false, U},   // second cousins once removed
        {70, 71, 60, 2, 2, false, false, true, U},   // by two lines
        {70, 71, 65, 2, 2, false, false, true, U},
        {30, 30, 10, 0, 0, false, false, false, U},  // one person
        {80, 81, 80, 0, 1, false, false, false, U},  // each other's father
        {80, 81, 81, 1, 0, false, false, false, U},
    };
    for (const auto &c : cases) {
        const std::optional<KinshipDegree> d = CommonAncestorSearch::kinshipDegree(links, c.p1, c.p2, c.ancestor);
        ASSERT_TRUE(d) << c.p1 << " " << c.p2;
        EXPECT_EQ(d->n1, c.n1) << c.p1 << " " << c.p2;
        EXPECT_EQ(d->n2, c.n2) << c.p1 << " " << c.p2;
        EXPECT_EQ(d->halfBlood, c.halfBlood) << c.p1 << " " << c.p2;
        EXPECT_EQ(d->bloodUnknown, c.bloodUnknown) << c.p1 << " " << c.p2;
        EXPECT_EQ(d->twoLines, c.twoLines) << c.p1 << " " << c.p2;
        EXPECT_EQ(d->ancestorSex, c.ancestorSex) << c.p1 << " " << c.p2;
    }

    // Not an ancestor of both, or no person.
    for (const auto &[p1, p2, ancestor] : {std::tuple{20, 21, 1}, std::tuple{30, 32, 20}, std::tuple{30, 32, 0},
                                           std::tuple{0, 32, 1}, std::tuple{30, -5, 1}, std::tuple{30, 999, 1}})
        EXPECT_FALSE(CommonAncestorSearch::kinshipDegree(links, p1, p2, ancestor)) << p1 << " " << p2 << " " << ancestor;
}

// Fewest generations by any line: an ancestor reached through a long and a short line.
TEST(KinshipDegreeOfLinks, FewestGenerationsByAnyLine)
{
    // 1 → 2 → 3 → 4 → 5 (person 1), and 1 is the father of 5's mother 6; 7 is a child of 1.
    const Pedigree links({{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 3, 0}, {6, 1, 0}, {5, 4, 6}, {7, 1, 0}});
    const std::optional<KinshipDegree> d = CommonAncestorSearch::kinshipDegree(links, 5, 7, 1);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->n1, 2);
    EXPECT_EQ(d->n2, 1);
}

// Generations down from the ancestor to every descendant, over child links, breadth first.
std::unordered_map<qint32, int> generationsDown(const std::vector<std::vector<qint32>> &children, qint32 ancestor)
{
    std::unordered_map<qint32, int> down{{ancestor, 0}};
    std::vector<qint32> layer{ancestor}, next;
    for (int g = 1; !layer.empty(); ++g) {
        next.clear();
        for (const qint32 c : layer)
            for (const qint32 child : children[size_t(c)])
                if (down.emplace(child, g).second)
                    next.push_back(child);
        layer.swap(next);
    }
    return down;
}

// On the royal pedigree of the shared data: for every common ancestor of related random pairs,
// the generations agree with a descent from that ancestor, and the first row's path is a line
// of descent, so never shorter.
TEST(KinshipDegreeOfLinks, RoyalPedigreeAgainstADescentFromTheAncestor)
{
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    const QString source = QDir(sharedDataDir()).filePath(u"royal92.ged"_s);
    ASSERT_TRUE(QFileInfo::exists(source)) << source.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mdb = dir.filePath(u"royal92.mdb"_s);
    gedcom::GedcomImporter importer;
    ASSERT_EQ(importer.importFile(source, mdb), gedcom::GedcomImporter::Status::Ok)
        << importer.errorMessage().toStdString();
    LineoDatabase db;
    db.setFileName(mdb);
    QString error;
    ASSERT_TRUE(db.open(&error)) << error.toStdString();
    const Pedigree links = Pedigree::load(*db.workingCopy());

    std::vector<qint32> codes;
    std::vector<std::vector<qint32>> children(size_t(links.largestCode()) + 1);
    for (qint32 c = 1; c <= links.largestCode(); ++c)
        if (links.contains(c)) {
            codes.push_back(c);
            for (const qint32 parent : {links.father(c), links.mother(c)})
                if (parent > 0)
                    children[size_t(parent)].push_back(c);
        }
    ASSERT_GT(codes.size(), 1000u);

    std::mt19937 rng(16);
    auto any = [&] { return codes[std::uniform_int_distribution<size_t>(0, codes.size() - 1)(rng)]; };
    LcaWalk walk(links);
    int related = 0;
    int longerPaths = 0;
    for (int i = 0; i < 3000; ++i) {
        const qint32 p1 = any();
        const qint32 p2 = any();
        const LcaTrace trace = walk.run(p1, p2);
        if (trace.outcome != LcaOutcome::Found || p1 == p2)
            continue;
        ++related;
        for (const qint32 ancestor : trace.ancestors) {
            const std::optional<KinshipDegree> d = CommonAncestorSearch::kinshipDegree(links, p1, p2, ancestor);
            ASSERT_TRUE(d) << p1 << " " << p2 << " " << ancestor;
            const std::unordered_map<qint32, int> down = generationsDown(children, ancestor);
            ASSERT_TRUE(down.contains(p1) && down.contains(p2)) << p1 << " " << p2 << " " << ancestor;
            EXPECT_EQ(d->n1, down.at(p1)) << p1 << " " << p2 << " " << ancestor;
            EXPECT_EQ(d->n2, down.at(p2)) << p1 << " " << p2 << " " << ancestor;
            if (ancestor != trace.ancestors.front())
                continue;
            // A path runs from the ancestor's child to the person's parent: n - 1 steps at least.
            const int line1 = p1 == ancestor ? 0 : int(trace.path1.size()) + 1;
            const int line2 = p2 == ancestor ? 0 : int(trace.path2.size()) + 1;
            EXPECT_LE(d->n1, line1) << p1 << " " << p2;
            EXPECT_LE(d->n2, line2) << p1 << " " << p2;
            if (d->n1 + d->n2 < line1 + line2)
                ++longerPaths;
        }
    }
    std::cout << "royal92: " << related << " related pairs, the first row's paths longer than the fewest "
              << "generations in " << longerPaths << "\n";
    EXPECT_GT(related, 100);
}

class KinshipSearchTest : public FixtureDatabaseTest<KinshipSearchTest>
{
public:
    static void build(LineoFileBuilder &file) { writeKinshipHouse(file); }
};

TEST_F(KinshipSearchTest, NamesWithTheSexesOfTheRecords)
{
    CommonAncestorSearch search(&m_db);
    const struct
    {
        qint32 p1;
        qint32 p2;
        const char *line;
    } cases[] = {
        {10, 11, "Персона 1 — родной брат Персоны 2; Персона 2 — родная сестра Персоны 1"},
        {32, 10, "Персона 1 — племянница Персоны 2; Персона 2 — дядя Персоны 1"},
        {42, 40, "Персона 1 — родной брат/родная сестра Персоны 2; Персона 2 — родной брат Персоны 1"},
        {70, 71, "Персона 1 — двоюродный брат Персоны 2; Персона 2 — двоюродная сестра Персоны 1 (по двум линиям)"},
    };
    for (const auto &c : cases) {
        const LcaResult r = search.run(c.p1, c.p2);
        ASSERT_EQ(r.outcome, LcaOutcome::Found) << c.p1 << " " << c.p2;
        ASSERT_FALSE(r.resultTable.empty());
        const std::optional<LcaKinship> k = search.kinship(c.p1, c.p2, r.resultTable.front().nameId);
        ASSERT_TRUE(k) << c.p1 << " " << c.p2;
        EXPECT_EQ(k->line.toStdString(), c.line);
        EXPECT_EQ(k->line, kinshipLine(k->names));
    }

    // Before any run the links are read all the same; unknown persons give nothing.
    CommonAncestorSearch fresh(&m_db);
    const std::optional<LcaKinship> k = fresh.kinship(1, 30, 1);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->names.first.toStdString(), "дед");
    EXPECT_EQ(k->names.second.toStdString(), "внук");
    EXPECT_FALSE(fresh.kinship(999, 30, 1));
    EXPECT_FALSE(fresh.kinship(30, 999, 1));
    EXPECT_FALSE(fresh.kinship(20, 21, 1));
}

} // namespace
