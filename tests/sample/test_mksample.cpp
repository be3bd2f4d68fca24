// The build of the shipped database from block-format sources: a small good data folder read
// back table by table, and planted mistakes that must stop the build with their line.
#include "db/jet/jetreader.h"
#include "db/picture/imgdb.h"
#include "db/richtext/rtfreader.h"
#include "samplebuild.h"
#include "samplecheck.h"
#include "sampleloader.h"
#include "support/guiapplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace lineo;
using namespace lineo::jet;
using namespace lineo::mksample;
using namespace Qt::StringLiterals;

namespace {

using Files = std::map<QString, QString>;

Files goodFiles()
{
    Files f;
    f[u"edition.txt"_s] = u"updated: 2026-12-21\n"_s;
    f[u"classifiers.txt"_s] = uR"(# title kinds
title velikiy-knyaz
  name: Великий князь
  long: Великий князь — глава великого княжения
title knyaz
  name: Князь
cause killed
  name: Убит в бою
event-type baptism
  code: 1
  name: Крещение
event-type reign
  code: 3
  name: Правление
dynasty rurikids
  name: Рюриковичи
  long: Рюриковичи — потомки Рюрика
)"_s;
    f[u"places.txt"_s] = uR"(place kiev
  name: Киевское великое княжество
  capital: Киев
  status: Великое княжество
  arms: azure / trident or
place novgorod
  name: Новгородская земля
  arms: argent per-pale gules / bear sable / bordure or
)"_s;
    f[u"persons/a.txt"_s] = uR"(person vladimir
  name: Владимир
  patronymic: Святославич
  sex: m
  dynasty: rurikids
  died: 1015-07-15
  founder: yes
  spouse: rogneda | 978 | | Полоцк
  reign: kiev | 978 | 1015-07-15 | после победы над Ярополком
person rogneda
  name: Рогнеда
  patronymic: Рогволодовна
  sex: f
  died: 1000
  spouse: vladimir | 978-06-01 | | Полоцк
person yaroslav
  name: Ярослав
  patronymic: Владимирович
  nick: Мудрый
  sex: m
  dynasty: rurikids
  father: vladimir
  mother: rogneda
  born: 978
  died: 1054-02-20
  cause: killed
  title: Великий князь | Киевский
  title: knyaz | Новгородский
  birthplace: Новгород | по летописи
  reign: kiev | 1019 | 1054-02-20
  event: baptism | g:1020-01-01 | | novgorod | крещение
  note: Первый абзац.
  note: Второй абзац «Правды».
person izyaslav
  name: Изяслав
  patronymic: Ярославич
  sex: m
  dynasty: rurikids
  father: yaroslav
  born: 1024
  born-before: 1025
  died: 1078-10-03
)"_s;
    f[u"persons/b.txt"_s] = uR"(dynasty romanovs
  name: Романовы
place russia
  name: Российская империя
  arms: or quarterly argent / double-eagle sable
person peter
  name: Пётр
  patronymic: Алексеевич
  sex: m
  dynasty: romanovs
  born: 1699-12-25
  died: 1725-01-28 / g:1725-02-08
  reign: russia | 1721 | 1725-01-28
person menshikova
  name: Дарья
  sex: f
  last: g:1728-05-02
  spouse: peter | 1700 | | | | morganatic
)"_s;
    f[u"quiz/q.txt"_s] = uR"(question
  chapter: 2
  refers: dynasties
  text: Какой дом правил Россией с 1613 года?
  answer: rurikids | Рюриковичи
  answer: romanovs | Романовы
  answer: | Гедиминовичи
  answer: | Пясты
  right: 2
  explanation: Романовы — царский и императорский дом.
question
  chapter: 1
  text: Кто был отцом Ярослава Мудрого?
  answer: izyaslav | Изяслав Ярославич
  answer: vladimir | Владимир Святославич
  answer: peter | Пётр I
  answer: rogneda | Рогнеда
  right: 2
  explanation: Ярослав — сын Владимира Святославича.
)"_s;
    return f;
}

