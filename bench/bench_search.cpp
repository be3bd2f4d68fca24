// links: lineo_search
#include "db/dataset.h"
#include "db/lineodatabase.h"
#include "search/searchstatement.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
using namespace lineo;
using namespace Qt::StringLiterals;
static LineoDatabase *db()
{
    static LineoDatabase *d = [] {
        qputenv("LINEO_CACHE_DIR", "/tmp/lineo-bench/cache-search");
        auto *x = new LineoDatabase;
        x->setFileName(u"/tmp/lineo-bench/persons-1000000-seed1.mdb"_s);
        x->open();
        return x;
    }();
    return d;
}
static void All(benchmark::State &state)
{
    for (auto _ : state) {
        Dataset ds(db());
        ds.setSql(SearchStatement::allPersons().text());
        ds.setSort(u"Name_ID"_s);
        ds.open();
        benchmark::DoNotOptimize(ds.recordCount());
    }
}
BENCHMARK(All)->Unit(benchmark::kMillisecond)->Iterations(2);
static void Prefix(benchmark::State &state)
{
    SearchCriteria c;
    c.surname = u"Ро"_s;
    const SearchStatement st = SearchStatement::build(c, 0);
    for (auto _ : state) {
        Dataset ds(db());
        ds.setSql(st.text());
        for (const auto &p : st.parameters())
            ds.setParam(p.first, p.second);
        ds.setSort(u"Name_ID"_s);
        ds.open();
        state.counters["rows"] = ds.recordCount();
    }
}
BENCHMARK(Prefix)->Unit(benchmark::kMillisecond)->Iterations(3);
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
}
