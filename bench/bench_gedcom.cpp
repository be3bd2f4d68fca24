// Importing royal92.ged (3010 persons, 1422 families): reading, mapping and writing the file,
// and reading alone.
#include "gedcom/gedcomimporter.h"
#include "gedcom/gedcommodel.h"
#include "gedcom/gedcomreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lineo::gedcom;

namespace {

QByteArray royal92()
{
    // The shared test data lie beside the source tree.
    const QDir bench = QFileInfo(QStringLiteral(__FILE__)).dir();
    QFile f(bench.filePath(QStringLiteral("../../shared/data/royal92.ged")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void BM_ImportRoyal92(benchmark::State &state)
{
    const QByteArray bytes = royal92();
    if (bytes.isEmpty()) {
        state.SkipWithError("royal92.ged not found");
        return;
    }
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("royal92.mdb"));
    for (auto _ : state) {
        GedcomImporter importer;
        if (importer.importBytes(bytes, out) != GedcomImporter::Status::Ok) {
            state.SkipWithError("import failed");
            return;
        }
        benchmark::DoNotOptimize(importer.report().persons);
    }
    state.SetItemsProcessed(state.iterations() * 3010);
}
BENCHMARK(BM_ImportRoyal92)->Unit(benchmark::kMillisecond);

void BM_ReadRoyal92(benchmark::State &state)
{
    const QByteArray bytes = royal92();
    for (auto _ : state) {
        const GedcomReader::Result r = GedcomReader::readBytes(bytes);
        const GedcomModel model = GedcomModel::fromRecords(r.records);
        benchmark::DoNotOptimize(model.individuals.size());
    }
}
BENCHMARK(BM_ReadRoyal92)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
