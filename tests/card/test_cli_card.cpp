// lineo-cli card over the written house and over a GEDCOM-imported file, run in this process:
// the JSON object, the text pages, the empty card of an unknown code and the exit codes.
#include "cardfixture.h"
#include "support/fixturedatabase.h"
#include "support/guiapplication.h"

#include "cli/commandtable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the card command in this process through cli::runCaptured and checks the exit code, output
// and error text it captures. The fixture class supplies the database, so most tests pass just the
// arguments that follow --db; json() turns the output into an object, and codes() reduces a list
// of rows to the person codes in it. The GEDCOM test stands apart: it builds its own database with
// import-gedcom and then reads it with the same command. Expected values follow the rows of
// writeCardFixture, so a change there moves the expectations here.
class CliCardTest : public FixtureDatabaseTest<CliCardTest>
{
public:
    static void build(LineoFileBuilder &file) { writeCardFixture(file); }

protected:
    static cli::CapturedRun card(const QStringList &args, const QString &db = path())
    {
        return cli::runCaptured(QStringList{u"card"_s, u"--db"_s, db} + args);
    }
    // Uses EXPECT, because gtest's fatal ASSERT macros work only in functions returning void.
    // Output that does not parse gives an empty object, so the caller's lookups then find
    // undefined values rather than crash.
    static QJsonObject json(qint64 code, int expectedExit = 0)
    {
        const cli::CapturedRun r = card({QString::number(code), u"--json"_s});
        EXPECT_EQ(r.exitCode, expectedExit) << r.err.toStdString();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
        return doc.object();
    }
    // Keeps the order of the rows, so a comparison also checks the order the command writes. A
    // value that is not an array reads as an empty list, the same as a list without rows.
    static QList<qint64> codes(const QJsonValue &rows)
    {
        QList<qint64> out;
        for (const QJsonValue &row : rows.toArray())
            out.append(row.toObject().value(u"Name_ID"_s).toInteger());
        return out;
    }
};

