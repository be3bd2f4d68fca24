#include "cardstatements.h"

#include "personnote.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace lineo::CardStatements {

namespace {

QString lines(const QStringList &parts)
{
    return parts.join(u'\n');
}

QString cousinBlock(const QString &suffix, const QString &link)
{
    return lines({u"select n2.name1, n2.name2, n2.surname, n2.nickname, n2.birth_year, n2.death_year, n2.name_id, n2.PrD"_s,
                  u"from names01 n1, names01 n2"_s,
                  u"where (n1.name_id <> :id%1) and ((n1.father_id = :father%1) or (n1.mother_id = :mother%1))"_s.arg(suffix),
                  link});
}

} // namespace

QString person()
{
    return u"Select * from Names01 Where Name_ID=:HN_ID"_s;
}

QString father()
{
    return u"select * from names01 where name_id = :Father_id"_s;
}

QString mother()
{
    return u"select * from names01 where name_id = :Mather_id"_s;
}

QString siblingsOf()
{
    return lines({u"select n1.name1, n1.nickname, n1.birth_year, n1.death_year, n1.name_id, "_s,
                  u"n1.name2, n1.surname, n1.PrD"_s,
                  u"from names01 n1, names01 n2"_s,
                  u"where"_s,
                  u"(n2.name_id = :name_id) and (n1.name_id <> :name_id) and"_s,
                  u"( ((n2.father_id > 0) and (n2.father_id <= 1000000) and (n1.father_id = n2.father_id))"_s,
                  u"or"_s,
                  u"((n2.mother_id > 0) and (n2.mother_id <= 1000000) and (n1.mother_id = n2.mother_id)) )"_s});
}

QString spouses()
{
    return lines({u"select n1.name1, n1.name2, n1.surname, n1.birth_year, n1.death_year,"_s,
                  u"n1.name_id, n1.nickname, n1.origin, n1.dinasty,"_s,
                  u"s1.Start_Year, s1.End_Year, s1.Start_Date, s1.End_Date, s1.Place,"_s,
                  u"s1.Add_Info, s1.Morg, s1.Spouse_ID, s1.Own_ID, n1.PrD"_s,
                  u"FROM"_s,
                  u" names01 n1, spouses s1"_s,
                  u"WHERE"_s,
                  u" ((n1.Name_ID=s1.Own_ID)Or (n1.Name_ID=s1.Spouse_ID))"_s,
                  u"  AND"_s,
                  u" (((s1.Spouse_ID = :Spouse) OR (s1.own_ID = :Spouse))And(n1.Name_ID<>:Spouse))"_s});
}

QString children()
{
    return lines({u"select name1, birth_year, name_id, name2, surname, nickname,"_s,
                  u"father_id, mother_id, sex, Pr_Foto, Pr_AddInfo, Birth_Year, Death_Year,"_s,
                  u"NoChildren, PrD"_s,
                  u"from names01"_s,
                  u"where (father_id = :Father) or (mother_id = :Mother)"_s});
}

QString siblings()
{
    return lines({u"select n1.name1, n1.name2, n1.surname, n1.nickname, "_s,
                  u"n1.birth_year, n1.death_year, n1.name_id, n1.PrD"_s,
                  u"from names01 n1"_s,
                  u"where (n1.name_id <> :id) and ((n1.father_id = :father) "_s,
                  u"or (n1.mother_id = :mother))"_s});
}

QString cousins()
{
    const QString byFather = u"      and (n2.father_id = n1.name_id)"_s;
    const QString byMother = u"      and (n2.mother_id = n1.name_id)"_s;
    return lines({cousinBlock(QString(), byFather), u"union"_s, cousinBlock(QString(), byMother), u"union"_s,
                  cousinBlock(u"m"_s, byFather), u"union"_s, cousinBlock(u"m"_s, byMother)});
}

QString events()
{
    return lines({u"SELECT "_s, u"  e.start_year,"_s, u"  e.end_year,"_s, u"  e.name_id_1,"_s, u"  e.Event_Type,"_s,
                  u"  ClassEvents.Short_Value,"_s, u"  ClassEvents.ID,"_s, u"  e.Start_Date,"_s, u"  e.End_Date,"_s,
                  u"  e.Add_Info,"_s, u" e.Event_ID, e.Place_ID"_s, u"FROM"_s, u" Events e"_s,
                  u" INNER JOIN ClassEvents ON (e.Event_Type=ClassEvents.ID)"_s, u"WHERE"_s, u"  (e.name_id_1 = :id)"_s,
                  u"ORDER BY"_s, u"  e.Event_Type"_s});
}

QString note()
{
    return PersonNote::statement();
}

} // namespace lineo::CardStatements