void writeFiles(const QString &dir, const Files &files)
{
    for (const auto &[name, text] : files) {
        const QString path = dir + u'/' + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
}

using Row = std::map<QString, Value>;

std::vector<Row> readTable(const JetReader &reader, const QString &name)
{
    std::vector<Row> out;
    const TableDef *t = reader.table(name);
    EXPECT_TRUE(t) << name.toStdString();
    if (!t)
        return out;
    reader.scan(*t, [&](const std::vector<Value> &row) {
        Row r;
        for (size_t i = 0; i < row.size(); ++i)
            r[t->columns[i].name] = row[i];
        out.push_back(std::move(r));
        return true;
    });
    return out;
}

QString dateText(const Value &v)
{
    if (v.isNull())
        return u"null"_s;
    const DateParts p = fromJetDate(v.real);
    return QDate(p.year, p.month, p.day).toString(Qt::ISODate);
}

class GoodBuild : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        writeFiles(s_dir->path() + u"/data"_s, goodFiles());
        s_result = new SampleBuild::Result(SampleBuild::run(s_dir->path() + u"/data"_s, path()));
        OpenError error = OpenError::None;
        s_reader = JetReader::open(path(), {}, &error).release();
    }
    static void TearDownTestSuite()
    {
        delete s_reader;
        delete s_result;
        delete s_dir;
    }
    static QString path() { return s_dir->path() + u"/Lineo.mdb"_s; }
    void SetUp() override
    {
        ASSERT_EQ(s_result->status, 0) << s_result->messages.join(u'\n').toStdString();
        ASSERT_TRUE(s_reader);
    }
    static std::vector<Row> rows(const QString &table) { return readTable(*s_reader, table); }
    static Row person(int id)
    {
        for (const Row &r : rows(u"Names01"_s))
            if (r.at(u"Name_ID"_s).integer == id)
                return r;
        ADD_FAILURE() << "no person " << id;
        return {};
    }

    static QTemporaryDir *s_dir;
    static SampleBuild::Result *s_result;
    static JetReader *s_reader;
};

QTemporaryDir *GoodBuild::s_dir = nullptr;
SampleBuild::Result *GoodBuild::s_result = nullptr;
JetReader *GoodBuild::s_reader = nullptr;

TEST_F(GoodBuild, PersonsGetCodesInFileOrderAndBothCalendars)
{
    const auto persons = rows(u"Names01"_s);
    ASSERT_EQ(persons.size(), 6u);
    for (size_t i = 0; i < persons.size(); ++i)
        EXPECT_EQ(persons[i].at(u"Name_ID"_s).integer, int64_t(i + 1));
    const Row yaroslav = person(3);
    EXPECT_EQ(yaroslav.at(u"Name1"_s).text, u"Ярослав"_s);
    EXPECT_EQ(yaroslav.at(u"Father_ID"_s).integer, 1);
    EXPECT_EQ(yaroslav.at(u"Mother_ID"_s).integer, 2);
    EXPECT_EQ(yaroslav.at(u"Dinasty"_s).integer, 1);
    EXPECT_EQ(yaroslav.at(u"Sex"_s).integer, 1);
    EXPECT_EQ(yaroslav.at(u"Death_ID"_s).integer, 1);
    EXPECT_EQ(dateText(yaroslav.at(u"Death_Date"_s)), u"1054-02-20"_s);
    EXPECT_EQ(dateText(yaroslav.at(u"Gr_Death_Date"_s)), u"1054-02-26"_s);
    EXPECT_EQ(yaroslav.at(u"Birth_Year"_s).integer, 978);
    EXPECT_EQ(yaroslav.at(u"Gr_Birth_Year"_s).integer, 978);
    EXPECT_TRUE(yaroslav.at(u"Birth_Date"_s).isNull());
    EXPECT_EQ(person(2).at(u"Dinasty"_s).integer, 0) << "no dynasty";
    EXPECT_EQ(person(2).at(u"Death_ID"_s).integer, 0) << "no cause";
    EXPECT_EQ(person(4).at(u"Birth_Before_Year"_s).integer, 1025);
    EXPECT_EQ(person(4).at(u"Gr_Birth_Before_Year"_s).integer, 1025);

    // A Julian Christmas of 1699 is already 1700 in the Gregorian calendar.
    const Row peter = person(5);
    EXPECT_EQ(peter.at(u"Dinasty"_s).integer, 2) << "a dynasty declared in a person file";
    EXPECT_EQ(peter.at(u"Birth_Year"_s).integer, 1699);
    EXPECT_EQ(peter.at(u"Gr_Birth_Year"_s).integer, 1700);
    EXPECT_EQ(dateText(peter.at(u"Gr_Birth_Date"_s)), u"1700-01-04"_s);
    EXPECT_EQ(dateText(peter.at(u"Gr_Death_Date"_s)), u"1725-02-08"_s);
    // Last mention given in the Gregorian form only.
    const Row darya = person(6);
    EXPECT_EQ(dateText(darya.at(u"Last_Date"_s)), u"1728-04-21"_s);
    EXPECT_EQ(dateText(darya.at(u"Gr_Last_Date"_s)), u"1728-05-02"_s);
    EXPECT_EQ(darya.at(u"Last_Year"_s).integer, 1728);
}