TEST_F(CliCardTest, JsonHoldsEveryPageOfTheCard)
{
    const QJsonObject o = json(3);
    const QStringList keys = {u"caption"_s,  u"person"_s,   u"dynasty"_s,  u"deathReason"_s,    u"titles"_s,
                              u"birthPlace"_s, u"father"_s, u"mother"_s,   u"fatherSiblings"_s, u"motherSiblings"_s,
                              u"spouses"_s, u"children"_s,  u"siblings"_s, u"cousins"_s,        u"events"_s,
                              u"pictures"_s, u"note"_s};
    // QJsonObject::keys() returns the keys sorted, so the list written above has to be sorted too.
    // Comparing whole lists catches an extra key as well as a missing one.
    QStringList sortedKeys = keys;
    sortedKeys.sort();
    EXPECT_EQ(o.keys(), sortedKeys);
    EXPECT_EQ(o[u"caption"_s].toString(), u"Борис Андреевич Первый"_s);
    const QJsonObject person = o[u"person"_s].toObject();
    EXPECT_EQ(person.size(), 40);   // every column of Names01
    EXPECT_EQ(person[u"Name_ID"_s].toInteger(), 3);
    EXPECT_EQ(person[u"Birth_Date"_s].toString(), u"1125-04-02"_s);
    EXPECT_EQ(person[u"Geo_Name"_s].toString(), u"Берестье"_s);
    // Comparing with QJsonValue(false) checks the type as well: a 0 or a null is not equal to it,
    // while toBool() would turn both into false.
    EXPECT_EQ(person[u"First_In_Family"_s], QJsonValue(false));
    EXPECT_EQ(o[u"dynasty"_s].toString(), u"Первые"_s);
    EXPECT_EQ(o[u"deathReason"_s].toString(), u"Убит"_s);
    // The outer parentheses stop the preprocessor from splitting the macro argument at the commas
    // inside the braces. Array equality also fixes the order of the titles.
    EXPECT_EQ(o[u"titles"_s].toArray(),
              (QJsonArray{QJsonObject{{u"ClassTitle"_s, u"Великий князь"_s}, {u"Title_Add"_s, u"Туровский"_s}},
                          QJsonObject{{u"ClassTitle"_s, u"Князь"_s}, {u"Title_Add"_s, u"Пинский"_s}}}));
    // The escape in this key is a Cyrillic letter that looks like a Latin c. Typed with the Latin
    // letter it is a different key, and the comparison fails.
    EXPECT_EQ(o[u"birthPlace"_s].toObject(),
              (QJsonObject{{u"Pla\u0441e"_s, u"Туров"_s}, {u"Add_Info"_s, u"по летописи"_s}}));
    EXPECT_EQ(o[u"father"_s].toObject()[u"Name_ID"_s].toInteger(), 1);
    EXPECT_EQ(o[u"father"_s].toObject().size(), 40);
    EXPECT_EQ(o[u"mother"_s].toObject()[u"Name1"_s].toString(), u"Анна"_s);
    // The order matters further down: code 10 comes first, and the marriage checks read the first
    // row.
    EXPECT_EQ(codes(o[u"spouses"_s]), (QList<qint64>{10, 22}));
    EXPECT_EQ(codes(o[u"children"_s]), (QList<qint64>{9, 11, 12, 13, 23}));
    EXPECT_EQ(codes(o[u"siblings"_s]), (QList<qint64>{4, 5, 7}));
    EXPECT_TRUE(o[u"cousins"_s].toArray().isEmpty());
    EXPECT_TRUE(o[u"fatherSiblings"_s].toArray().isEmpty());

    // Rows keyed by the statement's columns, in the dataset's order; marriage details too.
    const QJsonObject irina = o[u"spouses"_s].toArray().first().toObject();
    EXPECT_EQ(irina[u"Place"_s].toString(), u"Туров"_s);
    EXPECT_EQ(irina[u"Start_Year"_s].toInteger(), 1149);
    // Own_ID is the card's person and Name_ID the spouse, 3 and 10 in this row.
    EXPECT_EQ(irina[u"Own_ID"_s].toInteger(), 3);
    EXPECT_EQ(irina[u"Morg"_s], QJsonValue(false));
    const QJsonArray events = o[u"events"_s].toArray();
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].toObject()[u"Short_Value"_s].toString(), u"Поход"_s);
    EXPECT_EQ(events[0].toObject()[u"Place"_s].toString(), u"Туров"_s);
    EXPECT_EQ(events[1].toObject()[u"Place"_s].toString(), u"Пинск"_s);
    // JSON keeps the time of day, 10:30, while the text page shows the end of this event as
    // 02.06.1190.
    EXPECT_EQ(events[1].toObject()[u"End_Date"_s].toString(), u"1190-06-02T10:30:00"_s);
    // isNull() is false for a missing key, so this also proves that the column is written.
    EXPECT_TRUE(events[2].toObject()[u"Place"_s].isNull());

    const QJsonArray pictures = o[u"pictures"_s].toArray();
    ASSERT_EQ(pictures.size(), 3);
    QList<qint64> places;
    for (const QJsonValue &p : pictures) {
        // The exact key list fails if any further column of the picture rows reaches the output.
        EXPECT_EQ(p.toObject().keys(), (QStringList{u"ID"_s, u"Memos"_s, u"Place"_s}));
        places.append(p.toObject()[u"Place"_s].toInteger());
    }
    EXPECT_EQ(places, (QList<qint64>{5, 3, 1}));
    EXPECT_EQ(o[u"note"_s].toString(), u"Boris ruled in Turov."_s);
}

