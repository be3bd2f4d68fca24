// The statements the windows run, through lineo-cli against the family fixture
// (test_statements_fixture.h): each returns exactly the rows, in the order, that Jet gives.
// Without ORDER BY, Jet returns the stored order of the FROM tables; UNION sorts by the
// result columns.
#include "test_statements_fixture.h"

#include "db/dataset/dataset.h"
#include "db/sql/jetsql.h"
#include "db/connection/lineodatabase.h"
#include "db/schema/schema.h"
#include "support/oracle.h"
#include "support/statementtexts.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

QTemporaryDir *g_dir = nullptr;

QString fixturePath()
{
    return g_dir->filePath(u"family.mdb"_s);
}

class FamilyEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_dir = new QTemporaryDir;
        ASSERT_TRUE(g_dir->isValid());
        qputenv("LINEO_CACHE_DIR", QDir(g_dir->path()).filePath(u"cache"_s).toUtf8());
        qunsetenv("LINEO_DB_PASSWORD");
        const QString error = writeFamilyFixture(fixturePath());
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    void TearDown() override
    {
        delete g_dir;
        g_dir = nullptr;
    }
};

const auto *const g_env = ::testing::AddGlobalTestEnvironment(new FamilyEnvironment);

QString row(const QStringList &cells)
{
    return cells.join(u'\t') + u'\n';
}

QStringList cols(const QString &spaceSeparated)
{
    return spaceSeparated.split(u' ', Qt::SkipEmptyParts);
}

// Header line and person rows for statements that only read Names01 columns.
QString persons(const QString &columns, const std::vector<int> &ids)
{
    const QStringList c = cols(columns);
    return row(c) + personRows(ids, c);
}

QStringList names01Columns()
{
    QStringList c;
    for (const schema::Column &col : schema::table(u"Names01"_s)->columns)
        c << col.name;
    return c;
}

QString allPersonColumns(const std::vector<int> &ids)
{
    const QStringList c = names01Columns();
    return row(c) + personRows(ids, c);
}

// --- The person search -------------------------------------------------------------------

QString searchRows(const std::vector<int> &ids)
{
    const QStringList header = cols(
        u"Name_ID Surname Name1 Name2 Nickname Origin Short_Value Birth_year Gr_Birth_year Death_year "
        "Gr_Death_year Birth_date Gr_Birth_date Death_date Gr_Death_date Dinasty sex Pr_AddInfo Pr_Foto "
        "Father_ID Mother_ID PrD"_s);
    QString out = row(header);
    for (int id : ids) {
        QString line = personRows({id}, header);
        // Short_Value comes from Dynasty.
        QStringList cells = line.chopped(1).split(u'\t');
        const int dyn = familyPerson(id).dinasty.toInt();
        cells[6] = dyn == 1 ? u"Рюриковичи"_s : dyn == 2 ? u"Романовы"_s : QString();
        out += row(cells);
    }
    return out;
}

const QString Single =
    u"(Names01.First_In_Family = false and (Names01.father_id = 0 or Names01.father_id is null or "
    "Names01.father_id > 1000000)) "_s;

// --- The card's statements -----------------------------------------------------------------

const QString SiblingColumns = u"name1 nickname birth_year death_year name_id name2 surname PrD"_s;

const QString SpouseHeader = u"name1 name2 surname birth_year death_year name_id nickname origin dinasty "
                             "Start_Year End_Year Start_Date End_Date Place Add_Info Morg Spouse_ID Own_ID PrD"_s;

// birth_year is selected twice, so both are named with their table.
const QString ChildrenColumns = u"name1 names01.birth_year name_id name2 surname nickname father_id mother_id sex "
                                "Pr_Foto Pr_AddInfo names01.Birth_Year Death_Year NoChildren PrD"_s;

const QString RodnyeColumns = u"name1 name2 surname nickname birth_year death_year name_id PrD"_s;

const QString FamilyChildrenColumns = u"name1 names01.birth_year name_id name2 surname nickname father_id mother_id sex "
                                      "names01.Birth_Year Death_Year Birth_Date Death_Date Birth_before_Date "
                                      "Birth_before_Year Death_before_Date Death_before_Year"_s;

