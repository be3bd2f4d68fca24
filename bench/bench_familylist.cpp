// The family list of a house of 20 generations with 50,000 listed men, each with a wife, a
// daughter and a title, and every tenth man a founder's brother whose founder line is
// dropped. The house is written once into $LINEO_BENCH_DIR by our own writer.
#include "familylist/familylistbuilder.h"

#include "db/connection/lineodatabase.h"
#include "familylistbenchhouse.h"

#include <QFile>
#include <QVariantMap>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

using bench::Generations;
using bench::houseFile;

void BM_FamilyList20Generations(benchmark::State &state)
{
    LineoDatabase db;
    db.setFileName(houseFile());
    QString error;
    if (!db.open(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    FamilyListBuilder builder(&db);
    qsizetype length = 0;
    qsizetype listed = 0;
    for (auto _ : state) {
        const std::optional<QString> html = builder.build({1, Generations, u"Дом"_s, u"Иван Петрович Рюрикович"_s});
        if (!html) {
            state.SkipWithError("person 1 not found");
            return;
        }
        length = html->size();
        listed = html->count(u"</a></b><br>"_s);
        benchmark::DoNotOptimize(html->constData());
    }
    state.counters["chars"] = double(length);
    state.counters["listed"] = double(listed);
}
BENCHMARK(BM_FamilyList20Generations)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
