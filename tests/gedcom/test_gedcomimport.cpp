// A small family imported and read back: parents from both directions, marriages, title
// kinds, dynasties, the note as rich text, names; failures and lineo-cli import-gedcom.
#include "gedcomtables.h"

#include "cli/cliio.h"
#include "cli/console.h"
#include "cli/progressline.h"
#include "db/richtext/rtfreader.h"
#include "support/guiapplication.h"
#include "support/oracle.h"
#include "gedcom/titlekinds.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::gedcom;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

const QString LongGiven = u"Maximilian Alexander Friedrich Wilhelm Georg"_s;

// Persons 1..10 in this order. The family lines disagree with the persons' on purpose:
// @I3@ names @F1@ by FAMC only, @F1@ names @I4@ by CHIL only, @I5@ is in @F2@ by FAMS only.
// The picture of @I9@ is a file reference, which is not imported.
QByteArray familyFile()
{
    return QString(u"0 HEAD\n1 CHAR UTF-8\n"
                   "0 @I1@ INDI\n1 NAME Edward_VII /Wettin/\n1 SEX M\n1 TITL King of England\n"
                   "1 BIRT\n2 DATE 9 NOV 1841\n2 PLAC Buckingham Palace\n1 FAMS @F1@\n1 FAMC @F2@\n"
                   "0 @I2@ INDI\n1 NAME Alexandra /Glücksburg/\n1 SEX F\n1 TITL Queen of England\n1 FAMS @F1@\n"
                   "1 NOTE First line\n2 CONT second {line}\n1 NOTE @N1@\n"
                   "0 @I3@ INDI\n1 NAME George /Wettin/\n1 SEX M\n1 FAMC @F1@\n1 TITL King\n1 TITL Duke of York\n"
                   "1 OCCU Sailor\n1 OCCU Stamp collector\n1 DEAT\n2 DATE 20 JAN 1936\n2 CAUS Bronchitis\n1 RESI\n2 PLAC Sandringham\n"
                   "0 @I4@ INDI\n1 NAME Maud /Wettin/\n1 SEX F\n"
                   "0 @I5@ INDI\n1 NAME Albert /Saxe-Coburg/\n1 SEX M\n1 FAMS @F2@\n"
                   "0 @I6@ INDI\n1 NAME Victoria /Hanover/\n1 SEX F\n1 FAMS @F2@\n"
                   "0 @I7@ INDI\n1 NAME Иван Петрович /Орлов/\n2 NICK Грозный\n1 SEX M\n"
                   "1 FAMC @F1@\n2 PEDI adopted\n1 FAMC @F3@\n"
                   "0 @I8@ INDI\n1 NAME Пётр /Орлов/\n1 SEX M\n1 FAMS @F3@\n"
                   "0 @I9@ INDI\n1 NAME Nobody\n1 SEX U\n1 OBJE\n2 FILE portrait.jpg\n"
                   "0 @I10@ INDI\n1 NAME %1\n"
                   "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I4@\n1 MARR\n2 DATE 10 MAR 1863\n2 PLAC St George's Chapel\n"
                   "0 @F2@ FAM\n1 WIFE @I6@\n1 CHIL @I1@\n"
                   "0 @F3@ FAM\n1 HUSB @I8@\n1 CHIL @I7@\n"
                   "0 @F4@ FAM\n1 CHIL @I9@\n"
                   "0 @N1@ NOTE Shared note\n1 CONC  record\n"
                   "0 TRLR\n"_s)
        .arg(LongGiven)
        .toUtf8();
}

class GedcomImportFamily : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_imported = new Imported(familyFile()); }
    static void TearDownTestSuite()
    {
        delete s_imported;
        s_imported = nullptr;
    }
    static const Imported &imported() { return *s_imported; }

private:
    static inline Imported *s_imported = nullptr;
};

