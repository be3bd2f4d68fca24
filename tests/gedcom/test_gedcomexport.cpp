// GEDCOM out: the line writer's limits, the shipped database and royal92.ged written and read
// back by our importer (what comes back equal, and the documented differences only), a
// GEDCOM 5.5.1 validity check of our own over the written file, and bad output paths.
#include "gedcomtables.h"

#include "support/shareddata.h"

#include "cli/commandtable.h"
#include "db/dates/juliancalendar.h"
#include "db/richtext/rtfreader.h"
#include "gedcom/gedcomreader.h"
#include "gedcom/gedcomwriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <tuple>

using namespace lineo;
using namespace lineo::gedcom;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a GEDCOM 5.5.1 reader insists on: line form, levels, tag and line lengths, the header
// and trailer, every xref defined once and every pointer to a defined one, and both sides of
// every family link.
QStringList gedcomProblems(const QByteArray &bytes)
{
    QStringList problems;
    static const QRegularExpression form(u"^(0|[1-9][0-9]?) (@[A-Za-z0-9_]+@ )?([A-Z_][A-Z0-9_]*)( (.*))?$"_s);
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || lines.first() != "0 HEAD\r" || lines.last() != "0 TRLR\r")
        problems << u"no HEAD first or TRLR last"_s;
    QSet<QString> defined;
    QList<std::pair<QString, QString>> pointers;                  // from record, to xref
    std::set<std::tuple<QString, QString, QString>> links;      // record, tag, pointer
    QString record;
    int previous = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &raw = lines[i];
        if (raw.size() + 1 > GedcomWriter::MaxLineBytes)
            problems << u"line %1 longer than 255 bytes"_s.arg(i + 1);
        if (!raw.endsWith('\r'))
            problems << u"line %1 without CRLF"_s.arg(i + 1);
        const QString line = QString::fromUtf8(raw.chopped(raw.endsWith('\r') ? 1 : 0));
        const QRegularExpressionMatch m = form.match(line);
        if (!m.hasMatch()) {
            problems << u"line %1 malformed: %2"_s.arg(i + 1).arg(line);
            continue;
        }
        const int level = m.captured(1).toInt();
        if (level > previous + 1)
            problems << u"line %1 jumps a level"_s.arg(i + 1);
        previous = level;
        if (m.captured(3).size() > 31)
            problems << u"line %1 tag longer than 31"_s.arg(i + 1);
        const QString value = m.captured(5);
        if (level == 0) {
            record = m.captured(2).trimmed();
            if (!record.isEmpty() && Q_UNLIKELY(defined.contains(record)))
                problems << u"xref %1 defined twice"_s.arg(record);
            defined.insert(record);
        } else if (GedcomNode::isPointer(value)) {
            pointers.append({record, value});
            links.insert({record, m.captured(3), value});
        } else if (value.contains(u'@') && !value.contains(u"@#D"_s) && value.count(u'@') % 2 != 0) {
            problems << u"line %1 has an unescaped @"_s.arg(i + 1);
        }
    }
    for (const auto &[from, to] : pointers)
        if (!defined.contains(to))
            problems << u"%1 points to undefined %2"_s.arg(from, to);
    for (const auto &[from, tag, to] : links) {
        if ((tag == u"HUSB"_s || tag == u"WIFE"_s) && !links.count({to, u"FAMS"_s, from}))
            problems << u"%1 %2 %3 without FAMS"_s.arg(from, tag, to);
        if (tag == u"CHIL"_s && !links.count({to, u"FAMC"_s, from}))
            problems << u"%1 CHIL %2 without FAMC"_s.arg(from, to);
        if (tag == u"FAMS"_s && !links.count({to, u"HUSB"_s, from}) && !links.count({to, u"WIFE"_s, from}))
            problems << u"%1 FAMS %2 not a partner there"_s.arg(from, to);
        if (tag == u"FAMC"_s && !links.count({to, u"CHIL"_s, from}))
            problems << u"%1 FAMC %2 not a child there"_s.arg(from, to);
    }
    return problems;
}

// What a database says of its persons, keyed by the person's place in code order, with
// codes (parents, dynasties, title kinds) replaced by what they name.
struct Snapshot
{
    std::vector<QVariantMap> persons;
    std::map<int, QStringList> titles;                 // sorted "kind|free"
    std::map<int, QString> notes;                      // plain text
    std::map<int, QString> birthPlaces;
    std::multiset<QString> marriages;                  // partners and dates
    std::set<std::pair<int, int>> couples;             // the partners alone
};