TEST_F(CliCardTest, JsonOfPersonsWithoutMaterialHasNulls)
{
    const QJsonObject o = json(11);
    EXPECT_TRUE(o[u"mother"_s].isNull());
    EXPECT_TRUE(o[u"birthPlace"_s].isNull());
    EXPECT_TRUE(o[u"note"_s].isNull());
    EXPECT_TRUE(o[u"pictures"_s].toArray().isEmpty());
    // Code 14 is a child of 4, who is among the father's siblings on the next line.
    EXPECT_EQ(codes(o[u"cousins"_s]), (QList<qint64>{14}));
    EXPECT_EQ(codes(o[u"fatherSiblings"_s]), (QList<qint64>{4, 5, 7}));
}

TEST_F(CliCardTest, UnknownCodeGivesTheEmptyCardAndExitCode3)
{
    const cli::CapturedRun r = card({u"999"_s, u"--json"_s});
    // Across these tests 0 means the command succeeded, 1 a wrong command line, 2 a missing
    // database and 3 a code that no row holds.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err.toStdString(), "Персоны с кодом 999 нет в базе\n");
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    // The caption joins three name parts with spaces and does not trim, so empty parts leave two
    // spaces.
    EXPECT_EQ(o[u"caption"_s].toString(), u"  "_s);
    const QJsonObject person = o[u"person"_s].toObject();
    // The size is checked first because the loop below would pass on an object with no keys.
    EXPECT_EQ(person.size(), 40);
    for (const QJsonValue &v : person)
        EXPECT_TRUE(v.isNull());
    EXPECT_EQ(o[u"dynasty"_s].toString(), QString());
    EXPECT_TRUE(o[u"father"_s].isNull());
    for (const char16_t *list : {u"titles", u"spouses", u"children", u"siblings", u"cousins", u"events", u"pictures"})
        EXPECT_TRUE(o[QString::fromUtf16(list)].toArray().isEmpty()) << QString::fromUtf16(list).toStdString();
}

TEST_F(CliCardTest, TextShowsThePagesInOrder)
{
    const cli::CapturedRun r = card({u"3"_s});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = QString::fromUtf8(r.out);
    EXPECT_TRUE(out.startsWith(u"Карточка: Борис Андреевич Первый\n"_s));
    qsizetype at = 0;
    for (const QString &page : {u"== Персона =="_s, u"== Родители, дяди и тети =="_s, u"== Супруги и дети =="_s,
                                u"== Братья и сестры =="_s, u"== События =="_s, u"== Примечания =="_s}) {
        // Each search starts where the last title was found, so a page out of order gives -1 and
        // fails. From then on the later titles fail too, so read the first failure.
        const qsizetype next = out.indexOf(page, at);
        EXPECT_GT(next, at) << page.toStdString();
        at = next;
    }
    // Event rows have seven tab-separated columns, and empty ones keep their tabs: Поход has a
    // start year but no end year or dates, hence four tabs after 1140. The closing line break
    // makes sure nothing follows the value.
    for (const QString &line : {u"Род - Династия -Дом: Первые\n"_s, u"Пол: Мужской\n"_s, u"Дата рождения: 02.04.1125\n"_s,
                                u"Место рождения: Туров\n"_s, u"  Великий князь\tТуровский\n"_s,
                                u"  Поход\tТуров\t1140\t\t\t\tПоход\n"_s,
                                u"  Правление\tПинск\t1150\t1190\t01.05.1150\t02.06.1190\tПравление\n"_s,
                                u"Родные братья и сестры (3)\n"_s, u"Boris ruled in Turov.\n"_s})
        EXPECT_TRUE(out.contains(line)) << line.toStdString();
}

TEST_F(CliCardTest, WrongCommandLinesAndAMissingDatabase)
{
    const struct
    {
        QStringList args;
        int code;
        const char *message;
    } cases[] = {
        {{}, 1, "Нужен ровно один код персоны\n"},
        {{u"1"_s, u"2"_s}, 1, "Нужен ровно один код персоны\n"},
        {{u"Борис"_s}, 1, "Код персоны должен быть целым числом: Борис\n"},
        {{u"99999999999"_s}, 1, "Код персоны должен быть целым числом: 99999999999\n"},
    };
    // The code 99999999999 is all digits but does not fit 32 bits, and it is refused like a name,
    // with exit code 1 and not 3.
    for (const auto &c : cases) {
        const cli::CapturedRun r = card(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args.join(u' ').toStdString();
        // Compares the start only, so more text may follow the message.
        EXPECT_TRUE(r.err.startsWith(c.message)) << r.err.toStdString();
    }
    const cli::CapturedRun missing = card({u"3"_s}, folder() + u"/missing.mdb"_s);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.out.isEmpty());
}