TEST_F(GedcomImportFamily, ParentsFromBothDirections)
{
    ASSERT_EQ(imported().status(), GedcomImporter::Status::Ok) << imported().report().text().toStdString();
    // Name_ID -> (Father_ID, Mother_ID).
    const std::map<int, std::pair<int, int>> expected = {
        {1, {5, 6}}, {2, {0, 0}}, {3, {1, 2}}, {4, {1, 2}}, {5, {0, 0}},
        {6, {0, 0}}, {7, {8, 0}}, {8, {0, 0}}, {9, {0, 0}}, {10, {0, 0}}};
    const Rows persons = imported().table(u"Names01"_s);
    ASSERT_EQ(persons.size(), expected.size());
    for (const QVariantMap &p : persons) {
        const int id = p.value(u"Name_ID"_s).toInt();
        EXPECT_EQ(std::make_pair(p.value(u"Father_ID"_s).toInt(), p.value(u"Mother_ID"_s).toInt()), expected.at(id)) << id;
    }
    const GedcomImportReport &r = imported().report();
    EXPECT_EQ(r.persons, 10);
    EXPECT_EQ(r.families, 4);
    EXPECT_EQ(r.fatherLinks, 4);
    EXPECT_EQ(r.motherLinks, 3);
    // @I3@ FAMC, @I4@ CHIL, @I5@ FAMS, @I7@ FAMC of the adoption, @I9@ CHIL.
    EXPECT_EQ(r.oneSidedLinks, 5);
    EXPECT_EQ(r.otherFamilies, 1);
    EXPECT_EQ(r.unwrittenLinkCount(), 1); // @I9@: a family without parents
    EXPECT_TRUE(r.warnings.join(u'\n').contains(u"@I7@: семья @F1@ (PEDI adopted) не записана как родители, родители из семьи @F3@"_s));
}

TEST_F(GedcomImportFamily, Marriages)
{
    const Rows spouses = imported().table(u"Spouses"_s);
    ASSERT_EQ(spouses.size(), 2u);
    EXPECT_EQ(spouses[0].value(u"Own_ID"_s).toInt(), 1);
    EXPECT_EQ(spouses[0].value(u"Spouse_ID"_s).toInt(), 2);
    EXPECT_EQ(spouses[0].value(u"Start_Year"_s).toInt(), 1863);
    EXPECT_EQ(spouses[0].value(u"Gr_Start_Date"_s).toDate(), QDate(1863, 3, 10));
    EXPECT_EQ(spouses[0].value(u"Start_Date"_s).toDate(), QDate(1863, 2, 26));
    EXPECT_EQ(spouses[0].value(u"Place"_s).toString(), u"St George's Chapel"_s);
    EXPECT_EQ(spouses[1].value(u"Own_ID"_s).toInt(), 5);
    EXPECT_EQ(spouses[1].value(u"Spouse_ID"_s).toInt(), 6);
    EXPECT_TRUE(spouses[1].value(u"Start_Year"_s).isNull());
    const GedcomImportReport &r = imported().report();
    EXPECT_EQ(r.marriages, 2);
    EXPECT_EQ(r.familiesWithOnePartner, 1);
    EXPECT_EQ(r.familiesWithoutPartners, 1);
}

TEST_F(GedcomImportFamily, TitleKindsInCodeOrder)
{
    const QStringList kinds = {u"(нет)"_s, u"Duke"_s, u"King"_s, u"Queen"_s};
    const Rows classTitles = imported().table(u"ClassTitles"_s);
    const Rows classifiers = imported().table(u"Classifiers"_s);
    ASSERT_EQ(classTitles.size(), size_t(kinds.size()));
    ASSERT_EQ(classifiers.size(), size_t(kinds.size()));
    for (int i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(classTitles[size_t(i)].value(u"CLASS_ID"_s).toInt(), i);
        EXPECT_EQ(classTitles[size_t(i)].value(u"SHORT_VALU"_s).toString(), kinds[i]);
        EXPECT_EQ(classifiers[size_t(i)].value(u"Class_Type"_s).toInt(), 4);
        EXPECT_EQ(classifiers[size_t(i)].value(u"Class_ID"_s).toInt(), i);
        EXPECT_EQ(classifiers[size_t(i)].value(u"Short_Value"_s).toString(), kinds[i]);
    }
    // (Name_ID, Title_ID, Title_Add) in file order.
    const std::vector<std::tuple<int, int, QString>> expected = {
        {1, 2, u"England"_s}, {2, 3, u"England"_s}, {3, 2, QString()}, {3, 1, u"York"_s}};
    const Rows titles = imported().table(u"Titles"_s);
    ASSERT_EQ(titles.size(), expected.size());
    for (size_t i = 0; i < titles.size(); ++i)
        EXPECT_EQ(std::make_tuple(titles[i].value(u"Name_ID"_s).toInt(), titles[i].value(u"Title_ID"_s).toInt(),
                                  titles[i].value(u"Title_Add"_s).toString()),
                  expected[i]);
    EXPECT_EQ(imported().report().titles, 4);
    EXPECT_EQ(imported().report().titleKinds, 3);
}

