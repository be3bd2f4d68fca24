#pragma once
// The statements the windows run, exactly as they send them; shared by the statement tests
// and the statement benchmark.

#include <QString>

namespace lineo::test {

using namespace Qt::StringLiterals;

inline const QString SearchColumns =
    u"SELECT Names01.Name_ID, Names01.Surname, Names01.Name1, Names01.Name2, Names01.Nickname, "
    "Names01.Origin, Dynasty.Short_Value, Names01.Birth_year, Names01.Gr_Birth_year, Names01.Death_year, "
    "Names01.Gr_Death_year, Names01.Birth_date, Names01.Gr_Birth_date, Names01.Death_date, "
    "Names01.Gr_Death_date, Names01.Dinasty, Names01.sex, Names01.Pr_AddInfo, Names01.Pr_Foto, "
    "Names01.Father_ID, Names01.Mother_ID, Names01.PrD "_s;

inline QString search(const QString &criteria, bool titles = false)
{
    return SearchColumns + u"FROM Names01, Dynasty"_s + (titles ? u", Titles "_s : QString())
           + u" WHERE (Names01.dinasty = Dynasty.Class_ID) "_s + criteria;
}

inline const QString Siblings = u"select n1.name1, n1.nickname, n1.birth_year, n1.death_year, n1.name_id, \n"
                         "n1.name2, n1.surname, n1.PrD\n"
                         "from names01 n1, names01 n2\n"
                         "where\n"
                         "(n2.name_id = :name_id) and (n1.name_id <> :name_id) and\n"
                         "( ((n2.father_id > 0) and (n1.father_id = n2.father_id))\n"
                         "or\n"
                         "((n2.mother_id > 0) and (n1.mother_id = n2.mother_id)) )"_s;

inline const QString Spouses = u"select n1.name1, n1.name2, n1.surname, n1.birth_year, n1.death_year,\n"
                        "n1.name_id, n1.nickname, n1.origin, n1.dinasty,\n"
                        "s1.Start_Year, s1.End_Year, s1.Start_Date, s1.End_Date, s1.Place,\n"
                        "s1.Add_Info, s1.Morg, s1.Spouse_ID, s1.Own_ID, n1.PrD\n"
                        "FROM\n"
                        " names01 n1, spouses s1\n"
                        "WHERE\n"
                        " ((n1.Name_ID=s1.Own_ID)Or (n1.Name_ID=s1.Spouse_ID))\n"
                        "  AND\n"
                        " (((s1.Spouse_ID = :Spouse) OR (s1.own_ID = :Spouse))And(n1.Name_ID<>:Spouse))"_s;

inline const QString Children = u"select name1, birth_year, name_id, name2, surname, nickname,\n"
                         "father_id, mother_id, sex, Pr_Foto, Pr_AddInfo, Birth_Year, Death_Year,\n"
                         "NoChildren, PrD\n"
                         "from names01\n"
                         "where (father_id = :Father) or (mother_id = :Mother)"_s;

inline const QString Rodnye = u"select n1.name1, n1.name2, n1.surname, n1.nickname, \n"
                       "n1.birth_year, n1.death_year, n1.name_id, n1.PrD\n"
                       "from names01 n1\n"
                       "where (n1.name_id <> :id) and ((n1.father_id = :father) \n"
                       "or (n1.mother_id = :mother))"_s;

inline QString dvourBlock(const QString &suffix, const QString &link)
{
    return u"select n2.name1, n2.name2, n2.surname, n2.nickname, n2.birth_year, n2.death_year, n2.name_id, n2.PrD\n"
           "from names01 n1, names01 n2\n"
           "where (n1.name_id <> :id%1) and ((n1.father_id = :father%1) or (n1.mother_id = :mother%1))\n"_s
               .arg(suffix)
           + link;
}

inline const QString Dvour = dvourBlock(QString(), u"      and (n2.father_id = n1.name_id)"_s) + u"\nunion\n"_s
                      + dvourBlock(QString(), u"      and (n2.mother_id = n1.name_id)"_s) + u"\nunion\n"_s
                      + dvourBlock(u"m"_s, u"      and (n2.father_id = n1.name_id)"_s) + u"\nunion\n"_s
                      + dvourBlock(u"m"_s, u"      and (n2.mother_id = n1.name_id)"_s);

inline const QString Events = u"SELECT \n"
                       "  e.start_year,\n"
                       "  e.end_year,\n"
                       "  e.name_id_1,\n"
                       "  e.Event_Type,\n"
                       "  ClassEvents.Short_Value,\n"
                       "  ClassEvents.ID,\n"
                       "  e.Start_Date,\n"
                       "  e.End_Date,\n"
                       "  e.Add_Info,\n"
                       " e.Event_ID, e.Place_ID\n"
                       "FROM\n"
                       " Events e\n"
                       " INNER JOIN ClassEvents ON (e.Event_Type=ClassEvents.ID)\n"
                       "WHERE\n"
                       "  (e.name_id_1 = :id)\n"
                       "ORDER BY\n"
                       "  e.Event_Type"_s;

inline const QString Children2 = u"select n.name1, n.birth_year, n.name_id, n.name2, n.surname, n.nickname,\n"
                          "n.father_id, n.mother_id, n.sex, n.Pr_Foto, n.Pr_AddInfo, n.Birth_Year, n.Death_Year,\n"
                          "n.NoChildren\n"
                          "from names01 n\n"
                          "where (n.father_id = :Father) or (n.mother_id = :Mother)"_s;

inline QString childrenWithoutSecondParent(bool man, qint64 code)
{
    return u"Select n.Name1, n.Name2, n.Surname, n.NickName, n.Birth_Year, n.Death_Year,"_s
           + u"n.Father_ID, n.Mother_ID From names01 n "_s
           + (man ? u"Where n.Father_ID = %1 AND ((n.Mother_ID<1) Or (n.Mother_ID>1000000) Or (n.Mother_ID Is Null))"_s
                  : u"Where n.Mother_ID = %1 AND ((n.Father_ID<1) Or (n.Father_ID>1000000) Or (n.Father_ID Is Null))"_s)
                 .arg(code);
}

inline const QString FamilySpouses = u"select n1.name1, n1.name2, n1.surname, n1.birth_year, n1.death_year,\n"
                              "n1.name_id, n1.nickname, n1.origin, n1.dinasty, n1.Birth_date, n1.Death_date,\n"
                              "n1.BIRTH_before_Date, n1.Birth_before_year, n1.Death_before_year,n1.Death_before_date,\n"
                              "s1.Start_Year, s1.End_Year, s1.Start_Date, s1.End_Date, s1.Place,\n"
                              "s1.Add_Info, s1.Morg, s1.Spouse_ID, s1.Own_ID, n1.PrD\n"
                              "FROM\n"
                              " names01 n1, spouses s1\n"
                              "WHERE\n"
                              " ((n1.Name_ID=s1.Own_ID)Or (n1.Name_ID=s1.Spouse_ID))\n"
                              "  AND\n"
                              " (((s1.Spouse_ID = :Spouse) OR (s1.own_ID = :Spouse))And(n1.Name_ID<>:Spouse))"_s;

inline const QString FamilyChildren = u"select name1, birth_year, name_id, name2, surname, nickname,\n"
                               "father_id, mother_id, sex, Birth_Year, Death_Year,Birth_Date, Death_Date,\n"
                               "Birth_before_Date,Birth_before_Year, Death_before_Date,Death_before_Year\n"
                               "from names01\n"
                               "where (father_id = :Father) or (mother_id = :Mother)"_s;

inline QString rulers(qint64 place)
{
    return u"SELECT Names01.Name_ID, Names01.Father_ID, Names01.Name1,  Names01.Name2, Names01.Surname, "
           "Names01.NickName, Events.Place_ID, Events.Start_Year,Events.End_Year, Events.Start_Date, "
           "Events.End_Date FROM Events  INNER JOIN Names01 ON (Events.Name_ID_1=Names01.Name_ID) WHERE "
           "(Events.Event_Type = 3) AND (Events.Place_ID = "_s
           + QString::number(place) + u")"_s;
}

inline QString dynastyMembers(qint64 code)
{
    return u"SELECT Name_ID, Name1,  Name2, Surname, NickName, Dinasty, Birth_Year,Death_Year, Birth_Date, "
           "Death_Date, First_in_family FROM Names01 WHERE Dinasty = "_s
           + QString::number(code);
}

inline QString diedOf(qint64 code)
{
    return u"SELECT Name_ID, Name1,  Name2, Surname, NickName, Dinasty, Birth_Year,Death_Year, Birth_Date, "
           "Death_Date FROM Names01 WHERE Death_ID = "_s
           + QString::number(code);
}

} // namespace lineo::test
