// Writing a person table of 1,000,000 rows: through the writer's value rows, and through the
// builder's column-name maps that test fixtures and the sample build use.
#include "db/jetwriter/lineofilebuilder.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lineo;
using namespace lineo::jet;

namespace {

const QString Names[] = {QStringLiteral("Ярослав"), QStringLiteral("Владимир"), QStringLiteral("Святослав"),
                         QStringLiteral("Ольга"), QStringLiteral("Игорь"), QStringLiteral("Мстислав")};

void BM_WriteNames01Values(benchmark::State &state)
{
    const int persons = int(state.range(0));
    QTemporaryDir dir;
    const schema::Table &names = *schema::table(QStringLiteral("Names01"));
    const int name1 = names.columnIndex(QStringLiteral("Name1"));
    const int name2 = names.columnIndex(QStringLiteral("Name2"));
    const int sex = names.columnIndex(QStringLiteral("Sex"));
    const int year = names.columnIndex(QStringLiteral("Birth_Year"));
    const int date = names.columnIndex(QStringLiteral("Birth_Date"));
    const int father = names.columnIndex(QStringLiteral("Father_ID"));
    for (auto _ : state) {
        const QString path = dir.filePath(QStringLiteral("bench.mdb"));
        LineoFileBuilder builder(path);
        const int table = builder.tableHandle(QStringLiteral("Names01"));
        std::vector<Value> row(names.columns.size());
        for (int id = 1; id <= persons; ++id) {
            row[0] = Value::fromInt(id);
            row[size_t(father)] = id > 1 ? Value::fromInt(id / 2) : Value();
            row[size_t(name1)] = Value::fromText(Names[id % 6]);
            row[size_t(name2)] = Value::fromText(Names[(id / 6) % 6] + QStringLiteral("ович"));
            row[size_t(sex)] = Value::fromInt(1 + id % 2);
            row[size_t(year)] = Value::fromInt(800 + id % 1200);
            row[size_t(date)] = Value::fromDate(toJetDate(800 + id % 1200, 1 + id % 12, 1 + id % 28));
            builder.writer().addRow(table, row);
        }
        if (!builder.finish())
            state.SkipWithError("finish failed");
        state.counters["MB"] = double(QFile(path).size()) / (1 << 20);
    }
    state.SetItemsProcessed(state.iterations() * persons);
}
BENCHMARK(BM_WriteNames01Values)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WriteNames01Maps(benchmark::State &state)
{
    const int persons = int(state.range(0));
    QTemporaryDir dir;
    for (auto _ : state) {
        LineoFileBuilder builder(dir.filePath(QStringLiteral("bench.mdb")));
        const QString table = QStringLiteral("Names01");
        for (int id = 1; id <= persons; ++id) {
            builder.addRow(table, QVariantMap{{QStringLiteral("Name_ID"), id},
                                              {QStringLiteral("Father_ID"), id / 2},
                                              {QStringLiteral("Name1"), Names[id % 6]},
                                              {QStringLiteral("Sex"), 1 + id % 2},
                                              {QStringLiteral("Birth_Year"), 800 + id % 1200},
                                              {QStringLiteral("Birth_Date"), QDate(800 + id % 1200, 1 + id % 12, 1 + id % 28)}});
        }
        if (!builder.finish())
            state.SkipWithError("finish failed");
    }
    state.SetItemsProcessed(state.iterations() * persons);
}
BENCHMARK(BM_WriteNames01Maps)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