TEST_F(GoodBuild, MarriageWrittenFromBothSidesIsOneRow)
{
    const auto spouses = rows(u"Spouses"_s);
    ASSERT_EQ(spouses.size(), 2u);
    EXPECT_EQ(spouses[0].at(u"Own_ID"_s).integer, 1);
    EXPECT_EQ(spouses[0].at(u"Spouse_ID"_s).integer, 2);
    EXPECT_EQ(spouses[0].at(u"Start_Year"_s).integer, 978);
    EXPECT_EQ(spouses[0].at(u"Gr_Start_Year"_s).integer, 978);
    EXPECT_EQ(dateText(spouses[0].at(u"Start_Date"_s)), u"0978-06-01"_s) << "the day, given on one side only";
    EXPECT_EQ(spouses[0].at(u"Place"_s).text, u"Полоцк"_s);
    EXPECT_FALSE(spouses[0].at(u"Morg"_s).boolean);
    EXPECT_EQ(spouses[1].at(u"Own_ID"_s).integer, 6);
    EXPECT_EQ(spouses[1].at(u"Spouse_ID"_s).integer, 5);
    EXPECT_TRUE(spouses[1].at(u"Morg"_s).boolean);
}

TEST_F(GoodBuild, ClassifiersHaveTheRowsOfNothing)
{
    const auto titles = rows(u"ClassTitles"_s);
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0].at(u"CLASS_ID"_s).integer, 0);
    EXPECT_EQ(titles[0].at(u"SHORT_VALU"_s).text, u"нет титула"_s);
    EXPECT_EQ(titles[2].at(u"LONG_VALUE"_s).text, u"Князь"_s) << "the long name defaults to the name";
    int64_t code = 0;
    for (const Row &r : rows(u"Classifiers"_s)) {
        EXPECT_EQ(r.at(u"Class_Type"_s).integer, 4);
        EXPECT_EQ(r.at(u"Class_ID"_s).integer, code++);
    }
    EXPECT_EQ(code, 3);
    const auto dynasties = rows(u"Dynasty"_s);
    ASSERT_EQ(dynasties.size(), 3u);
    EXPECT_EQ(dynasties[0].at(u"Class_ID"_s).integer, 0);
    EXPECT_EQ(dynasties[0].at(u"Short_Value"_s).text, QString());
    EXPECT_EQ(dynasties[2].at(u"Short_Value"_s).text, u"Романовы"_s);
    const auto causes = rows(u"ClassDeath"_s);
    ASSERT_EQ(causes.size(), 2u);
    EXPECT_EQ(causes[0].at(u"ID"_s).integer, 0);
    EXPECT_EQ(causes[1].at(u"Reason"_s).text, u"Убит в бою"_s);
    const auto types = rows(u"ClassEvents"_s);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[1].at(u"ID"_s).integer, 3);
}

