// The two real GEDCOM files: every person and every child link of every family kept, known
// parents, the written file read by mdb-export, and the non-standard dates of
// Ancient_Kingdoms.ged listed and left empty.
#include "gedcomtables.h"

#include "support/oracle.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>
#include <set>
#include <tuple>

using namespace lineo;
using namespace lineo::gedcom;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

using Link = std::tuple<int, int, int>; // child, father, mother

struct FileFacts
{
    int persons = 0;
    int families = 0;
    std::set<Link> links;
};

// The families of a file read line by line, apart from the importer: persons numbered in
// file order, each CHIL with the family's HUSB and WIFE.
FileFacts factsOf(const QString &path)
{
    FileFacts facts;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return facts;
    struct Fam
    {
        QByteArray husband, wife;
        QList<QByteArray> children;
    };
    QHash<QByteArray, int> ids;
    QList<Fam> fams;
    bool inFam = false;
    for (QByteArray line : f.readAll().split('\n')) {
        line = line.trimmed();
        const QList<QByteArray> w = line.split(' ');
        if (w.size() >= 3 && w[0].endsWith('0') && w[2] == "INDI") {
            ids.insert(w[1], ++facts.persons);
            inFam = false;
        } else if (w.size() >= 3 && w[0].endsWith('0') && w[2] == "FAM") {
            ++facts.families;
            fams.append(Fam{});
            inFam = true;
        } else if (w.size() >= 1 && w[0].endsWith('0')) {
            inFam = false;
        } else if (inFam && w.size() >= 3 && w[0] == "1") {
            if (w[1] == "HUSB")
                fams.last().husband = w[2];
            else if (w[1] == "WIFE")
                fams.last().wife = w[2];
            else if (w[1] == "CHIL")
                fams.last().children.append(w[2]);
        }
    }
    for (const Fam &fam : fams)
        for (const QByteArray &c : fam.children)
            facts.links.insert({ids.value(c), ids.value(fam.husband, 0), ids.value(fam.wife, 0)});
    return facts;
}

class RealFile : public ::testing::Test
{
protected:
    static std::unique_ptr<QTemporaryDir> s_dir;

    void SetUp() override { LINEO_SKIP_WITHOUT_SHARED_DATA(); }

    static void importInto(const QString &name, GedcomImporter &importer)
    {
        if (!sharedDataMissing().empty())
            return; // every test skips
        if (!s_dir)
            s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_EQ(importer.importFile(QDir(sharedDataDir()).filePath(name), output(name)), GedcomImporter::Status::Ok)
            << importer.errorMessage().toStdString();
    }
    static QString output(const QString &name) { return s_dir->filePath(name + u".mdb"_s); }

    static void expectEveryLink(const QString &name)
    {
        const FileFacts facts = factsOf(QDir(sharedDataDir()).filePath(name));
        std::set<Link> written;
        for (const QVariantMap &p : readTable(output(name), u"Names01"_s)) {
            const int father = p.value(u"Father_ID"_s).toInt(), mother = p.value(u"Mother_ID"_s).toInt();
            if (father || mother)
                written.insert({p.value(u"Name_ID"_s).toInt(), father, mother});
        }
        EXPECT_FALSE(facts.links.empty());
        EXPECT_EQ(written, facts.links);
    }

    // mdb-export sees the same number of rows as our reader, table by table.
    static void expectMdbExportCounts(const QString &name)
    {
        for (const QString &table : {u"Names01"_s, u"Spouses"_s, u"Titles"_s, u"BirthPlace"_s, u"Names_AddInfo"_s,
                                     u"ClassTitles"_s, u"Classifiers"_s, u"Dynasty"_s}) {
            QString error;
            const std::optional<QByteArray> csv = runMdbTool(u"mdb-export"_s, {u"-b"_s, u"hex"_s, output(name), table}, &error);
            ASSERT_TRUE(csv) << error.toStdString();
            const qsizetype lines = csv->count('\n');
            EXPECT_EQ(size_t(lines - 1), readTable(output(name), table).size()) << table.toStdString();
        }
    }

    // The one person of this name (and birth year, when given).
    static QVariantMap personNamed(const QString &file, const QString &name1, const QString &surname = {}, int born = 0)
    {
        QVariantMap found;
        int matches = 0;
        for (const QVariantMap &p : readTable(output(file), u"Names01"_s))
            if (p.value(u"Name1"_s).toString() == name1 && p.value(u"Surname"_s).toString() == surname
                && (born == 0 || p.value(u"Gr_Birth_Year"_s).toInt() == born)) {
                found = p;
                ++matches;
            }
        EXPECT_EQ(matches, 1) << name1.toStdString();
        return found;
    }
};

std::unique_ptr<QTemporaryDir> RealFile::s_dir;

class Royal92 : public RealFile
{
protected:
    static void SetUpTestSuite() { importInto(File, s_importer); }
    static inline const QString File = u"royal92.ged"_s;
    static inline GedcomImporter s_importer;
};

