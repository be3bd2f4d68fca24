// Datasets over a person database of a million persons: opening Names01 as a whole table
// (memory: the rowid list only), walking and locating in it, and materialising and
// re-sorting the search statement over every person.
//
// The database is written once into $LINEO_BENCH_DIR (default /tmp/lineo-bench-dataset) and
// reused; its working copy is cached there too.

#include "db/dataset/dataset.h"
#include "db/connection/lineodatabase.h"
#include "db/jetwriter/lineofilebuilder.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

constexpr int Persons = 1000000;

QString benchDir()
{
    const QByteArray env = qgetenv("LINEO_BENCH_DIR");
    return env.isEmpty() ? u"/tmp/lineo-bench-dataset"_s : QString::fromLocal8Bit(env);
}

long rssKiB()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kib = std::atol(line + 6);
            break;
        }
    std::fclose(f);
    return kib;
}

const QStringList Names = u"Иван Пётр Алексей Фёдор Василий Ярослав Мстислав Всеволод Олег Игорь"_s.split(u' ');
const QStringList Surnames = u"Рюрикович Романов Ёлкин Голицын Шуйский Оболенский Долгоруков Трубецкой"_s.split(u' ');

LineoDatabase &database()
{
    static LineoDatabase *db = [] {
        QDir().mkpath(benchDir());
        qputenv("LINEO_CACHE_DIR", QDir(benchDir()).filePath(u"cache"_s).toUtf8());
        const QString path = QDir(benchDir()).filePath(u"million.mdb"_s);
        if (!QFile::exists(path)) {
            LineoFileBuilder b(path + u".part"_s);
            for (int i = 1; i <= Persons; ++i) {
                const int father = i > 10 ? i / 2 : 0;
                b.addRow(u"Names01"_s, QVariantList{i, father, father ? father + 1 : 0, Names[i % Names.size()],
                                                    QString(Names[(i / 7) % Names.size()] + u"ович"_s),
                                                    Surnames[(i / 3) % Surnames.size()], QVariant(), QVariant(),
                                                    QVariant(), i % 50, 1 + i % 2, 800 + i % 1100});
            }
            for (int d = 0; d < 50; ++d)
                b.addRow(u"Dynasty"_s, QVariantList{d, u"Династия %1"_s.arg(d)});
            QString error;
            if (!b.finish(&error) || !QFile::rename(path + u".part"_s, path)) {
                std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
                std::abort();
            }
        }
        auto *d = new LineoDatabase;
        d->setFileName(path);
        QString error;
        if (!d->open(&error)) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error));
            std::abort();
        }
        return d;
    }();
    return *db;
}

void BM_OpenWholeTable(benchmark::State &state)
{
    LineoDatabase &db = database();
    for (auto _ : state) {
        const long before = rssKiB();
        Dataset ds(&db);
        ds.openTable(u"Names01"_s, state.range(0) ? u"[Surname] DESC"_s : QString());
        benchmark::DoNotOptimize(ds.recordCount());
        state.counters["rows"] = ds.recordCount();
        state.counters["rss_growth_MiB"] = double(rssKiB() - before) / 1024.0;
    }
}
BENCHMARK(BM_OpenWholeTable)->Arg(0)->Arg(1)->ArgNames({"sorted"})->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WalkWholeTable(benchmark::State &state)
{
    Dataset ds(&database());
    ds.openTable(u"Names01"_s);
    for (auto _ : state) {
        qint64 sum = 0;
        for (ds.first(); !ds.eof(); ds.next())
            sum += ds.asInteger(u"Father_ID"_s);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * ds.recordCount());
}
BENCHMARK(BM_WalkWholeTable)->Unit(benchmark::kMillisecond)->Iterations(1);

// The common-ancestor search costs one keyed lookup per person examined.
void BM_LocateInWholeTable(benchmark::State &state)
{
    Dataset ds(&database());
    ds.openTable(u"Names01"_s);
    quint32 x = 12345;
    for (auto _ : state) {
        x = x * 1103515245u + 12345u;
        benchmark::DoNotOptimize(ds.locate(u"Name_ID"_s, int(x % Persons) + 1));
        benchmark::DoNotOptimize(ds.asInteger(u"Mother_ID"_s));
    }
}
BENCHMARK(BM_LocateInWholeTable)->Unit(benchmark::kMicrosecond);

const QString SearchAll =
    u"SELECT Names01.Name_ID, Names01.Surname, Names01.Name1, Names01.Name2, Names01.Nickname, "
    "Names01.Origin, Dynasty.Short_Value, Names01.Birth_year, Names01.Gr_Birth_year, Names01.Death_year, "
    "Names01.Gr_Death_year, Names01.Birth_date, Names01.Gr_Birth_date, Names01.Death_date, "
    "Names01.Gr_Death_date, Names01.Dinasty, Names01.sex, Names01.Pr_AddInfo, Names01.Pr_Foto, "
    "Names01.Father_ID, Names01.Mother_ID, Names01.PrD FROM Names01, Dynasty WHERE "
    "(Names01.dinasty = Dynasty.class_id) "_s;

void BM_SearchEveryPerson(benchmark::State &state)
{
    LineoDatabase &db = database();
    for (auto _ : state) {
        const long before = rssKiB();
        Dataset ds(&db);
        ds.setSql(SearchAll);
        ds.open();
        state.counters["rows"] = ds.recordCount();
        state.counters["rss_growth_MiB"] = double(rssKiB() - before) / 1024.0;
    }
}
BENCHMARK(BM_SearchEveryPerson)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ResortSearchResult(benchmark::State &state)
{
    Dataset ds(&database());
    ds.setSql(SearchAll);
    ds.open();
    bool desc = false;
    for (auto _ : state) {
        ds.sortBy(desc ? u"[Surname] DESC, [Name_ID]"_s : u"[Surname], [Name_ID]"_s);
        desc = !desc;
    }
}
BENCHMARK(BM_ResortSearchResult)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