const QStringList PersonColumns = {
    u"Name1"_s, u"Name2"_s, u"Surname"_s, u"NickName"_s, u"Geo_Name"_s, u"Origin"_s, u"Zvanie"_s,
    u"Birth_Year"_s, u"Gr_Birth_Year"_s, u"Birth_Date"_s, u"Gr_Birth_Date"_s,
    u"Birth_Before_Year"_s, u"Gr_Birth_Before_Year"_s, u"Birth_Before_Date"_s, u"Gr_Birth_Before_Date"_s,
    u"Death_Year"_s, u"Gr_Death_Year"_s, u"Death_Date"_s, u"Gr_Death_Date"_s,
    u"Death_Before_Year"_s, u"Gr_Death_Before_Year"_s, u"Death_Before_Date"_s, u"Gr_Death_Before_Date"_s,
    u"Last_Year"_s, u"Gr_Last_Year"_s, u"Last_Date"_s, u"Gr_Last_Date"_s};

QString text(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString().trimmed();
}

Snapshot snapshotOf(const QString &path)
{
    Snapshot s;
    Rows persons = readTable(path, u"Names01"_s);
    std::sort(persons.begin(), persons.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(u"Name_ID"_s).toLongLong() < b.value(u"Name_ID"_s).toLongLong();
    });
    QHash<qint64, int> place;
    for (size_t i = 0; i < persons.size(); ++i)
        place.insert(persons[i].value(u"Name_ID"_s).toLongLong(), int(i) + 1);
    QHash<qint64, QString> dynasties, kinds;
    for (const QVariantMap &r : readTable(path, u"Dynasty"_s))
        dynasties.insert(r.value(u"Class_ID"_s).toLongLong(), text(r.value(u"Short_Value"_s)));
    for (const QVariantMap &r : readTable(path, u"ClassTitles"_s))
        kinds.insert(r.value(u"CLASS_ID"_s).toLongLong(), text(r.value(u"SHORT_VALU"_s)));
    for (const QVariantMap &r : persons) {
        QVariantMap p;
        for (const QString &c : PersonColumns)
            p.insert(c, text(r.value(c)));
        const int sex = r.value(u"Sex"_s).toInt();
        p.insert(u"Sex"_s, sex == 1 || sex == 2 ? sex : 9);
        p.insert(u"Father"_s, place.value(r.value(u"Father_ID"_s).toLongLong()));
        p.insert(u"Mother"_s, place.value(r.value(u"Mother_ID"_s).toLongLong()));
        p.insert(u"Dynasty"_s, dynasties.value(r.value(u"Dinasty"_s).toLongLong()));
        s.persons.push_back(p);
    }
    for (const QVariantMap &r : readTable(path, u"Titles"_s))
        s.titles[place.value(r.value(u"Name_ID"_s).toLongLong())]
            << kinds.value(r.value(u"Title_ID"_s).toLongLong()) + u'|' + text(r.value(u"Title_Add"_s));
    for (auto &[person, list] : s.titles)
        list.sort();
    for (const QVariantMap &r : readTable(path, u"Names_AddInfo"_s)) {
        const int person = place.value(r.value(u"Name_ID"_s).toLongLong());
        if (!s.notes.count(person))
            s.notes[person] = RtfReader::plainText(r.value(u"Add_Info"_s).toByteArray()).trimmed();
    }
    for (const QVariantMap &r : readTable(path, u"BirthPlace"_s))
        s.birthPlaces.emplace(place.value(r.value(u"Name_ID"_s).toLongLong()), text(r.value(u"Pla\u0441e"_s)));
    for (const QVariantMap &r : readTable(path, u"Spouses"_s)) {
        int a = place.value(r.value(u"Own_ID"_s).toLongLong()), b = place.value(r.value(u"Spouse_ID"_s).toLongLong());
        if (a == 0 || b == 0)
            continue;
        if (a > b)
            std::swap(a, b);
        QStringList key{QString::number(a), QString::number(b)};
        for (const char *c : {"Start_Year", "Gr_Start_Year", "Start_Date", "Gr_Start_Date", "End_Year", "Gr_End_Year",
                              "End_Date", "Gr_End_DAte", "Place"})
            key << text(r.value(QString::fromLatin1(c)));
        s.marriages.insert(key.join(u'|'));
        s.couples.insert({a, b});
    }
    return s;
}

cli::CapturedRun exportTo(const QString &database, const QString &out, const QStringList &more = {})
{
    return cli::runCaptured(QStringList{u"export-gedcom"_s, u"--db"_s, database} + more + QStringList{out});
}

cli::CapturedRun importTo(const QString &gedcom, const QString &out)
{
    return cli::runCaptured({u"import-gedcom"_s, gedcom, out});
}