const QString RulersHeader = u"Name_ID Father_ID Name1 Name2 Surname NickName Place_ID Start_Year End_Year "
                             "Start_Date End_Date"_s;

const QString TestsHeader = u"TestPart_ID Question Answer1 Answer2 Answer3 Answer4 ID_1 ID_2 ID_3 ID_4 "
                            "RightAnswer RightAnswerText ID_R PR_P_D"_s;

struct StatementCase
{
    std::string name;
    QString sql;
    QStringList params;   // NAME=VALUE for --param, "text:NAME=VALUE" for --text
    QString expected;     // header line, then the rows
};

std::vector<StatementCase> statementCases()
{
    const QString n; // an empty cell
    std::vector<StatementCase> c;

    // About window and common ancestors.
    c.push_back({"PersonCount", u"Select Count(Name_ID)  From Names01"_s, {}, u"Expr1000\n15\n"_s});
    c.push_back({"MaxPersonCode", u"Select max(Name_ID) from Names01"_s, {}, u"Expr1000\n15\n"_s});

    // Person search: the lists of the criteria panel ...
    c.push_back({"TitleKinds", u"Select * from Classifiers  where class_type = 4"_s, {},
                 row(cols(u"Class_Type Class_ID Short_Value Long_Value"_s)) + row({u"4"_s, u"0"_s, u"Нет титула"_s, n})
                     + row({u"4"_s, u"1"_s, u"Князь"_s, u"Князь"_s})
                     + row({u"4"_s, u"2"_s, u"Великий князь"_s, u"Великий князь"_s})
                     + row({u"4"_s, u"3"_s, u"Император"_s, u"Император всероссийский"_s})});
    c.push_back({"Dynasties", u"Select * from Dynasty"_s, {},
                 row(cols(u"Class_ID Short_Value Long_Value"_s)) + row({u"1"_s, u"Рюриковичи"_s, u"Династия Рюриковичей"_s})
                     + row({u"0"_s, n, n}) + row({u"2"_s, u"Романовы"_s, u"Дом Романовых"_s})});
    // ... and the search statement with its criteria. Рогволод (dynasty 99) is never found.
    c.push_back({"SearchAll",
                 SearchColumns + u"FROM Names01, Dynasty WHERE (Names01.dinasty = Dynasty.class_id) "_s, {},
                 searchRows({3, 1, 2, 4, 6, 5, 7, 8, 10, 9, 11, 12, 14, 13})});
    c.push_back({"SearchSurnamePrefixAnyCase", search(u"and (Names01.Surname LIKE :Surname) "_s),
                 {u"text:Surname=рюр*"_s}, searchRows({3, 1, 5, 9})});
    c.push_back({"SearchSurnameBeginsNotContains", search(u"and (Names01.Surname LIKE :Surname) "_s),
                 {u"text:Surname=ов*"_s}, searchRows({})});
    c.push_back({"SearchSurnameWithYo", search(u"and (Names01.Surname LIKE :Surname) "_s),
                 {u"text:Surname=ёлк*"_s}, searchRows({10, 11})});
    c.push_back({"SearchSurnameQuoteAndStar", search(u"and (Names01.Surname LIKE :Surname) "_s),
                 {u"text:Surname=Рю\"*"_s}, searchRows({})});
    c.push_back({"SearchNameAndSex", search(u"and (Names01.Name1 LIKE :Name1) and (Names01.Sex = 1) "_s),
                 {u"text:Name1=Свят*"_s}, searchRows({5, 9})});
    c.push_back({"SearchNickname", search(u"and (Names01.Nickname LIKE :Nickname) "_s), {u"text:Nickname=свят*"_s},
                 searchRows({8})});
    c.push_back({"SearchOrigin", search(u"and (Names01.Origin LIKE :Origin) "_s), {u"text:Origin=Вар*"_s},
                 searchRows({1})});
    c.push_back({"SearchPersonCode", search(u"and (Names01.Name_id = 11) "_s), {}, searchRows({11})});
    c.push_back({"SearchDynastyAndSex", search(u"and (Names01.Dinasty = 2) and (Names01.Sex = 1) "_s), {},
                 searchRows({11, 14, 13})});
    c.push_back({"SearchChildless", search(u"and (Names01.NoChildren = true) "_s), {}, searchRows({7, 11})});
    c.push_back({"SearchNotChildless", search(u"and (Names01.NoChildren = false) "_s), {},
                 searchRows({3, 1, 2, 4, 6, 5, 8, 10, 9, 12, 14, 13})});
    c.push_back({"SearchFounder", search(u"and (Names01.First_In_Family = true) "_s), {}, searchRows({1, 13})});
    c.push_back({"SearchExceptFounder", search(u"and not(Names01.First_In_Family = true) "_s), {},
                 searchRows({3, 2, 4, 6, 5, 7, 8, 10, 9, 11, 12, 14})});
    // Father_ID 0, null and 1000001 alike.
    c.push_back({"SearchSingle", search(u"and "_s + Single), {}, searchRows({2, 6, 8, 10, 14})});
    c.push_back({"SearchExceptSingle", search(u"and (not"_s + Single.trimmed() + u") "_s), {},
                 searchRows({3, 1, 4, 5, 7, 9, 11, 12, 13})});
    c.push_back({"SearchNoteAndPicture", search(u"and (Names01.Pr_Addinfo >0) and (Names01.Pr_Foto >0) "_s), {},
                 searchRows({1})});
    c.push_back({"SearchExceptNote", search(u"and ((Names01.Pr_Addinfo is null) OR (Names01.Pr_Addinfo <1)) "_s), {},
                 searchRows({3, 2, 4, 6, 5, 8, 10, 9, 11, 12, 14})});
    c.push_back({"SearchExceptPicture", search(u"and ((Names01.Pr_Foto is null) OR (Names01.Pr_Foto <1)) "_s), {},
                 searchRows({2, 4, 6, 5, 7, 10, 9, 11, 12, 13})});
    c.push_back({"SearchBirthAndDeathYear",
                 search(u"and (Names01.Birth_year > 900)and (Names01.Death_year < 1800) "_s), {}, searchRows({9, 13})});
    c.push_back({"SearchGregorianYears",
                 search(u"and (Names01.Gr_Birth_year = 1672)and (Names01.Gr_Death_year = 1725) "_s), {},
                 searchRows({13})});
    c.push_back({"SearchBirthDateBefore", search(u"and (Names01.Birth_date < :Start_Date)"_s),
                 {u"Start_Date=1700-01-01"_s}, searchRows({5, 9, 13})});
    c.push_back({"SearchDeathDateAfterRussianForm", search(u"and (Names01.Death_date > :End_Date)"_s),
                 {u"End_Date=01.01.0900"_s}, searchRows({3, 8, 14, 13})});
    c.push_back({"SearchGregorianBirthDate", search(u"and (Names01.Gr_Birth_date = :Start_Date)"_s),
                 {u"Start_Date=1868-05-18"_s}, searchRows({14})});
    c.push_back({"SearchTitleKind", search(u"and (Names01.Name_id = Titles.Name_id and Titles.Title_id = 1) "_s, true),
                 {}, searchRows({3, 1})});
    c.push_back({"SearchTitleText",
                 search(u"and (Names01.Name_id = Titles.Name_id and Titles.Title_add LIKE :Title) "_s, true),
                 {u"text:Title=*киев*"_s}, searchRows({3, 9})});
    // A person with two matching titles is listed twice.
    c.push_back({"SearchTitleTextTwice",
                 search(u"and (Names01.Name_id = Titles.Name_id and Titles.Title_add LIKE :Title) "_s, true),
                 {u"text:Title=*ский*"_s}, searchRows({3, 3, 1, 9, 13})});
    c.push_back({"SearchTitleKindAndText",
                 search(u"and (Names01.Name_id = Titles.Name_id and Titles.Title_id = 2 and Titles.Title_add LIKE :Title) "_s,
                        true),
                 {u"text:Title=*Новгород*"_s}, searchRows({9})});
    c.push_back({"SearchDeathReason", search(u"and (Names01.Death_reason LIKE :Death) "_s), {u"text:Death=убит*"_s},
                 searchRows({3, 5, 9})});
    c.push_back({"SearchSeveralCriteria",
                 search(u"and (Names01.Surname LIKE :Surname) and (Names01.Dinasty = 1) and (Names01.Sex = 1) "
                        "and (Names01.Birth_year < 900)"_s),
                 {u"text:Surname=Рюр*"_s}, searchRows({3, 1, 5})});

    // Person card.
    c.push_back({"NamesTable", u"Select * from Names01 Where Name_ID=:HN_ID"_s, {u"HN_ID=14"_s},
                 allPersonColumns({14})});
    c.push_back({"NamesTableNoPerson", u"Select * from Names01 Where Name_ID=:HN_ID"_s, {u"HN_ID=99"_s},
                 allPersonColumns({})});
    c.push_back({"FatherQuery", u"select * from names01 where name_id = :Father_id"_s, {u"Father_id=1"_s},
                 allPersonColumns({1})});
    c.push_back({"MotherQuery", u"select * from names01 where name_id = :Mather_id"_s, {u"Mather_id=8"_s},
                 allPersonColumns({8})});
    c.push_back({"MotherQueryNoParent", u"select * from names01 where name_id = :Mather_id"_s,
                 {u"Mather_id=1000001"_s}, allPersonColumns({})});
    // Uncles and aunts: the siblings of a parent, half-siblings included.
    c.push_back({"SiblingsOfIgor", Siblings, {u"name_id=3"_s}, persons(SiblingColumns, {4, 5, 7})});
    c.push_back({"SiblingsOfSvyatopolk", Siblings, {u"name_id=5"_s}, persons(SiblingColumns, {3, 4, 7})});
    c.push_back({"SiblingsOfParentless", Siblings, {u"name_id=8"_s}, persons(SiblingColumns, {})});
    c.push_back({"SiblingsOfNoOne", Siblings, {u"name_id=0"_s}, persons(SiblingColumns, {})});
    c.push_back({"SpousesOfRurik", Spouses, {u"Spouse=1"_s},
                 row(cols(SpouseHeader))
                     + row({u"Ефанда"_s, n, n, u"845"_s, n, u"2"_s, n, u"Урманка"_s, u"0"_s, u"862"_s, u"879"_s,
                            u"0862-05-01"_s, n, u"Новгород"_s, u"Первый брак"_s, u"false"_s, u"2"_s, u"1"_s, u"false"_s})
                     + row({u"Мария"_s, n, n, u"850"_s, n, u"6"_s, n, n, u"0"_s, u"870"_s, n, n, n, u"Ладога"_s, n,
                            u"true"_s, u"1"_s, u"6"_s, u"false"_s})});
    // A couple recorded by two marriage rows is listed twice.
    c.push_back({"SpousesRecordedTwice", Spouses, {u"Spouse=3"_s},
                 row(cols(SpouseHeader))
                     + row({u"Ольга"_s, n, n, u"890"_s, u"969"_s, u"8"_s, u"Святая"_s, u"Псков"_s, u"0"_s, u"903"_s,
                            u"945"_s, u"0903-09-01"_s, u"0945-11-01"_s, u"Псков"_s, n, u"false"_s, u"8"_s, u"3"_s,
                            u"false"_s})
                     + row({u"Ольга"_s, n, n, u"890"_s, u"969"_s, u"8"_s, u"Святая"_s, u"Псков"_s, u"0"_s, u"903"_s,
                            n, n, n, u"Киев"_s, u"Повторная запись"_s, u"false"_s, u"3"_s, u"8"_s, u"false"_s})});
    c.push_back({"SpousesNone", Spouses, {u"Spouse=15"_s}, row(cols(SpouseHeader))});
    c.push_back({"ChildrenOfMan", Children, {u"Father=1"_s, u"Mother=-1"_s}, persons(ChildrenColumns, {3, 4, 5, 7})});
    c.push_back({"ChildrenOfWoman", Children, {u"Father=-1"_s, u"Mother=4"_s}, persons(ChildrenColumns, {11})});
    c.push_back({"BrothersAndSisters", Rodnye, {u"id=5"_s, u"father=1"_s, u"mother=6"_s},
                 persons(RodnyeColumns, {3, 4, 7})});
    c.push_back({"BrothersAndSistersFatherOnly", Rodnye, {u"id=7"_s, u"father=1"_s, u"mother=-1"_s},
                 persons(RodnyeColumns, {3, 4, 5})});
    c.push_back({"BrothersAndSistersNone", Rodnye, {u"id=11"_s, u"father=10"_s, u"mother=4"_s},
                 persons(RodnyeColumns, {})});
    // Cousins of Святослав, the twelve parameters by position: the father's side only.
    c.push_back({"CousinsByPosition", Dvour,
                 {u"1=3"_s, u"2=1"_s, u"3=2"_s, u"4=3"_s, u"5=1"_s, u"6=2"_s, u"7=8"_s, u"8=-1"_s, u"9=-1"_s,
                  u"10=8"_s, u"11=-1"_s, u"12=-1"_s},
                 persons(RodnyeColumns, {12, 11})});
    // Cousins of Фёдор by name: the mother's side only; the union sorts by the columns.
    c.push_back({"CousinsByName", Dvour,
                 {u"id=10"_s, u"father=1000001"_s, u"mother=-1"_s, u"idm=4"_s, u"fatherm=1"_s, u"motherm=2"_s},
                 persons(RodnyeColumns, {12, 9})});
    c.push_back({"CousinsNone", Dvour,
                 {u"id=-1"_s, u"father=-1"_s, u"mother=-1"_s, u"idm=-1"_s, u"fatherm=-1"_s, u"motherm=-1"_s},
                 persons(RodnyeColumns, {})});

    // Events and notes: by event type, one type in stored order; type 5 has no ClassEvents row.
    c.push_back({"EventsOfRurik", Events, {u"id=1"_s},
                 row(cols(u"start_year end_year name_id_1 Event_Type Short_Value ID Start_Date End_Date Add_Info "
                          "Event_ID Place_ID"_s))
                     + row({u"830"_s, n, u"1"_s, u"1"_s, u"Рождение"_s, u"1"_s, n, n, u"Рождение в Ютландии"_s,
                            u"11"_s, u"2"_s})
                     + row({u"870"_s, n, u"1"_s, u"2"_s, u"Поход"_s, u"2"_s, n, n, u"Поход на Полоцк"_s, u"13"_s, n})
                     + row({u"862"_s, u"879"_s, u"1"_s, u"3"_s, u"Правление"_s, u"3"_s, u"0862-05-01"_s,
                            u"0879-06-15"_s, u"Призвание варягов"_s, u"10"_s, u"1"_s})
                     + row({u"879"_s, u"879"_s, u"1"_s, u"3"_s, u"Правление"_s, u"3"_s, n, n, u"Переезд в Киев"_s,
                            u"15"_s, u"2"_s})});
    c.push_back({"EventsNone", Events, {u"id=5"_s},
                 row(cols(u"start_year end_year name_id_1 Event_Type Short_Value ID Start_Date End_Date Add_Info "
                          "Event_ID Place_ID"_s))});
    c.push_back({"Notes", u"Select Name_ID, Add_Info from Names_AddInfo Where Name_ID=:N_ID"_s, {u"N_ID=13"_s},
                 row({u"Name_ID"_s, u"Add_Info"_s}) + row({u"13"_s, tsvCell(familyNote(13))})});
    c.push_back({"NotesNone", u"Select Name_ID, Add_Info from Names_AddInfo Where Name_ID=:N_ID"_s, {u"N_ID=5"_s},
                 row({u"Name_ID"_s, u"Add_Info"_s})});

    // Printed card: all children of a man (each marriage then takes its own), and the
    // children without a second parent (mother 0 or null).
    c.push_back({"ChildrenForMarriages", Children2, {u"Father=1"_s, u"Mother=-1"_s},
                 persons(u"name1 n.birth_year name_id name2 surname nickname father_id mother_id sex Pr_Foto "
                         "Pr_AddInfo n.Birth_Year Death_Year NoChildren"_s,
                         {3, 4, 5, 7})});
    const QString npColumns = u"Name1 Name2 Surname NickName Birth_Year Death_Year Father_ID Mother_ID"_s;
    c.push_back({"ChildrenWithoutMotherZero", childrenWithoutSecondParent(true, 1), {}, persons(npColumns, {7})});
    c.push_back({"ChildrenWithoutMotherNull", childrenWithoutSecondParent(true, 5), {}, persons(npColumns, {12})});
    c.push_back({"ChildrenWithoutFatherNone", childrenWithoutSecondParent(false, 4), {}, persons(npColumns, {})});

    // Family list.
    c.push_back({"FamilyListSpouses", FamilySpouses, {u"Spouse=1"_s},
                 row(cols(u"name1 name2 surname birth_year death_year name_id nickname origin dinasty Birth_date "
                          "Death_date BIRTH_before_Date Birth_before_year Death_before_year Death_before_date "
                          "Start_Year End_Year Start_Date End_Date Place Add_Info Morg Spouse_ID Own_ID PrD"_s))
                     + row({u"Ефанда"_s, n, n, u"845"_s, n, u"2"_s, n, u"Урманка"_s, u"0"_s, n, n, n, u"846"_s,
                            u"900"_s, u"0900-01-01"_s, u"862"_s, u"879"_s, u"0862-05-01"_s, n, u"Новгород"_s,
                            u"Первый брак"_s, u"false"_s, u"2"_s, u"1"_s, u"false"_s})
                     + row({u"Мария"_s, n, n, u"850"_s, n, u"6"_s, n, n, u"0"_s, n, n, n, n, n, n, u"870"_s, n, n, n,
                            u"Ладога"_s, n, u"true"_s, u"1"_s, u"6"_s, u"false"_s})});
    c.push_back({"FamilyListChildrenOfMan", FamilyChildren, {u"Father=3"_s, u"Mother=-1"_s},
                 persons(FamilyChildrenColumns, {9})});
    c.push_back({"FamilyListChildrenOfWoman", FamilyChildren, {u"Father=-1"_s, u"Mother=8"_s},
                 persons(FamilyChildrenColumns, {9})});

    // Reference lists: the three modes of the person list.
    c.push_back({"RulersOfKiev", rulers(2), {},
                 row(cols(RulersHeader))
                     + row({u"3"_s, u"1"_s, u"Игорь"_s, u"Рюрикович"_s, u"Рюрикович"_s, u"Старый"_s, u"2"_s, u"912"_s,
                            u"945"_s, n, n})
                     + row({u"9"_s, u"3"_s, u"Святослав"_s, u"Игоревич"_s, u"Рюрикович"_s, u"Храбрый"_s, u"2"_s,
                            u"945"_s, u"972"_s, n, n})
                     + row({u"1"_s, n, u"Рюрик"_s, n, u"Рюрикович"_s, u"Варяг"_s, u"2"_s, u"879"_s, u"879"_s, n, n})});
    c.push_back({"RulersOfRussia", rulers(3), {},
                 row(cols(RulersHeader))
                     + row({u"13"_s, u"0"_s, u"Пётр"_s, u"Алексеевич"_s, u"Романов"_s, u"Великий"_s, u"3"_s, u"1682"_s,
                            u"1725"_s, u"1682-05-07"_s, u"1725-01-28"_s})
                     + row({u"14"_s, u"0"_s, u"Николай"_s, u"Александрович"_s, u"Романов"_s, n, u"3"_s, u"1894"_s,
                            u"1917"_s, u"1894-10-20"_s, u"1917-03-02"_s})});
    c.push_back({"RulersNone", rulers(4), {}, row(cols(RulersHeader))});
    const QString memberColumns =
        u"Name_ID Name1 Name2 Surname NickName Dinasty Birth_Year Death_Year Birth_Date Death_Date"_s;
    c.push_back({"DynastyMembers", dynastyMembers(1), {},
                 persons(memberColumns + u" First_in_family"_s, {3, 1, 4, 5, 7, 9, 12})});
    c.push_back({"DynastyWithoutRow", dynastyMembers(99), {}, persons(memberColumns + u" First_in_family"_s, {15})});
    c.push_back({"DiedOfCause", diedOf(2), {}, persons(memberColumns, {3, 5, 9, 14})});
    c.push_back({"DiedOfNoCause", diedOf(0), {}, persons(memberColumns, {})});

    // Quiz.
    c.push_back({"QuizChapter", u"select * from tests where testpart_id = 1"_s, {},
                 row(cols(TestsHeader))
                     + row({u"1"_s, u"Кто основал династию Рюриковичей?"_s, u"Рюрик"_s, u"Игорь"_s, u"Олег"_s,
                            u"Ольга"_s, u"1"_s, u"3"_s, u"7"_s, u"8"_s, u"1"_s, u"Рюрик — основатель династии"_s,
                            u"1"_s, u"1"_s})
                     + row({u"1"_s, u"Чей сын Святослав?"_s, u"Олега"_s, u"Игоря"_s, u"Рюрика"_s, u"Ярослава"_s,
                            u"7"_s, u"3"_s, u"1"_s, u"10"_s, u"2"_s, u"Святослав — сын Игоря\\nи Ольги"_s, u"3"_s,
                            u"1"_s})});
    c.push_back({"QuizChapterEmpty", u"select * from tests where testpart_id = 3"_s, {}, row(cols(TestsHeader))});
    c.push_back({"QuizPerson", u"Select Name1,Name2,SurName,NickName From Names01 Where Name_ID=13"_s, {},
                 persons(u"Name1 Name2 SurName NickName"_s, {13})});
    c.push_back({"QuizPersonNone", u"Select Name1,Name2,SurName,NickName From Names01 Where Name_ID=0"_s, {},
                 persons(u"Name1 Name2 SurName NickName"_s, {})});
    return c;
}