TEST_F(GoodBuild, TitlesBirthPlaceAndEvents)
{
    const auto titles = rows(u"Titles"_s);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0].at(u"Name_ID"_s).integer, 3);
    EXPECT_EQ(titles[0].at(u"Title_ID"_s).integer, 1) << "by name";
    EXPECT_EQ(titles[0].at(u"Title_Add"_s).text, u"Киевский"_s);
    EXPECT_EQ(titles[1].at(u"Title_ID"_s).integer, 2) << "by key";
    const auto births = rows(u"BirthPlace"_s);
    ASSERT_EQ(births.size(), 1u);
    EXPECT_EQ(births[0].at(u"Pla\u0441e"_s).text, u"Новгород"_s);
    EXPECT_EQ(births[0].at(u"Add_Info"_s).text, u"по летописи"_s);

    const auto events = rows(u"Events"_s);
    ASSERT_EQ(events.size(), 4u);
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(events[i].at(u"Event_ID"_s).integer, int64_t(i + 1));
    EXPECT_EQ(events[1].at(u"Name_ID_1"_s).integer, 3);
    EXPECT_EQ(events[1].at(u"Event_Type"_s).integer, 3);
    EXPECT_EQ(events[1].at(u"Place_ID"_s).integer, 1);
    EXPECT_EQ(dateText(events[1].at(u"End_Date"_s)), u"1054-02-20"_s);
    // A Gregorian date of an event is stored in its Julian form.
    EXPECT_EQ(events[2].at(u"Event_Type"_s).integer, 1);
    EXPECT_EQ(dateText(events[2].at(u"Start_Date"_s)), u"1019-12-26"_s);
    EXPECT_EQ(events[2].at(u"Start_Year"_s).integer, 1019);
    EXPECT_EQ(events[2].at(u"Place_ID"_s).integer, 2);
    EXPECT_EQ(events[3].at(u"Place_ID"_s).integer, 3) << "a place declared in a person file";
}

TEST_F(GoodBuild, NoteReadsBackAsItsParagraphs)
{
    const auto notes = rows(u"Names_AddInfo"_s);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].at(u"Name_ID"_s).integer, 3);
    EXPECT_EQ(RtfReader::plainText(notes[0].at(u"Add_Info"_s).bytes), u"Первый абзац.\nВторой абзац «Правды»."_s);
    for (const Row &p : rows(u"Names01"_s))
        EXPECT_EQ(p.at(u"Pr_AddInfo"_s).integer, p.at(u"Name_ID"_s).integer == 3 ? 1 : 0);
}

TEST_F(GoodBuild, PicturesDecodeAndTheSchemeComesFirst)
{
    std::map<int64_t, int> perPerson;
    std::map<int64_t, std::vector<std::pair<int64_t, Picture::Kind>>> byPlace;
    for (const Row &f : rows(u"Fotos"_s)) {
        const QByteArray bytes = f.at(u"Foto"_s).bytes;
        const Picture picture = ImgDB::decode(bytes);
        ASSERT_FALSE(picture.isNull());
        const bool scheme = picture.kind() == Picture::Kind::Jpeg;
        EXPECT_EQ(f.at(u"Memos"_s).text.startsWith(u"Схема"_s), scheme);
        if (scheme) {
            EXPECT_EQ(picture.size(), QSize(480, 360));
            EXPECT_LT(bytes.size(), 60000);
        } else {
            EXPECT_EQ(picture.kind(), Picture::Kind::Bitmap);
            EXPECT_TRUE(f.at(u"Memos"_s).text.contains(u"(рисунок)"_s));
            EXPECT_LT(bytes.size(), 30000) << "an 8-bit palette bitmap";
        }
        const int64_t id = f.at(u"Name_id"_s).integer;
        ++perPerson[id];
        byPlace[id].push_back({f.at(u"Place"_s).integer, picture.kind()});
    }
    // Rulers (1, 3, 5) have a scheme, the founder (1) a monogram too.
    EXPECT_EQ(perPerson, (std::map<int64_t, int>{{1, 2}, {3, 1}, {5, 1}}));
    std::sort(byPlace[1].rbegin(), byPlace[1].rend());
    EXPECT_EQ(byPlace[1].front().second, Picture::Kind::Jpeg) << "the largest Place is the scheme";
    for (const Row &p : rows(u"Names01"_s))
        EXPECT_EQ(p.at(u"Pr_Foto"_s).integer, perPerson.count(p.at(u"Name_ID"_s).integer) ? 1 : 0);

    const auto places = rows(u"Events_Place"_s);
    ASSERT_EQ(places.size(), 3u);
    for (const Row &p : places) {
        EXPECT_EQ(ImgDB::decode(p.at(u"Foto"_s).bytes).kind(), Picture::Kind::Metafile)
            << p.at(u"Place"_s).text.toStdString();
        EXPECT_LT(p.at(u"Foto"_s).bytes.size(), 20000);
    }
    EXPECT_EQ(places[0].at(u"ID"_s).integer, 1);
    EXPECT_EQ(places[0].at(u"Capital"_s).text, u"Киев"_s);
}