// A kind is cut to the shortest kind its words begin with, the words cut off leading the
// free part; letter case does not matter, the first spelling is kept.
TEST(GedcomTitleKinds, Shortened)
{
    TitleKinds kinds;
    for (const char *t : {"Duke Sommerset", "duke", "Duke of York", "Grand Duke of Baden", "Grand Duke Big Old",
                          "Grand", "царь Рима, VII-й", "царь", "Count Palatine Elector of the Rhine"})
        kinds.add(QString::fromUtf8(t));
    kinds.finish();
    EXPECT_EQ(kinds.kinds(), (QStringList{QString(), u"Count Palatine Elector"_s, u"duke"_s, u"Grand"_s, u"царь"_s}))
        << kinds.kinds().join(u'|').toStdString();
    struct Case
    {
        const char *text, *kind, *free;
    };
    const Case cases[] = {
        {"Duke Sommerset", "duke", "Sommerset"},
        {"DUKE of York", "duke", "York"},
        // Through "Grand Duke" to "Grand".
        {"Grand Duke Big Old", "Grand", "Duke Big Old"},
        {"Grand Duke of Baden", "Grand", "Duke of Baden"},
        {"царь Рима, VII-й", "царь", "Рима, VII-й"},
        {"Count Palatine Elector of the Rhine", "Count Palatine Elector", "the Rhine"},
        {"Baron", "", ""},
    };
    for (const Case &c : cases) {
        const TitleKinds::Split split = kinds.split(QString::fromUtf8(c.text));
        EXPECT_EQ(split.kind, QString::fromUtf8(c.kind)) << c.text;
        EXPECT_EQ(split.free, QString::fromUtf8(c.free)) << c.text;
    }
}

TEST_F(GedcomImportFamily, NamesDynastiesAndFacts)
{
    const QVariantMap edward = imported().person(1);
    EXPECT_EQ(edward.value(u"Name1"_s).toString(), u"Edward VII"_s);
    EXPECT_EQ(edward.value(u"Surname"_s).toString(), u"Wettin"_s);
    EXPECT_EQ(edward.value(u"Sex"_s).toInt(), 1);
    EXPECT_EQ(edward.value(u"Birth_Year"_s).toInt(), 1841);
    const QVariantMap ivan = imported().person(7);
    EXPECT_EQ(ivan.value(u"Name1"_s).toString(), u"Иван"_s);
    EXPECT_EQ(ivan.value(u"Name2"_s).toString(), u"Петрович"_s);
    EXPECT_EQ(ivan.value(u"NickName"_s).toString(), u"Грозный"_s);
    EXPECT_EQ(imported().person(9).value(u"Sex"_s).toInt(), 9);
    EXPECT_EQ(imported().person(9).value(u"Dinasty"_s).toInt(), 0);
    const QVariantMap george = imported().person(3);
    EXPECT_EQ(george.value(u"Zvanie"_s).toString(), u"Sailor; Stamp collector"_s);
    EXPECT_EQ(george.value(u"Death_reason"_s).toString(), u"Bronchitis"_s);
    EXPECT_EQ(george.value(u"Geo_Name"_s).toString(), u"Sandringham"_s);
    EXPECT_EQ(george.value(u"Death_ID"_s).toInt(), 0);
    // A given name wider than the column is cut and counted.
    EXPECT_EQ(imported().person(10).value(u"Name1"_s).toString(), LongGiven.left(32).trimmed());
    EXPECT_EQ(imported().report().namesCut(), 1);

    // Dynasties: row 0 empty, then surnames in alphabetical order.
    const QStringList dynasties = {QString(), u"Glücksburg"_s, u"Hanover"_s, u"Saxe-Coburg"_s, u"Wettin"_s, u"Орлов"_s};
    const Rows rows = imported().table(u"Dynasty"_s);
    ASSERT_EQ(rows.size(), size_t(dynasties.size()));
    for (int i = 0; i < dynasties.size(); ++i) {
        EXPECT_EQ(rows[size_t(i)].value(u"Class_ID"_s).toInt(), i);
        EXPECT_EQ(rows[size_t(i)].value(u"Short_Value"_s).toString(), dynasties[i]);
    }
    EXPECT_EQ(edward.value(u"Dinasty"_s).toInt(), 4);
    EXPECT_EQ(ivan.value(u"Dinasty"_s).toInt(), 5);

    const Rows places = imported().table(u"BirthPlace"_s);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].value(u"Name_ID"_s).toInt(), 1);
    EXPECT_EQ(places[0].value(u"Pla\u0441e"_s).toString(), u"Buckingham Palace"_s);

    const Rows death = imported().table(u"ClassDeath"_s);
    ASSERT_EQ(death.size(), 1u);
    EXPECT_EQ(death[0].value(u"ID"_s).toInt(), 0);
    const Rows events = imported().table(u"ClassEvents"_s);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value(u"ID"_s).toInt(), 3);
    EXPECT_EQ(events[0].value(u"Short_Value"_s).toString(), u"Правление"_s);
}