TEST(CliCardGedcom, TheCardOfAnImportedFile)
{
    QTemporaryDir dir;
    // Set before either command runs, since both run in this process and share its environment.
    qputenv("LINEO_CACHE_DIR", QFile::encodeName(dir.filePath(u"cache"_s)));
    const QString ged = dir.filePath(u"family.ged"_s);
    const QString mdb = dir.filePath(u"family.mdb"_s);
    QFile file(ged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The checks below rely on persons getting their codes in file order: @I1@ is read back as 1,
    // @I3@ as 3 and @I5@ as 5.
    file.write("0 HEAD\n1 CHAR UTF-8\n"
               "0 @I1@ INDI\n1 NAME Пётр /Орлов/\n1 SEX M\n1 BIRT\n2 DATE 1700\n1 FAMS @F1@\n"
               "0 @I2@ INDI\n1 NAME Анна /Орлова/\n1 SEX F\n1 FAMS @F1@\n"
               "0 @I3@ INDI\n1 NAME Иван /Орлов/\n1 SEX M\n1 FAMC @F1@\n"
               "0 @I4@ INDI\n1 NAME Ольга /Орлова/\n1 SEX F\n1 FAMC @F1@\n"
               "0 @I5@ INDI\n1 NAME Нестор\n1 SEX U\n"
               "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n1 MARR\n2 DATE 1720\n"
               "0 TRLR\n");
    // Closing flushes the buffered text, which the import then reads from the disk by its path.
    file.close();
    const cli::CapturedRun imported = cli::runCaptured({u"import-gedcom"_s, ged, mdb});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();

    const cli::CapturedRun r = cli::runCaptured({u"card"_s, u"--db"_s, mdb, u"3"_s, u"--json"_s});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o[u"caption"_s].toString(), u"Иван  Орлов"_s);
    EXPECT_EQ(o[u"father"_s].toObject()[u"Name1"_s].toString(), u"Пётр"_s);
    EXPECT_EQ(o[u"mother"_s].toObject()[u"Name1"_s].toString(), u"Анна"_s);
    EXPECT_EQ(o[u"siblings"_s].toArray().size(), 1);
    EXPECT_EQ(o[u"siblings"_s].toArray()[0].toObject()[u"Name1"_s].toString(), u"Ольга"_s);

    const QJsonObject father = QJsonDocument::fromJson(cli::runCaptured({u"card"_s, u"--db"_s, mdb, u"1"_s, u"--json"_s}).out).object();
    EXPECT_EQ(father[u"spouses"_s].toArray().size(), 1);
    // The year comes from the MARR date of the family record and shows up in the spouse's row.
    EXPECT_EQ(father[u"spouses"_s].toArray()[0].toObject()[u"Start_Year"_s].toInteger(), 1720);
    EXPECT_EQ(father[u"children"_s].toArray().size(), 2);
    // A person of unset sex (9) with no parents (codes 0): no children, no siblings.
    const QJsonObject nestor = QJsonDocument::fromJson(cli::runCaptured({u"card"_s, u"--db"_s, mdb, u"5"_s, u"--json"_s}).out).object();
    EXPECT_EQ(nestor[u"person"_s].toObject()[u"Sex"_s].toInteger(), 9);
    EXPECT_TRUE(nestor[u"children"_s].toArray().isEmpty());
    // Пётр and Анна have no FAMC line either, so they would be listed here if a parent code of 0
    // counted as a shared parent.
    EXPECT_TRUE(nestor[u"siblings"_s].toArray().isEmpty());
}

} // namespace