TEST_F(GoodBuild, QuizRowsInChapterOrderWithCodes)
{
    const auto tests = rows(u"Tests"_s);
    ASSERT_EQ(tests.size(), 2u);
    const Row &persons = tests[0];
    EXPECT_EQ(persons.at(u"TestPart_ID"_s).integer, 1);
    EXPECT_EQ(persons.at(u"PR_P_D"_s).integer, 1);
    EXPECT_EQ(persons.at(u"Answer2"_s).text, u"Владимир Святославич"_s);
    const int64_t codes[] = {4, 1, 5, 2};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(persons.at(u"ID_"_s + QString::number(k + 1)).integer, codes[k]);
    EXPECT_EQ(persons.at(u"RightAnswer"_s).integer, 2);
    EXPECT_EQ(persons.at(u"ID_R"_s).integer, 1);
    EXPECT_EQ(persons.at(u"RightAnswerText"_s).text, u"Ярослав — сын Владимира Святославича."_s);
    const Row &dynasties = tests[1];
    EXPECT_EQ(dynasties.at(u"TestPart_ID"_s).integer, 2);
    EXPECT_EQ(dynasties.at(u"PR_P_D"_s).integer, 2);
    EXPECT_EQ(dynasties.at(u"ID_R"_s).integer, 2);
    EXPECT_EQ(dynasties.at(u"ID_3"_s).integer, 0) << "an answer without a key";
}

TEST_F(GoodBuild, SameSourcesGiveTheSameBytes)
{
    const QString again = s_dir->path() + u"/again.mdb"_s;
    ASSERT_EQ(SampleBuild::run(s_dir->path() + u"/data"_s, again).status, 0);
    QFile a(path()), b(again);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll());
    EXPECT_FALSE(QFileInfo::exists(again + u".part"_s));
    EXPECT_TRUE(s_result->summary.contains(u"6 persons, 2 marriages, 2 titles, 4 events (3 reigns), 1 notes"_s))
        << s_result->summary.toStdString();
}

// A planted mistake: in file, `from` replaced by `to` (or `to` appended when from is empty).
struct Planted
{
    const char *name;
    const char16_t *file;
    const char16_t *from;
    const char16_t *to;
    const char16_t *message;
    bool atReplacedLine; // the message names the line of the replacement
};

