// Importing royal92.ged (3010 persons, 1422 families): reading, mapping and writing the file,
// and reading alone; a family of many children, named from both sides; a man of many
// families; a title of many words. Importing the GEDCOM file exported from the generated
// 1,000,000-person database: time and peak memory of each phase and of the whole, in a
// process of its own (the program runs itself with --import-child).
#include "benchmemory.h"
#include "benchpersons.h"

#include "gedcom/gedcomexporter.h"
#include "gedcom/gedcomimporter.h"
#include "gedcom/gedcommodel.h"
#include "gedcom/gedcomreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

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

// One couple with n children, each named by the family (CHIL) and by the child (FAMC).
QByteArray oneFamily(int children)
{
    QByteArray persons, family = "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n";
    persons += "0 @I1@ INDI\n1 NAME Father\n1 SEX M\n1 FAMS @F1@\n";
    persons += "0 @I2@ INDI\n1 NAME Mother\n1 SEX F\n1 FAMS @F1@\n";
    for (int i = 3; i < children + 3; ++i) {
        const QByteArray x = "@I" + QByteArray::number(i) + '@';
        persons += "0 " + x + " INDI\n1 NAME Child\n1 FAMC @F1@\n";
        family += "1 CHIL " + x + '\n';
    }
    return "0 HEAD\n1 CHAR UTF-8\n" + persons + family + "0 TRLR\n";
}

void BM_ImportOneFamily(benchmark::State &state)
{
    const int children = int(state.range(0));
    const QByteArray bytes = oneFamily(children);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("family.mdb"));
    for (auto _ : state) {
        GedcomImporter importer;
        if (importer.importBytes(bytes, out) != GedcomImporter::Status::Ok || importer.report().fatherLinks != children) {
            state.SkipWithError("import failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * children);
}
BENCHMARK(BM_ImportOneFamily)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// One man in n families, each naming him HUSB and named by his FAMS, with one child each
// named by FAMC of the first family as well.
QByteArray onePartner(int families)
{
    QByteArray man = "0 @I1@ INDI\n1 NAME Father\n1 SEX M\n", rest;
    for (int i = 1; i <= families; ++i) {
        const QByteArray f = "@F" + QByteArray::number(i) + '@', c = "@C" + QByteArray::number(i) + '@';
        man += "1 FAMS " + f + '\n';
        rest += "0 " + c + " INDI\n1 NAME Child\n1 FAMC " + f + "\n1 FAMC @F1@\n2 PEDI foster\n";
        rest += "0 " + f + " FAM\n1 HUSB @I1@\n1 CHIL " + c + '\n';
    }
    return "0 HEAD\n1 CHAR UTF-8\n" + man + rest + "0 TRLR\n";
}

void BM_ImportOnePartner(benchmark::State &state)
{
    const int families = int(state.range(0));
    const QByteArray bytes = onePartner(families);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("partner.mdb"));
    for (auto _ : state) {
        GedcomImporter importer;
        if (importer.importBytes(bytes, out) != GedcomImporter::Status::Ok || importer.report().fatherLinks != families) {
            state.SkipWithError("import failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * families);
}
BENCHMARK(BM_ImportOnePartner)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One title of n words, and a title whose kind is its first three words.
void BM_ImportLongTitle(benchmark::State &state)
{
    const int words = int(state.range(0));
    QByteArray title, kinds;
    for (int i = 0; i < words; ++i)
        title += (i ? " w" : "w") + QByteArray::number(i);
    kinds += "0 @I2@ INDI\n1 TITL w0 w1 w2, short\n";
    const QByteArray bytes = "0 HEAD\n0 @I1@ INDI\n1 TITL " + title + "\n" + kinds + "0 TRLR\n";
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("title.mdb"));
    for (auto _ : state) {
        GedcomImporter importer;
        if (importer.importBytes(bytes, out) != GedcomImporter::Status::Ok || importer.report().titles != 2) {
            state.SkipWithError("import failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * words);
}
BENCHMARK(BM_ImportLongTitle)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// ---- 1,000,000 persons ---------------------------------------------------------------------

// The GEDCOM file of the generated database, exported once beside it.
QString millionGedcom()
{
    const QString db = lineo::bench::personFile();
    const QString path = QFileInfo(db).dir().filePath(QFileInfo(db).completeBaseName() + QStringLiteral(".ged"));
    if (QFile::exists(path))
        return path;
    std::unique_ptr<lineo::LineoDatabase> database(lineo::bench::openDatabase(db, QStringLiteral("cache-gedcom")));
    GedcomExporter exporter;
    exporter.setReplace(true);
    if (exporter.exportDatabase(*database, path) != GedcomExporter::Status::Ok) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(exporter.errorMessage()));
        std::abort();
    }
    return path;
}

// The peak is measured anew from here (Linux: 5 into clear_refs).
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The child: imports in into out and prints "<phase> <seconds> <peak MB>" per phase, then
// "total" and "status".
int importChild(const QString &in, const QString &out)
{
    static const char *const Names[] = {"encoding", "reading", "links", "writing"};
    QElapsedTimer total, phase;
    total.start();
    phase.start();
    int current = -1;
    double overallPeak = lineo::bench::statusMb("VmHWM:");
    const auto endPhase = [&] {
        if (current < 0)
            return;
        const double peak = lineo::bench::statusMb("VmHWM:");
        overallPeak = std::max(overallPeak, peak);
        std::printf("%s %.3f %.1f\n", Names[current], double(phase.nsecsElapsed()) / 1e9, peak);
        resetPeak();
        phase.restart();
    };
    GedcomImporter importer;
    importer.setProgress([&](GedcomImporter::Phase p, qint64, qint64) {
        if (int(p) != current) {
            endPhase();
            current = int(p);
        }
        return true;
    });
    resetPeak();
    const GedcomImporter::Status status = importer.importFile(in, out);
    endPhase();
    std::printf("total %.3f %.1f\n", double(total.nsecsElapsed()) / 1e9, overallPeak);
    std::printf("status %d %d\n", int(status), importer.report().persons);
    return status == GedcomImporter::Status::Ok ? 0 : 1;
}

void BM_ImportMillion(benchmark::State &state)
{
    const QString in = millionGedcom();
    QTemporaryDir dir(lineo::bench::benchFolder() + QStringLiteral("/import-XXXXXX"));
    const QString out = dir.filePath(QStringLiteral("million.mdb"));
    std::map<std::string, double> seconds, peak;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import-child"), in, out});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            state.SkipWithError("import failed");
            return;
        }
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            if (w.size() == 3 && w[0] != "status") {
                seconds[w[0].toStdString()] = w[1].toDouble();
                peak[w[0].toStdString()] = w[2].toDouble();
            }
        }
        state.SetIterationTime(seconds["total"]);
        QFile::remove(out);
    }
    for (const auto &[name, s] : seconds) {
        state.counters[name + "_s"] = s;
        state.counters[name + "_MB"] = peak[name];
    }
}
BENCHMARK(BM_ImportMillion)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--import-child") == 0)
        return importChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
