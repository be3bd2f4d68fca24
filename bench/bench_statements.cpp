// Every statement the windows run (the set of tests/db/test_statements.cpp), through Dataset on
// the person database at full size: 1,000,000 persons written by the generator of lineo-cli synth. The
// card's statements take the parameters of one well-connected person of the generated data
// (parents, spouses, children, events, a note), so that they return realistic row counts.
//
// The file is shared with bench_database ($LINEO_BENCH_DIR, default the system's temporary
// folder + /lineo-bench); its working copy is cached in a folder of this benchmark's own there.
#include "db/dataset/dataset.h"
#include "db/sql/jetsql.h"
#include "db/connection/lineodatabase.h"
#include "db/workingcopy/workingcopy.h"
#include "gen/persongenerator.h"
#include "support/statementtexts.h"

#include <QDir>
#include <QFile>

#include "benchpersons.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

using bench::Persons;
using bench::Seed;
using bench::benchFolder;
using bench::personFile;

LineoDatabase &database()
{
    static LineoDatabase *db = bench::openDatabase(personFile(), u"cache-statements"_s);
    return *db;
}

// One integer from the working copy (setup only, outside the timings).
qint64 scalar(const char *sql)
{
    sqlite3 *db = database().workingCopy()->handle();
    sqlite3_stmt *s = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int64(s, 0);
    else
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
    sqlite3_finalize(s);
    return v;
}

// The person the card statements look at, and the codes the lists take.
struct Subject
{
    qint64 id = 0, father = 0, mother = 0;
    qint64 grandfather = 0, grandmother = 0;     // the father's parents
    qint64 grandfatherM = 0, grandmotherM = 0;   // the mother's parents
    qint64 dynasty = 0, deathCode = 0, rulerPlace = 0, testPart = 0, birthYear = 0;
    QString surnamePrefix;                        // the first three letters of the surname, and *
};

const Subject &subject()
{
    static const Subject s = [] {
        Subject x;
        // A man with both parents and both pairs of grandparents known, two marriages or more,
        // children, events and a note.
        x.id = scalar("SELECT n.Name_ID FROM Names01 n "
                      "JOIN Names01 f ON f.Name_ID = n.Father_ID JOIN Names01 m ON m.Name_ID = n.Mother_ID "
                      "WHERE f.Father_ID > 0 AND f.Mother_ID > 0 AND m.Father_ID > 0 AND m.Mother_ID > 0 "
                      "AND (SELECT count(*) FROM Spouses s WHERE s.Own_ID = n.Name_ID) >= 2 "
                      "AND (SELECT count(*) FROM Names01 c WHERE c.Father_ID = n.Name_ID) >= 3 "
                      "AND EXISTS (SELECT 1 FROM Events e WHERE e.Name_ID_1 = n.Name_ID) "
                      "AND EXISTS (SELECT 1 FROM Names_AddInfo a WHERE a.Name_ID = n.Name_ID) "
                      "AND n.Name_ID > 500000 LIMIT 1");
        auto of = [](const char *column, qint64 id) {
            const QByteArray sql = QStringLiteral("SELECT %1 FROM Names01 WHERE Name_ID = %2").arg(QLatin1String(column)).arg(id).toUtf8();
            return scalar(sql.constData());
        };
        x.father = of("Father_ID", x.id);
        x.mother = of("Mother_ID", x.id);
        x.grandfather = of("Father_ID", x.father);
        x.grandmother = of("Mother_ID", x.father);
        x.grandfatherM = of("Father_ID", x.mother);
        x.grandmotherM = of("Mother_ID", x.mother);
        x.dynasty = of("Dinasty", x.id);
        x.birthYear = of("Birth_Year", x.id);
        {
            sqlite3 *db = database().workingCopy()->handle();
            sqlite3_stmt *st = nullptr;
            const QByteArray q = QStringLiteral("SELECT Surname FROM Names01 WHERE Name_ID = %1").arg(x.id).toUtf8();
            if (sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                x.surnamePrefix = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))).left(3) + u'*';
            sqlite3_finalize(st);
        }
        x.deathCode = scalar("SELECT Death_ID FROM Names01 WHERE Death_ID > 0 GROUP BY Death_ID ORDER BY count(*) DESC LIMIT 1");
        x.rulerPlace = scalar("SELECT Place_ID FROM Events WHERE Event_Type = 3 AND Place_ID > 0 "
                              "GROUP BY Place_ID ORDER BY count(*) DESC LIMIT 1");
        x.testPart = scalar("SELECT TestPart_ID FROM Tests GROUP BY TestPart_ID ORDER BY count(*) DESC LIMIT 1");
        if (x.id <= 0) {
            std::fputs("no suitable person in the generated data\n", stderr);
            std::abort();
        }
        return x;
    }();
    return s;
}

struct Case
{
    const char *name;
    std::function<QString()> sql;
    std::function<std::map<QString, QVariant>()> params;
};