const Planted plantedCases[] = {
    {"UnknownKey", u"persons/a.txt", u"father: vladimir", u"father: nobody", u"unknown person key \"nobody\"", true},
    {"FatherNotMale", u"persons/a.txt", u"father: yaroslav", u"father: rogneda", u"the father \"rogneda\" is not a man", true},
    {"MotherNotFemale", u"persons/a.txt", u"mother: rogneda", u"mother: vladimir", u"is not a woman", true},
    {"OwnAncestor", u"persons/a.txt", u"  founder: yes", u"  father: izyaslav", u"own ancestor", false},
    {"ParentTooYoung", u"persons/a.txt", u"  born: 1024", u"  born: 985", u"less than 12 years after the parent", true},
    {"ParentTooYoungByBound", u"persons/a.txt", u"  born: 1024\n  born-before: 1025", u"  born-before: 985",
     u"born before 985, less than 12 years after the parent \"yaroslav\"", true},
    {"BornAfterFathersDeath", u"persons/a.txt", u"  born: 1024\n  born-before: 1025", u"  born: 1056\n  born-before: 1057",
     u"after the death of the father \"yaroslav\"", true},
    {"BornAfterMothersDeath", u"persons/a.txt", u"  born: 978", u"  born: 1001", u"after the death of the mother", true},
    {"DeathBeforeBirth", u"persons/a.txt", u"  died: 1078-10-03", u"  died: 1020", u"before the birth", true},
    {"BoundBeforeItsDate", u"persons/a.txt", u"  born-before: 1025", u"  born-before: 1023", u"born before 1023, but born 1024", true},
    {"LastMentionAfterDeath", u"persons/a.txt", u"  died: 1000", u"  died: 1000\n  last: 1005", u"after the death", false},
    {"ImpossibleDay", u"persons/a.txt", u"died: 1054-02-20", u"died: 1054-02-30", u"no day of the Julian calendar", true},
    {"JulianDayWithoutStoredForm", u"persons/a.txt", u"died: 1078-10-03", u"died: 1100-02-29", u"has no stored form", true},
    {"OtherCalendarBeforeYear100", u"persons/a.txt", u"died: 1078-10-03", u"died: 0100-01-01",
     u"the day 0099-12-30 in the other calendar", true},
    {"FormsNotTheSameDay", u"persons/b.txt", u"died: 1725-01-28 / g:1725-02-08", u"died: 1725-01-28 / g:1725-02-07",
     u"are not the same day", true},
    {"YearDisagreesWithReign", u"persons/a.txt", u"reign: kiev | 1019 | 1054-02-20", u"reign: kiev | 1019 | 1060",
     u"the reign ends 1060, after the death 1054-02-20", true},
    {"MarriageBeforeBirth", u"persons/b.txt", u"spouse: peter | 1700", u"spouse: peter | 1690", u"before the birth of \"peter\"", true},
    {"MarriageAfterDiedBefore", u"persons/a.txt", u"  died: 1000", u"  died-before: 970",
     u"the marriage begins 978-06-01, after \"rogneda\" died (before 970)", false},
    {"ReignAfterDiedBefore", u"persons/b.txt", u"  died: 1725-01-28 / g:1725-02-08", u"  died-before: 1720",
     u"the reign begins 1721, after the death (before 1720)", false},
    {"DuplicateKey", u"persons/b.txt", u"", u"person rogneda\n  name: Рогнеда\n  sex: f\n", u"duplicate person key \"rogneda\"", false},
    {"SamePersonTwice", u"persons/b.txt", u"",
     u"person izyaslav-again\n  name: Изяслав\n  patronymic: Ярославич\n  sex: m\n  dynasty: rurikids\n  born: 1024\n  died: 1078\n",
     u"the same person twice", false},
    {"SpouseOfTheSameSex", u"persons/a.txt", u"spouse: rogneda | 978 | | Полоцк", u"spouse: yaroslav", u"of the same sex", true},
    {"MarriageWrittenDifferently", u"persons/a.txt", u"spouse: vladimir | 978", u"spouse: vladimir | 979",
     u"written differently", true},
    {"ThreeAnswers", u"quiz/q.txt", u"  answer: rogneda | Рогнеда\n", u"", u"four answers, this one 3", false},
    {"RightOutOfRange", u"quiz/q.txt", u"right: 2\n  explanation: Ярослав", u"right: 5\n  explanation: Ярослав",
     u"right is the number 1 to 4", true},
    {"QuizKeyOfNoPerson", u"quiz/q.txt", u"answer: peter | Пётр I", u"answer: petr | Пётр I", u"unknown person key \"petr\"", true},
    {"QuizKeyOfNoDynasty", u"quiz/q.txt", u"answer: rurikids | Рюриковичи", u"answer: rurik | Рюриковичи",
     u"unknown dynasty key \"rurik\"", true},
    {"ColumnWidth", u"persons/a.txt", u"name: Рогнеда", u"name: Рогнеда Рогволодовна Полоцкая Прекрасная",
     u"Names01.Name1 holds at most 32 characters", true},
    {"UnknownField", u"persons/a.txt", u"  nick: Мудрый", u"  colour: red", u"unknown field \"colour\"", true},
    {"UnknownArmsWord", u"places.txt", u"azure / trident or", u"azure / dragon or", u"unknown charge \"dragon\"", true},
    {"UnknownTincture", u"places.txt", u"bear sable", u"bear black", u"unknown tincture \"black\"", true},
    {"BadSex", u"persons/a.txt", u"  sex: f", u"  sex: w", u"sex is m or f", true},
    {"BadBlockHeader", u"persons/b.txt", u"person menshikova", u"person Меншикова", u"a block header is", true},
    {"LineWithoutField", u"persons/b.txt", u"  name: Дарья", u"  Дарья", u"an indented line is \"field: value\"", true},
    {"FieldTwice", u"persons/b.txt", u"  name: Дарья", u"  name: Дарья\n  sex: m", u"field \"sex\" given twice", false},
    {"PlaceNameTwice", u"places.txt", u"  name: Новгородская земля", u"  name: Киевское великое княжество ",
     u"the place \"novgorod\" has the name of \"kiev\"", true},
    {"UnknownKind", u"places.txt", u"place novgorod", u"city novgorod", u"unknown kind of block \"city\"", true},
    {"NoEdition", u"edition.txt", u"updated: 2026-12-21", u"", u"no \"updated: YYYY-MM-DD\" line", false},
};