TEST_F(GedcomImportFamily, NoteAsRichText)
{
    const Rows notes = imported().table(u"Names_AddInfo"_s);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].value(u"Name_ID"_s).toInt(), 2);
    const QByteArray rtf = notes[0].value(u"Add_Info"_s).toByteArray();
    EXPECT_TRUE(rtf.startsWith("{\\rtf"));
    EXPECT_EQ(RtfReader::plainText(rtf), u"First line\nsecond {line}\nShared note record"_s);
    EXPECT_EQ(imported().person(2).value(u"Pr_AddInfo"_s).toInt(), 1);
    EXPECT_EQ(imported().person(1).value(u"Pr_AddInfo"_s).toInt(), 0);
    EXPECT_EQ(imported().report().notes, 1);
    EXPECT_EQ(imported().report().noteRecords, 1);
}

// Pr_AddInfo and Pr_Foto are 1 exactly for the persons with a note or a picture row.
TEST_F(GedcomImportFamily, PresenceFlagsMirrorNotesAndPictures)
{
    std::set<int> withNote, withPicture;
    for (const QVariantMap &n : imported().table(u"Names_AddInfo"_s))
        withNote.insert(n.value(u"Name_ID"_s).toInt());
    for (const QVariantMap &f : imported().table(u"Fotos"_s))
        withPicture.insert(f.value(u"Name_id"_s).toInt());
    EXPECT_TRUE(withPicture.empty()) << "pictures are not taken from the file";
    EXPECT_EQ(imported().report().pictures, 1);
    for (const QVariantMap &p : imported().table(u"Names01"_s)) {
        const int id = p.value(u"Name_ID"_s).toInt();
        EXPECT_EQ(p.value(u"Pr_AddInfo"_s).toInt(), withNote.count(id) ? 1 : 0) << id;
        EXPECT_EQ(p.value(u"Pr_Foto"_s).toInt(), withPicture.count(id) ? 1 : 0) << id;
    }
}

// ---- failures -------------------------------------------------------------------------------

TEST(GedcomImportFailure, NothingReadable)
{
    for (const QByteArray &bytes : {QByteArray(), QByteArray("\n\n  \n"), QByteArray("PK\x03\x04 not a gedcom")}) {
        const Imported imported(bytes);
        EXPECT_EQ(imported.status(), GedcomImporter::Status::InputUnreadable);
        EXPECT_FALSE(QFile::exists(imported.path()));
    }
}