std::vector<Case> cases()
{
    using P = std::map<QString, QVariant>;
    const auto none = [] { return P{}; };
    return {
        {"SearchSurnamePrefix", [] { return search(u"and (Names01.Surname LIKE :Surname) "_s); },
         [] { return P{{u"Surname"_s, u"Гол*"_s}}; }},
        {"SearchSeveralCriteria",
         [] {
             return search(u"and (Names01.Surname LIKE :Surname) and (Names01.Dinasty = :Dyn) and (Names01.Sex = 1) "
                           "and (Names01.Birth_year < :Year)"_s);
         },
         [] {
             const Subject &s = subject();
             return P{{u"Surname"_s, s.surnamePrefix}, {u"Dyn"_s, s.dynasty}, {u"Year"_s, s.birthYear + 1}};
         }},
        {"SearchAll", [] { return search(QString()); }, none},
        {"NamesTable", [] { return u"Select * from Names01 Where Name_ID=:HN_ID"_s; },
         [] { return P{{u"HN_ID"_s, subject().id}}; }},
        {"FatherQuery", [] { return u"select * from names01 where name_id = :Father_id"_s; },
         [] { return P{{u"Father_id"_s, subject().father}}; }},
        {"Siblings", [] { return Siblings; }, [] { return P{{u"name_id"_s, subject().father}}; }},
        {"SpouseQuery", [] { return Spouses; }, [] { return P{{u"Spouse"_s, subject().id}}; }},
        {"ChildrenQuery", [] { return Children; },
         [] { return P{{u"Father"_s, subject().id}, {u"Mother"_s, -1}}; }},
        {"RodnyeQuery", [] { return Rodnye; },
         [] { return P{{u"id"_s, subject().id}, {u"father"_s, subject().father}, {u"mother"_s, subject().mother}}; }},
        {"DvourQuery", [] { return Dvour; },
         [] {
             const Subject &s = subject();
             return P{{u"id"_s, s.father},        {u"father"_s, s.grandfather},   {u"mother"_s, s.grandmother},
                      {u"idm"_s, s.mother},       {u"fatherm"_s, s.grandfatherM}, {u"motherm"_s, s.grandmotherM}};
         }},
        {"EventsQuery", [] { return Events; }, [] { return P{{u"id"_s, subject().id}}; }},
        {"NotesQuery", [] { return u"Select Name_ID, Add_Info from Names_AddInfo Where Name_ID=:N_ID"_s; },
         [] { return P{{u"N_ID"_s, subject().id}}; }},
        {"ChildrenOfMarriages", [] { return Children2; },
         [] { return P{{u"Father"_s, subject().id}, {u"Mother"_s, -1}}; }},
        {"ChildrenWithoutSecondParent", [] { return childrenWithoutSecondParent(true, subject().id); }, none},
        {"MaxNQuery", [] { return u"Select max(Name_ID) from Names01"_s; }, none},
        {"Count", [] { return u"Select Count(Name_ID)  From Names01"_s; }, none},
        {"ListRulers", [] { return rulers(subject().rulerPlace); }, none},
        {"ListDynasty", [] { return dynastyMembers(subject().dynasty); }, none},
        {"ListDiedOf", [] { return diedOf(subject().deathCode); }, none},
        {"TestsQuery", [] { return u"select * from tests where testpart_id = %1"_s.arg(subject().testPart); }, none},
    };
}

// One statement as a window runs it: parameters set, opened (all rows fetched), closed.
void runCase(benchmark::State &state, const Case &c)
{
    LineoDatabase &db = database();
    const QString sql = c.sql();
    const auto params = c.params();
    int rows = 0;
    for (auto _ : state) {
        Dataset ds(&db);
        ds.setSql(sql);
        for (const auto &[name, value] : params)
            ds.setParam(name, value);
        try {
            ds.open();
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            return;
        }
        rows = ds.recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

// --explain: each statement's SQLite text and query plan, for checking plans by hand.
int explain()
{
    sqlite3 *db = database().workingCopy()->handle();
    for (const Case &c : cases()) {
        const auto params = c.params();
        const std::vector<QString> occurrences = JetSql::parameterOccurrences(c.sql());
        std::vector<QVariant> values;
        for (const QString &o : occurrences) {
            QVariant v;
            for (const auto &[name, value] : params)
                if (name.compare(o, Qt::CaseInsensitive) == 0)
                    v = value;
            values.push_back(v);
        }
        const TranslatedSql t = JetSql::translate(c.sql(), database().workingCopy()->catalog(),
                                                  [&](int k) { return values[size_t(k)]; });
        std::printf("== %s\n%s\n", c.name, t.sql.constData());
        sqlite3_stmt *s = nullptr;
        const QByteArray q = "EXPLAIN QUERY PLAN " + t.sql;
        if (sqlite3_prepare_v2(db, q.constData(), int(q.size()), &s, nullptr) != SQLITE_OK) {
            std::printf("  %s\n", sqlite3_errmsg(db));
            continue;
        }
        while (sqlite3_step(s) == SQLITE_ROW)
            std::printf("  %d %d %s\n", sqlite3_column_int(s, 0), sqlite3_column_int(s, 1),
                        reinterpret_cast<const char *>(sqlite3_column_text(s, 3)));
        sqlite3_finalize(s);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--explain") == 0)
        return explain();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    static const std::vector<Case> all = cases();
    for (const Case &c : all) {
        auto *b = benchmark::RegisterBenchmark(c.name, [&c](benchmark::State &s) { runCase(s, c); });
        b->Unit(benchmark::kMillisecond)->MinTime(0.2);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