// The written lines read back by our reader give the values written.
TEST(GedcomWriter, LongValuesAreContinuedWithinTheLineLimitAndReadBackWhole)
{
    const QString longRussian = QString(u"Рюрик — варяжский князь, призванный княжить в Новгородской земле. "_s).repeated(9);
    const struct
    {
        const char *name;
        QString value;
    } cases[] = {
        {"short", u"Иван Васильевич"_s},
        {"long Cyrillic, split inside words", longRussian},
        {"blanks where a split would fall", QString(u' ').repeated(3) + QString(u"а "_s).repeated(300)},
        {"line breaks", u"первая строка\nвторая строка\r\nтретья\n\nпосле пустой"_s},
        {"at signs", u"адрес: lineon@example, @I1@ не ссылка"_s},
        {"a character outside the basic plane", QString(u"знак 𝔄 "_s).repeated(60)},
    };
    for (const auto &c : cases) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        GedcomWriter writer(&buffer);
        writer.record(u"@N1@"_s, u"NOTE"_s);
        writer.text(1, u"TEXT"_s, c.value);
        ASSERT_TRUE(writer.ok());
        for (const QByteArray &line : buffer.data().split('\n'))
            EXPECT_LE(line.size() + 1, GedcomWriter::MaxLineBytes) << c.name;
        const GedcomReader::Result read = GedcomReader::readBytes(buffer.data());
        ASSERT_EQ(read.records.size(), 1u) << c.name;
        ASSERT_EQ(read.records[0].children.size(), 1u) << c.name;
        QString expected = c.value;
        expected.replace(u"\r\n"_s, u"\n"_s);
        EXPECT_EQ(read.records[0].children[0].value, expected) << c.name;
    }
}

class GedcomExportTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// The shipped database written and read back: every person with names, sex, parents, dates in
// both calendars, titles, notes, birth places, dynasties and marriages as they were. The
// documented differences: pictures, the kind of death (Death_ID), NoChildren and
// First_In_Family are not read back; the parents of children who have no marriage row come
// back as a marriage without dates.
TEST_F(GedcomExportTest, ShippedDatabaseComesBackFromItsGedcom)
{
    const QString shipped = QStringLiteral(LINEO_SHIPPED_DB);
    const cli::CapturedRun written = exportTo(shipped, path(u"Lineo.ged"_s));
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_TRUE(written.out.contains("Персон: 1264")) << written.out.toStdString();
    const QByteArray bytes = fileBytes(path(u"Lineo.ged"_s));
    EXPECT_EQ(gedcomProblems(bytes), QStringList());
    EXPECT_TRUE(bytes.contains("1 CHAR UTF-8\r\n"));
    EXPECT_TRUE(bytes.contains("@#DJULIAN@"));
    // The pictures beside the file, each linked once.
    const QStringList pictures = QDir(path(u"Lineo_media"_s)).entryList({u"*.png"_s}, QDir::Files);
    EXPECT_GT(pictures.size(), 100);
    EXPECT_EQ(bytes.count("2 FILE Lineo_media/"), pictures.size());
    EXPECT_TRUE(QDir(m_dir.path()).entryList({u".*media*"_s}, QDir::AllEntries | QDir::Hidden).isEmpty());

    const cli::CapturedRun read = importTo(path(u"Lineo.ged"_s), path(u"back.mdb"_s));
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const Snapshot before = snapshotOf(shipped), after = snapshotOf(path(u"back.mdb"_s));
    ASSERT_EQ(after.persons.size(), before.persons.size());
    for (size_t i = 0; i < before.persons.size(); ++i) {
        QVariantMap expected = before.persons[i];
        // Death_reason is not compared: a kind of death without its text comes back as the text.
        EXPECT_EQ(after.persons[i], expected) << "person " << i + 1;
    }
    for (const auto &[person, titles] : before.titles) {
        const auto back = after.titles.find(person);
        EXPECT_EQ(back == after.titles.end() ? QStringList() : back->second, titles) << "person " << person;
    }
    EXPECT_EQ(after.titles.size(), before.titles.size());
    EXPECT_EQ(after.notes, before.notes);
    EXPECT_EQ(after.birthPlaces, before.birthPlaces);
    for (const QString &m : before.marriages)
        EXPECT_EQ(after.marriages.count(m), before.marriages.count(m)) << m.toStdString();
    // What comes back besides: couples of parents only, undated.
    EXPECT_LE(after.marriages.size() - before.marriages.size(), 10u);
    for (const auto &couple : after.couples) {
        if (before.couples.count(couple))
            continue;
        for (const QString &m : after.marriages) {
            if (m.startsWith(u"%1|%2|"_s.arg(couple.first).arg(couple.second))) {
                EXPECT_EQ(m, u"%1|%2"_s.arg(couple.first).arg(couple.second) + QString(u'|').repeated(9));
            }
        }
    }
}

