// Cost of the Jet dialect: translation runs on every dataset open, and the JET collation and
// jet_like run for every compared row.

#include "db/sql/jetsql.h"
#include "db/sql/sqlfunctions.h"

#include <benchmark/benchmark.h>

#include <QStringList>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

SqlCatalog personCatalog()
{
    const QStringList names01 = u"Name_ID Father_ID Mother_ID Name1 Name2 Surname NickName Geo_Name Origin Dinasty Sex "
                                "Birth_Year Gr_Birth_Year Birth_Date Gr_Birth_Date Birth_Before_Year "
                                "Gr_Birth_Before_Year Birth_Before_Date Gr_Birth_Before_Date Death_Year Gr_Death_Year "
                                "Death_Date Gr_Death_Date Death_reason Death_ID Last_Year Gr_Last_Year Last_Date "
                                "Gr_Last_Date Death_Before_Year Gr_Death_Before_Year Death_Before_Date "
                                "Gr_Death_Before_Date Koleno Zvanie NoChildren First_In_Family Pr_AddInfo Pr_Foto PrD"_s
                                    .split(u' ');
    const QStringList textual = u"Name1 Name2 Surname NickName Geo_Name Origin Death_reason Zvanie"_s.split(u' ');
    SqlCatalog catalog;
    SqlTable n;
    n.name = u"Names01"_s;
    for (const QString &c : names01) {
        SqlColumn col;
        col.name = c;
        col.type = textual.contains(c) ? jet::ColumnType::Text : jet::ColumnType::Long;
        col.foldIndexed = col.type == jet::ColumnType::Text && c != u"Zvanie"_s;
        n.columns.push_back(col);
    }
    catalog.tables.push_back(n);
    auto add = [&](const QString &name, const QString &columns) {
        SqlTable t;
        t.name = name;
        for (const QString &c : columns.split(u' ')) {
            SqlColumn col;
            col.name = c;
            t.columns.push_back(col);
        }
        catalog.tables.push_back(t);
    };
    add(u"Spouses"_s, u"Own_ID Spouse_ID Place Add_Info Start_Date Gr_Start_Date End_Date Gr_End_DAte Start_Year "
                      "Gr_Start_Year End_Year Gr_End_Year Morg PrDel"_s);
    add(u"Dynasty"_s, u"Class_ID Short_Value Long_Value"_s);
    add(u"Titles"_s, u"Name_ID Title_ID Title_Add"_s);
    add(u"Events"_s, u"Event_ID Name_ID_1 Event_Type Start_Year End_Year Start_Date End_Date Add_Info Place_ID"_s);
    add(u"ClassEvents"_s, u"ID Short_Value Long_Value"_s);
    return catalog;
}

const QString spouseQuery = u"select n1.name1, n1.name2, n1.surname, n1.birth_year, n1.death_year,\n"
                            "n1.name_id, n1.nickname, n1.origin, n1.dinasty,\n"
                            "s1.Start_Year, s1.End_Year, s1.Start_Date, s1.End_Date, s1.Place,\n"
                            "s1.Add_Info, s1.Morg, s1.Spouse_ID, s1.Own_ID, n1.PrD\nFROM\n names01 n1, spouses s1\nWHERE\n"
                            " ((n1.Name_ID=s1.Own_ID)Or (n1.Name_ID=s1.Spouse_ID))\n  AND\n"
                            " (((s1.Spouse_ID = :Spouse) OR (s1.own_ID = :Spouse))And(n1.Name_ID<>:Spouse))"_s;

const QString searchQuery =
    u"SELECT Names01.Name_ID, Names01.Surname, Names01.Name1, Names01.Name2, Names01.Nickname, Names01.Origin, "
    "Dynasty.Short_Value, Names01.Birth_year, Names01.Gr_Birth_year, Names01.Death_year, Names01.Gr_Death_year, "
    "Names01.Birth_date, Names01.Gr_Birth_date, Names01.Death_date, Names01.Gr_Death_date, Names01.Dinasty, "
    "Names01.sex, Names01.Pr_AddInfo, Names01.Pr_Foto, Names01.Father_ID, Names01.Mother_ID, Names01.PrD "
    "FROM Names01, Dynasty WHERE (Names01.dinasty = Dynasty.Class_ID) and (Names01.Surname LIKE :Surname) "
    "and (Names01.Sex = 1) and (Names01.NoChildren = true) and (Names01.Birth_year > 1500)"_s;

void translateStatement(benchmark::State &state, const QString &sql)
{
    const SqlCatalog catalog = personCatalog();
    const JetSql::ParamProbe probe = [](int) { return QVariant(u"Рюр*"_s); };
    for (auto _ : state)
        benchmark::DoNotOptimize(JetSql::translate(sql, catalog, probe));
}

void BM_TranslateSpouses(benchmark::State &state) { translateStatement(state, spouseQuery); }
void BM_TranslateSearch(benchmark::State &state) { translateStatement(state, searchQuery); }
void BM_TranslateSelectStar(benchmark::State &state)
{
    translateStatement(state, u"Select * from Names01 Where Name_ID=:HN_ID"_s);
}

void BM_ParameterOccurrences(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(JetSql::parameterOccurrences(spouseQuery));
}

void BM_JetCompare(benchmark::State &state)
{
    const QString a = u"Рюрикович Святослав Игоревич"_s;
    const QString b = u"РЮРИКОВИЧ Святослав Ёжиков"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(jetCompare(a, b));
}

void BM_JetLike(benchmark::State &state)
{
    const QString text = u"Киевский и Новгородский"_s;
    const QString pattern = u"*новгород*"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(jetLike(text, pattern));
}

} // namespace

BENCHMARK(BM_TranslateSpouses);
BENCHMARK(BM_TranslateSearch);
BENCHMARK(BM_TranslateSelectStar);
BENCHMARK(BM_ParameterOccurrences);
BENCHMARK(BM_JetCompare);
BENCHMARK(BM_JetLike);
BENCHMARK_MAIN();