TEST_F(Royal92, EveryPersonAndFamily)
{
    const GedcomImportReport &r = s_importer.report();
    EXPECT_EQ(r.persons, 3010);
    EXPECT_EQ(r.families, 1422);
    const FileFacts facts = factsOf(QDir(sharedDataDir()).filePath(File));
    EXPECT_EQ(facts.persons, 3010);
    EXPECT_EQ(facts.families, 1422);
    const Rows persons = readTable(output(File), u"Names01"_s);
    ASSERT_EQ(persons.size(), 3010u);
    for (size_t i = 0; i < persons.size(); ++i)
        ASSERT_EQ(persons[i].value(u"Name_ID"_s).toInt(), int(i) + 1);
    EXPECT_EQ(r.encoding, u"ASCII, в заголовке CHAR ANSEL (все байты меньше 0x80)"_s);
    EXPECT_EQ(r.marriages + r.familiesWithOnePartner + r.familiesWithoutPartners, 1422);
    EXPECT_EQ(int(readTable(output(File), u"Spouses"_s).size()), r.marriages);
}

TEST_F(Royal92, EveryChildLink)
{
    expectEveryLink(File);
    EXPECT_EQ(s_importer.report().unwrittenLinkCount(), 0);
}

TEST_F(Royal92, KnownParents)
{
    struct Known
    {
        QString name1, surname, father1, fatherSurname;
        int fatherBorn;
        QString mother1, motherSurname;
    };
    const Known known[] = {
        {u"Victoria"_s, u"Hanover"_s, u"Edward Augustus"_s, u"Hanover"_s, 1767, u"Victoria Mary Louisa"_s, {}},
        {u"George V"_s, u"Windsor"_s, u"Edward VII"_s, u"Wettin"_s, 0, u"Alexandra of Denmark"_s, {}},
        {u"Charles Philip Arthur"_s, u"Windsor"_s, u"Philip"_s, u"Mountbatten"_s, 0, u"Elizabeth II Alexandra Mary"_s, u"Windsor"_s},
    };
    for (const Known &k : known) {
        const QVariantMap child = personNamed(File, k.name1, k.surname);
        const QVariantMap father = personNamed(File, k.father1, k.fatherSurname, k.fatherBorn);
        const QVariantMap mother = personNamed(File, k.mother1, k.motherSurname);
        EXPECT_EQ(child.value(u"Father_ID"_s), father.value(u"Name_ID"_s)) << k.name1.toStdString();
        EXPECT_EQ(child.value(u"Mother_ID"_s), mother.value(u"Name_ID"_s)) << k.name1.toStdString();
    }
    // The by-name in quotes.
    EXPECT_EQ(personNamed(File, u"Alexandra of Denmark"_s).value(u"NickName"_s).toString(), u"Alix"_s);
    const QVariantMap victoria = personNamed(File, u"Victoria"_s, u"Hanover"_s);
    EXPECT_EQ(victoria.value(u"Gr_Birth_Date"_s).toDate(), QDate(1819, 5, 24));
    EXPECT_EQ(victoria.value(u"Birth_Date"_s).toDate(), QDate(1819, 5, 12));
    EXPECT_EQ(victoria.value(u"Sex"_s).toInt(), 2);
}

TEST_F(Royal92, ReadByMdbExport)
{
    expectMdbExportCounts(File);
}

class AncientKingdoms : public RealFile
{
protected:
    static void SetUpTestSuite() { importInto(File, s_importer); }
    static inline const QString File = u"Ancient_Kingdoms.ged"_s;
    static inline GedcomImporter s_importer;
};

TEST_F(AncientKingdoms, EveryPersonFamilyAndLink)
{
    const GedcomImportReport &r = s_importer.report();
    EXPECT_EQ(r.persons, 1828);
    EXPECT_EQ(r.families, 1041);
    EXPECT_EQ(readTable(output(File), u"Names01"_s).size(), 1828u);
    EXPECT_TRUE(r.encoding.startsWith(u"UTF-8"_s));
    expectEveryLink(File);
    expectMdbExportCounts(File);
    EXPECT_EQ(personNamed(File, u"Мардук-апла-иддин I"_s).value(u"Name_ID"_s).toInt(), 1);
}

TEST_F(AncientKingdoms, NonStandardDatesListedAndEmpty)
{
    const GedcomImportReport &r = s_importer.report();
    const auto it = std::find_if(r.unreadableDates.begin(), r.unreadableDates.end(),
                                 [](const GedcomDateIssue &i) { return i.record == u"@I1@"_s; });
    ASSERT_NE(it, r.unreadableDates.end());
    EXPECT_EQ(it->tag, u"DEAT"_s);
    EXPECT_EQ(it->text, u"1161B.C."_s);
    EXPECT_EQ(it->line, 37);
    const QVariantMap first = readTable(output(File), u"Names01"_s).front();
    for (const QString &column : {u"Death_Year"_s, u"Gr_Death_Year"_s, u"Death_Date"_s, u"Death_Before_Year"_s, u"Last_Year"_s})
        EXPECT_TRUE(first.value(column).isNull()) << column.toStdString();
    EXPECT_EQ(r.datesUnreadable, int(r.unreadableDates.size()));
    EXPECT_GT(r.datesUnreadable, 500);
    EXPECT_TRUE(r.text().contains(u"  строка 37, @I1@, DEAT: 1161B.C. (B.C. написано слитно с годом)\n"_s));
}

} // namespace
