// Scanning a person table of 1,000,000 rows with our Jet reader, plain and with encoded pages.
#include "db/jet/jetreader.h"
#include "db/jetwriter/lineofilebuilder.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lineo;
using namespace lineo::jet;

namespace {

const QString Names[] = {QStringLiteral("Ярослав"), QStringLiteral("Владимир"), QStringLiteral("Святослав"),
                         QStringLiteral("Ольга"), QStringLiteral("Игорь"), QStringLiteral("Мстислав")};

// Writes the file once per database key and keeps it for the process.
QString personFile(int persons, uint32_t key)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("persons-%1-%2.mdb").arg(persons).arg(key));
    if (QFile::exists(path))
        return path;
    LineoFileBuilder builder(path);
    if (key)
        builder.writer().setDatabaseKey(key);
    const schema::Table &names = *schema::table(QStringLiteral("Names01"));
    const int table = builder.tableHandle(QStringLiteral("Names01"));
    const int name1 = names.columnIndex(QStringLiteral("Name1"));
    const int name2 = names.columnIndex(QStringLiteral("Name2"));
    const int surname = names.columnIndex(QStringLiteral("Surname"));
    const int sex = names.columnIndex(QStringLiteral("Sex"));
    const int year = names.columnIndex(QStringLiteral("Birth_Year"));
    const int date = names.columnIndex(QStringLiteral("Birth_Date"));
    const int father = names.columnIndex(QStringLiteral("Father_ID"));
    std::vector<Value> row(names.columns.size());
    for (int id = 1; id <= persons; ++id) {
        row[0] = Value::fromInt(id);
        row[size_t(father)] = id > 1 ? Value::fromInt(id / 2) : Value();
        row[size_t(name1)] = Value::fromText(Names[id % 6]);
        row[size_t(name2)] = Value::fromText(Names[(id / 6) % 6] + QStringLiteral("ович"));
        row[size_t(surname)] = Value::fromText(QStringLiteral("Рюрикович"));
        row[size_t(sex)] = Value::fromInt(1 + id % 2);
        row[size_t(year)] = Value::fromInt(800 + id % 1200);
        row[size_t(date)] = Value::fromDate(toJetDate(800 + id % 1200, 1 + id % 12, 1 + id % 28));
        builder.writer().addRow(table, row);
    }
    return builder.finish() ? path : QString();
}

void scanPersons(benchmark::State &state, uint32_t key)
{
    const int persons = int(state.range(0));
    const QString path = personFile(persons, key);
    if (path.isEmpty()) {
        state.SkipWithError("could not write the file");
        return;
    }
    OpenError error;
    const auto reader = JetReader::open(path, {}, &error);
    const TableDef *table = reader ? reader->table(QStringLiteral("Names01")) : nullptr;
    if (!table) {
        state.SkipWithError("could not open the file");
        return;
    }
    for (auto _ : state) {
        int64_t rows = 0;
        qsizetype chars = 0;
        reader->scan(*table, [&](const std::vector<Value> &row) {
            ++rows;
            for (const Value &v : row)
                chars += v.text.size();
            return true;
        });
        if (rows != persons)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(chars);
    }
    state.counters["MB"] = double(QFile(path).size()) / (1 << 20);
    state.SetItemsProcessed(state.iterations() * persons);
}

void BM_ScanNames01(benchmark::State &state) { scanPersons(state, 0); }
void BM_ScanNames01Encoded(benchmark::State &state) { scanPersons(state, 0x6B39DAC7u); }

BENCHMARK(BM_ScanNames01)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ScanNames01Encoded)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