TEST(GedcomImportFailure, TooManyPersons)
{
    QByteArray bytes = "0 HEAD\n";
    bytes.reserve(20 * (GedcomImporter::MaxPersons + 2));
    for (int i = 0; i <= GedcomImporter::MaxPersons; ++i)
        bytes += "0 @I" + QByteArray::number(i) + "@ INDI\n";
    const Imported imported(bytes);
    EXPECT_EQ(imported.status(), GedcomImporter::Status::TooManyPersons);
    EXPECT_FALSE(QFile::exists(imported.path()));
}

TEST(GedcomImportFailure, OutputNotWritableLeavesNothing)
{
    QTemporaryDir dir;
    GedcomImporter importer;
    const QString out = dir.filePath(u"missing/out.mdb"_s);
    EXPECT_EQ(importer.importBytes(familyFile(), out), GedcomImporter::Status::OutputFailed);
    EXPECT_FALSE(importer.errorMessage().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(GedcomImportFailure, ExistingOutputReplaced)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(u"out.mdb"_s);
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    GedcomImporter importer;
    ASSERT_EQ(importer.importBytes(familyFile(), out), GedcomImporter::Status::Ok);
    EXPECT_EQ(readTable(out, u"Names01"_s).size(), 10u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u"out.mdb"_s});
}

// What lies at the target or at names the importer might have chosen is never written
// through: planted files keep their contents, links stay links, the target becomes a regular
// file (keeping an existing file's permissions), and nothing else is left in the folder.
TEST(GedcomImportOutput, PlantedFilesUntouched)
{
    enum Plant { PartLink, PartFile, OutLink, OutFile0640, OutFolder };
    struct Case
    {
        const char *name;
        std::vector<Plant> plants;
        GedcomImporter::Status status;
    };
    const Case cases[] = {
        {"a link named OUT.part", {PartLink}, GedcomImporter::Status::Ok},
        {"a file named OUT.part", {PartFile}, GedcomImporter::Status::Ok},
        {"both, and OUT a link", {PartLink, OutLink}, GedcomImporter::Status::Ok},
        {"OUT a file of mode 0640", {OutFile0640}, GedcomImporter::Status::Ok},
        {"OUT a folder", {OutFolder, PartFile}, GedcomImporter::Status::OutputFailed},
    };
    const QByteArray victimBytes = "not to be written";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString out = dir.filePath(u"out.mdb"_s), part = out + u".part"_s, victim = dir.filePath(u"victim"_s);
        auto writeFile = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        writeFile(victim, victimBytes);
        for (const Plant plant : c.plants) {
            switch (plant) {
            case PartLink: ASSERT_TRUE(QFile::link(victim, part)); break;
            case PartFile: writeFile(part, "planted part"); break;
            case OutLink: ASSERT_TRUE(QFile::link(victim, out)); break;
            case OutFile0640:
                writeFile(out, "old contents");
                ASSERT_TRUE(QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
                break;
            case OutFolder: ASSERT_TRUE(QDir(dir.path()).mkdir(u"out.mdb"_s)); break;
            }
        }
        const QStringList before = QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);

        GedcomImporter importer;
        EXPECT_EQ(importer.importBytes(familyFile(), out), c.status) << importer.errorMessage().toStdString();

        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::ReadOnly));
        EXPECT_EQ(v.readAll(), victimBytes);
        auto planted = [&](Plant p) { return std::find(c.plants.begin(), c.plants.end(), p) != c.plants.end(); };
        const QFileInfo partInfo(part);
        if (planted(PartLink)) {
            EXPECT_TRUE(partInfo.isSymLink());
            EXPECT_EQ(partInfo.symLinkTarget(), victim);
        }
        if (planted(PartFile)) {
            QFile f(part);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("planted part"));
        }
        QStringList after = QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
        if (c.status == GedcomImporter::Status::Ok) {
            const QFileInfo outInfo(out);
            EXPECT_FALSE(outInfo.isSymLink());
            EXPECT_TRUE(outInfo.isFile());
            EXPECT_EQ(readTable(out, u"Names01"_s).size(), 10u);
            if (planted(OutFile0640)) {
                const QFile::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                    | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                                    | QFile::WriteOther | QFile::ExeOther;
                EXPECT_EQ(outInfo.permissions() & modeBits, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
            }
            QStringList expected = before;
            if (!expected.contains(u"out.mdb"_s))
                expected << u"out.mdb"_s;
            expected.sort();
            after.sort();
            EXPECT_EQ(after, expected);
        } else {
            EXPECT_FALSE(importer.errorMessage().isEmpty());
            EXPECT_TRUE(QFileInfo(out).isDir());
            EXPECT_EQ(after, before);
        }
    }
}