// A GEDCOM file read, written and read again gives the same database.
TEST_F(GedcomExportTest, Royal92ComesBackFromItsOwnExport)
{
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    const QString royal = sharedDataDir() + u"/royal92.ged"_s;
    ASSERT_EQ(importTo(royal, path(u"first.mdb"_s)).exitCode, 0);
    const cli::CapturedRun written = exportTo(path(u"first.mdb"_s), path(u"royal.ged"_s));
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_EQ(gedcomProblems(fileBytes(path(u"royal.ged"_s))), QStringList());
    ASSERT_EQ(importTo(path(u"royal.ged"_s), path(u"second.mdb"_s)).exitCode, 0);
    const Snapshot first = snapshotOf(path(u"first.mdb"_s)), second = snapshotOf(path(u"second.mdb"_s));
    ASSERT_EQ(second.persons.size(), first.persons.size());
    EXPECT_GT(first.persons.size(), 3000u);
    for (size_t i = 0; i < first.persons.size(); ++i)
        ASSERT_EQ(second.persons[i], first.persons[i]) << "person " << i + 1;
    EXPECT_EQ(second.titles, first.titles);
    EXPECT_EQ(second.notes, first.notes);
    EXPECT_EQ(second.birthPlaces, first.birthPlaces);
    EXPECT_EQ(second.marriages, first.marriages);
}

// Another program reads the file: Gramps imports every person and family without an error.
// Runs where Gramps is installed (Debian package gramps), skipped elsewhere.
TEST_F(GedcomExportTest, GrampsImportsEveryPersonAndFamily)
{
    const QString gramps = QStandardPaths::findExecutable(u"gramps"_s);
    if (gramps.isEmpty())
        GTEST_SKIP() << "gramps is not installed: skipped";
    const cli::CapturedRun written = exportTo(QStringLiteral(LINEO_SHIPPED_DB), path(u"Lineo.ged"_s));
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, path(u"home"_s));
    env.insert(u"LANG"_s, u"C.UTF-8"_s);
    QDir().mkpath(path(u"home"_s));
    const auto run = [&](const QStringList &args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(gramps, args);
        EXPECT_TRUE(p.waitForFinished(240000));
        const QString out = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
        return out;
    };
    const QString imported = run({u"-y"_s, u"-C"_s, u"lineon"_s, u"-i"_s, path(u"Lineo.ged"_s)});
    EXPECT_TRUE(imported.contains(u"GEDCOM import report: No errors detected"_s)) << imported.toStdString();
    // What Gramps holds, written out again by Gramps itself.
    run({u"-y"_s, u"-O"_s, u"lineon"_s, u"-e"_s, path(u"gramps.ged"_s)});
    const QByteArray back = fileBytes(path(u"gramps.ged"_s));
    const QByteArray ours = fileBytes(path(u"Lineo.ged"_s));
    static const QRegularExpression indi(u"^0 @[^@]+@ INDI\\r?$"_s, QRegularExpression::MultilineOption);
    static const QRegularExpression fam(u"^0 @[^@]+@ FAM\\r?$"_s, QRegularExpression::MultilineOption);
    const auto count = [](const QRegularExpression &re, const QByteArray &bytes) {
        return QString::fromUtf8(bytes).count(re);
    };
    EXPECT_EQ(count(indi, back), 1264);
    EXPECT_EQ(count(fam, back), count(fam, ours));
}

// A file that is there stays as it was unless --force is given; a place that takes no file
// gives a clear error; nothing is left behind.
TEST_F(GedcomExportTest, BadOutputPathsAreRefusedAndLeaveFilesIntact)
{
    const QString shipped = QStringLiteral(LINEO_SHIPPED_DB);
    const QString existing = path(u"old.ged"_s);
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const struct
    {
        const char *name;
        QString out;
        QStringList options;
        int exitCode;
        const char *message;
    } cases[] = {
        {"existing file", existing, {}, 1, "уже существует"},
        {"missing folder", path(u"no/such/folder/x.ged"_s), {}, 3, "Не удалось"},
        {"a folder as the file", m_dir.path(), {}, 1, ""},
        {"the database itself", shipped, {}, 1, ""},
    };
    for (const auto &c : cases) {
        const cli::CapturedRun r = exportTo(shipped, c.out, c.options);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << c.name << ": " << r.err.toStdString();
    }
    EXPECT_EQ(fileBytes(existing), QByteArray("keep me"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"old.ged"_s});

    const cli::CapturedRun forced = exportTo(shipped, existing, {u"--force"_s});
    ASSERT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_TRUE(fileBytes(existing).startsWith("0 HEAD\r\n"));
    // Asked again with --force: the picture folder is replaced too.
    ASSERT_EQ(exportTo(shipped, existing, {u"--force"_s}).exitCode, 0);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{u"old.ged"_s, u"old_media"_s}));
}

} // namespace