class PlantedError : public ::testing::TestWithParam<Planted>
{
};

TEST_P(PlantedError, StopsTheBuildWithItsLineAndNoFile)
{
    const Planted &c = GetParam();
    Files files = goodFiles();
    const QString file = QString::fromUtf16(c.file);
    QString &text = files[file];
    const QString from = QString::fromUtf16(c.from);
    int line = 0;
    if (from.isEmpty()) {
        text += QString::fromUtf16(c.to);
    } else {
        const qsizetype at = text.indexOf(from);
        ASSERT_GE(at, 0) << "the case names text of the good files";
        line = int(text.left(at).count(u'\n')) + 1;
        text.replace(at, from.size(), QString::fromUtf16(c.to));
    }
    QTemporaryDir dir;
    writeFiles(dir.path() + u"/data"_s, files);
    const QString out = dir.path() + u"/Lineo.mdb"_s;
    QFile stale(out);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("an older build");
    stale.close();

    const SampleBuild::Result result = SampleBuild::run(dir.path() + u"/data"_s, out);
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(QFileInfo::exists(out)) << "no database is left behind";
    EXPECT_FALSE(QFileInfo::exists(out + u".part"_s));
    const QString message = QString::fromUtf16(c.message);
    const QString where = u"/data/"_s + file + u':' + (c.atReplacedLine ? QString::number(line) + u": "_s : QString());
    bool found = false;
    for (const QString &m : result.messages)
        found = found || (m.contains(message) && m.contains(where));
    EXPECT_TRUE(found) << "expected " << where.toStdString() << " ... " << message.toStdString() << " in:\n"
                       << result.messages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sources, PlantedError, ::testing::ValuesIn(plantedCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The check alone, on a model built in code: the cycle is reported once per loop, and a
// father may die up to a year before the child is born.
TEST(SampleCheck, ParentsWithinTheirLives)
{
    SampleModel model;
    auto add = [&](const QString &key, int sex, int born, int died) {
        PersonEntry p;
        p.key = key;
        p.id = int(model.persons.size()) + 1;
        p.sex = sex;
        if (born)
            p.born = SourceDate::fromYear(born);
        if (died)
            p.died = SourceDate::fromYear(died);
        model.persons.push_back(p);
        return int(model.persons.size()) - 1;
    };
    const int father = add(u"father"_s, 1, 1000, 1040);
    const int posthumous = add(u"posthumous"_s, 1, 1041, 0);
    const int late = add(u"late"_s, 2, 1042, 0);
    model.persons[size_t(posthumous)].father = father;
    model.persons[size_t(late)].father = father;
    Diagnostics d;
    SampleCheck::run(model, d);
    ASSERT_EQ(d.size(), 1u) << d.lines().join(u'\n').toStdString();
    EXPECT_TRUE(d.lines().front().contains(u"born 1042, after the death of the father"_s));

    model.persons[size_t(father)].father = late;
    Diagnostics cycle;
    SampleCheck::run(model, cycle);
    int loops = 0;
    for (const QString &l : cycle.lines())
        loops += l.contains(u"own ancestor"_s);
    EXPECT_EQ(loops, 1);
}

} // namespace