TEST(GedcomImportNames, PrefixNotRepeated)
{
    const Imported imported("0 HEAD\n1 CHAR UTF-8\n"
                            "0 @I1@ INDI\n1 NAME Sir Walter /Raleigh/\n2 NPFX Sir\n"
                            "0 @I2@ INDI\n1 NAME Walter /Raleigh/\n2 NPFX Sir\n0 TRLR\n");
    EXPECT_EQ(imported.person(1).value(u"Name1"_s).toString(), u"Sir Walter"_s);
    EXPECT_EQ(imported.person(2).value(u"Name1"_s).toString(), u"Sir Walter"_s);
}

TEST(GedcomImportLinks, ChildThatIsAlsoPartnerReported)
{
    const Imported imported("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Otto\n1 SEX M\n0 @I2@ INDI\n1 NAME Ida\n1 SEX F\n"
                            "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I1@\n0 TRLR\n");
    EXPECT_EQ(imported.person(1).value(u"Father_ID"_s).toInt(), 0);
    EXPECT_EQ(imported.person(1).value(u"Mother_ID"_s).toInt(), 2);
    EXPECT_EQ(imported.report().unwrittenLinkCount(), 1);
}

// Persons who are their own ancestors are listed in the report, as unreadable dates are;
// the links are written as stated, except a child named as a partner of its own family.
TEST(GedcomImportLinks, AncestorCyclesListed)
{
    // Person k's father is person k + 1, the last one's is person 1.
    auto ring = [](int persons) -> QByteArray {
        QByteArray indi, fam;
        for (int k = 1; k <= persons; ++k) {
            const QByteArray n = QByteArray::number(k), up = QByteArray::number(k % persons + 1);
            indi += "0 @I" + n + "@ INDI\n1 NAME P" + n + "\n1 SEX M\n";
            fam += "0 @F" + n + "@ FAM\n1 HUSB @I" + up + "@\n1 CHIL @I" + n + "@\n";
        }
        return "0 HEAD\n1 CHAR UTF-8\n" + indi + fam + "0 TRLR\n";
    };
    struct Case
    {
        const char *name;
        QByteArray gedcom;
        QString listed;
        std::vector<std::pair<int, int>> fathers; // (person, Father_ID)
    };
    const Case cases[] = {
        {"own parent",
         "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Otto\n1 SEX M\n1 FAMS @F1@\n1 FAMC @F1@\n"
         "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I1@\n0 TRLR\n",
         u"  строка 3, @I1@: @I1@ → @I1@ (персон в цикле: 1; ребёнок назван и супругом той же семьи; "
         "связь с этим родителем не записана)\n"_s,
         {{1, 0}}},
        {"two persons", ring(2), u"  строка 3, @I1@: @I1@ → @I2@ → @I1@ (персон в цикле: 2; связи записаны)\n"_s,
         {{1, 2}, {2, 1}}},
        {"a ring of 300", ring(300),
         u"  строка 3, @I1@: @I1@ → @I2@ → @I3@ → @I4@ → @I5@ → @I6@ → … → @I296@ → @I297@ → @I298@ → @I299@ → "
         "@I300@ → @I1@ (персон в цикле: 300; связи записаны)\n"_s,
         {{1, 2}, {299, 300}, {300, 1}}},
        {"crossing cycles",
         "0 HEAD\n0 @I1@ INDI\n1 NAME A\n0 @I2@ INDI\n1 NAME B\n1 SEX M\n0 @I3@ INDI\n1 NAME C\n1 SEX F\n"
         "0 @I4@ INDI\n1 NAME D\n1 SEX M\n"
         "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I3@\n1 CHIL @I1@\n0 @F2@ FAM\n1 HUSB @I4@\n1 CHIL @I2@\n"
         "0 @F3@ FAM\n1 HUSB @I1@\n1 CHIL @I3@\n1 CHIL @I4@\n0 TRLR\n",
         u"  строка 2, @I1@: @I1@ → @I3@ → @I1@ (персон в цикле: 2, связанных циклами: 4; связи записаны)\n"_s,
         {{1, 2}, {2, 4}, {3, 1}, {4, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Imported imported(c.gedcom);
        ASSERT_EQ(imported.status(), GedcomImporter::Status::Ok);
        const QString report = imported.report().text();
        EXPECT_TRUE(report.contains(u"Циклов предков (персона — свой же предок): 1\n"_s)) << report.toStdString();
        EXPECT_TRUE(report.contains(u"Циклы предков (стрелка ведёт к родителю):\n"_s + c.listed)) << report.toStdString();
        for (const auto &[person, father] : c.fathers)
            EXPECT_EQ(imported.person(person).value(u"Father_ID"_s).toInt(), father) << person;
    }
    EXPECT_TRUE(Imported(familyFile()).report().text().contains(u"Циклов предков (персона — свой же предок): 0\n"_s));
}

// ---- lineo-cli import-gedcom ----------------------------------------------------------------

TEST(GedcomImportCli, ExitStatusAndReport)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(u"family.ged"_s);
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(familyFile().replace("1 BIRT\n2 DATE 9 NOV 1841", "1 BIRT\n2 DATE 1161B.C."));
    f.close();
    const QString out = dir.filePath(u"family.mdb"_s);

    struct Case
    {
        QStringList arguments;
        int status;
    };
    const Case cases[] = {
        {{u"import-gedcom"_s}, cli::Usage},
        {{u"import-gedcom"_s, in}, cli::Usage},
        {{u"import-gedcom"_s, in, out, u"extra"_s}, cli::Usage},
        {{u"import-gedcom"_s, u"--force"_s, in}, cli::Usage},
        {{u"import-gedcom"_s, dir.filePath(u"absent.ged"_s), out}, cli::NoDatabase},
        {{u"import-gedcom"_s, in, dir.filePath(u"missing/family.mdb"_s)}, cli::Failed},
        {{u"import-gedcom"_s, in, out}, cli::Ok},
    };
    for (const Case &c : cases) {
        QByteArray stdOut, stdErr;
        EXPECT_EQ(runProgram(cliPath(), c.arguments, &stdOut, &stdErr), c.status) << c.arguments.join(u' ').toStdString();
        if (c.status != 0) {
            EXPECT_FALSE(stdErr.isEmpty());
        } else {
            // No progress into piped output.
            EXPECT_TRUE(stdErr.isEmpty()) << stdErr.toStdString();
            const QString report = QString::fromUtf8(stdOut);
            EXPECT_TRUE(report.contains(u"Персон: 10\n"_s)) << report.toStdString();
            EXPECT_TRUE(report.contains(u"Браков: 2\n"_s));
            EXPECT_TRUE(report.contains(u"Непрочитанные даты:\n  строка 8, @I1@, BIRT: 1161B.C. (B.C. написано слитно с годом)\n"_s))
                << report.toStdString();
        }
    }
    EXPECT_EQ(readTable(out, u"Names01"_s).size(), 10u);
}

// Progress only on a terminal: the line is rewritten in place, at once when the text
// changes, and erased at the end.
TEST(GedcomImportCli, ProgressOnlyOnATerminal)
{
    for (const bool terminal : {false, true}) {
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        cli::Console console(&out, &err);
        console.setErrTerminal(terminal);
        {
            cli::ProgressLine progress(console);
            progress.show(u"Импорт GEDCOM: чтение файла"_s, 1, 4);
            progress.show(u"Импорт GEDCOM: чтение файла"_s, 2, 4);
            progress.show(u"Импорт GEDCOM: запись базы"_s, 3, 3);
        }
        const QString shown = QString::fromUtf8(err.data());
        if (!terminal) {
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        EXPECT_TRUE(shown.startsWith(u"\rИмпорт GEDCOM: чтение файла 25 %\x1b[K"_s)) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(u"\rИмпорт GEDCOM: запись базы 100 %\x1b[K\r\x1b[K"_s)) << shown.toStdString();
        EXPECT_TRUE(out.data().isEmpty());
    }
}

} // namespace