class StatementTest : public ::testing::TestWithParam<StatementCase> {};

TEST_P(StatementTest, ReturnsJetsRowsInJetsOrder)
{
    const StatementCase &c = GetParam();
    QStringList args{u"query"_s, u"--db"_s, fixturePath()};
    for (const QString &p : c.params) {
        if (p.startsWith(u"text:"_s))
            args << u"--text"_s << p.mid(5);
        else
            args << u"--param"_s << p;
    }
    args << c.sql;
    QByteArray out, err;
    const int rc = runProgram(cliPath(), args, &out, &err);
    ASSERT_EQ(rc, 0) << err.toStdString();
    const QString text = QString::fromUtf8(out);
    const qsizetype eol = text.indexOf(u'\n');
    ASSERT_GE(eol, 0) << "no header line";
    const qsizetype expectedEol = c.expected.indexOf(u'\n');
    // Access names columns without regard to case; the rows must match exactly.
    EXPECT_EQ(text.left(eol).toCaseFolded().toStdString(), c.expected.left(expectedEol).toCaseFolded().toStdString());
    EXPECT_EQ(text.mid(eol + 1).toStdString(), c.expected.mid(expectedEol + 1).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Statements, StatementTest, ::testing::ValuesIn(statementCases()),
                         [](const ::testing::TestParamInfo<StatementCase> &info) { return info.param.name; });

// Children of each marriage on the printed card: the children statement as a detail of the
// spouses, each child's Mother_ID equal to the other party of the current marriage row.
TEST(MarriageChildren, FollowTheCurrentMarriage)
{
    LineoDatabase db;
    db.setFileName(fixturePath());
    QString error;
    ASSERT_TRUE(db.open(&error)) << error.toStdString();

    constexpr int person = 1;
    Dataset spouses(&db);
    spouses.setSql(Spouses);
    spouses.setParam(u"Spouse"_s, person);
    spouses.open();
    ASSERT_EQ(spouses.recordCount(), 2);

    Dataset children(&db);
    children.setSql(Children2);
    children.setParam(u"Father"_s, person);
    children.setParam(u"Mother"_s, -1);
    children.setMaster(&spouses, [](const Dataset &m) -> QVariant {
        return m.asInteger(u"Own_ID"_s) == person ? m.value(u"Spouse_ID"_s) : m.value(u"Own_ID"_s);
    }, u"mother_id"_s);
    children.open();

    const auto ids = [&children] {
        std::vector<qint64> v;
        for (children.first(); !children.eof(); children.next())
            v.push_back(children.asInteger(u"name_id"_s));
        return v;
    };
    EXPECT_EQ(ids(), (std::vector<qint64>{3, 4}));   // with Ефанда
    spouses.next();
    EXPECT_EQ(ids(), (std::vector<qint64>{5}));      // with Мария
    spouses.first();
    EXPECT_EQ(ids(), (std::vector<qint64>{3, 4}));

    // Олег (mother 0) belongs to no marriage, only to the children without a second parent.
    Dataset np(&db);
    np.setSql(childrenWithoutSecondParent(true, person));
    np.open();
    ASSERT_EQ(np.recordCount(), 1);
    EXPECT_EQ(np.asText(u"Name1"_s), u"Олег"_s);
}

} // namespace
