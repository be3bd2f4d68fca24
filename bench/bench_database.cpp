// The person database at full size, 1,000,000 persons written by the generator of lineo-cli synth:
// writing the Jet file, the first open (import into the working copy, cold cache) beside the
// reader's raw scan of the person table in the same run, a warm re-open, and a surname prefix
// search through the Jet dialect.
//
// The first open runs in a fresh child process, once per iteration, so that each one starts with
// an empty cache and its peak memory (ru_maxrss) is its own. The file is written once into
// $LINEO_BENCH_DIR (default: the system's temporary folder) and kept for later runs.
#include "db/jet/jetreader.h"
#include "db/sql/jetsql.h"
#include "db/workingcopy/workingcopy.h"
#include "db/workingcopy/workingcopybuilder.h"
#include "gen/persongenerator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "benchpersons.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lineo;

namespace {

using bench::Persons;
using bench::Seed;
using bench::benchFolder;
using bench::personFile;

// A cache folder of its own for the whole run (warm opens and searches).
QString warmCacheFolder()
{
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/cache-XXXXXX"));
    return dir.path();
}

void BM_WriteFile(benchmark::State &state)
{
    QTemporaryDir dir(benchFolder() + QStringLiteral("/write-XXXXXX"));
    for (auto _ : state) {
        gen::GeneratorOptions o;
        o.persons = Persons;
        o.seed = Seed;
        gen::PersonGenerator g(o);
        if (!g.write(dir.filePath(QStringLiteral("w.mdb")))) {
            state.SkipWithError("write failed");
            return;
        }
    }
    state.counters["MB"] = double(QFile(dir.filePath(QStringLiteral("w.mdb"))).size()) / (1 << 20);
}

// In the child: one open into an empty cache; writes the seconds it took to fd.
int childOpen(const char *file, const char *cache, int fd)
{
    qputenv("LINEO_CACHE_DIR", cache);
    QElapsedTimer t;
    t.start();
    jet::OpenError e;
    QString detail;
    auto copy = WorkingCopy::open(QString::fromLocal8Bit(file), {}, &e, &detail);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    if (!copy) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(detail));
        return 1;
    }
    const bool imported = !copy->fromCache();
    return (::write(fd, &seconds, sizeof seconds) == ssize_t(sizeof seconds) && imported) ? 0 : 1;
}

// Seconds of the reader's scan of Names01 on one thread, every row decoded (the best of three).
double rawScanSeconds(const QString &file)
{
    jet::OpenError e;
    auto reader = jet::JetReader::open(file, {}, &e);
    const jet::TableDef *names = reader ? reader->table(QStringLiteral("Names01")) : nullptr;
    if (!names)
        return 0;
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        qint64 rows = 0;
        reader->scan(*names, [&](const std::vector<jet::Value> &) { return ++rows > 0; });
        const double s = double(t.nsecsElapsed()) / 1e9;
        best = i == 0 ? s : std::min(best, s);
    }
    return best;
}

void BM_FirstOpen(benchmark::State &state)
{
    const QString file = personFile();
    const double rawScan = rawScanSeconds(file);
    double peakKb = 0;
    double best = 0;
    for (auto _ : state) {
        QTemporaryDir cache(benchFolder() + QStringLiteral("/cold-XXXXXX"));
        int pipeFd[2];
        if (::pipe(pipeFd) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        // A fresh process, so that its peak memory is the open's alone.
        const QByteArray f = QFile::encodeName(file), c = QFile::encodeName(cache.path()), fd = QByteArray::number(pipeFd[1]);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeFd[0]);
            ::execl("/proc/self/exe", "bench_database", "--child-open", f.constData(), c.constData(), fd.constData(),
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFd[1]);
        double seconds = 0;
        const bool got = ::read(pipeFd[0], &seconds, sizeof seconds) == ssize_t(sizeof seconds);
        ::close(pipeFd[0]);
        int status = 0;
        struct rusage usage {};
        ::wait4(pid, &status, 0, &usage);
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child's open failed");
            return;
        }
        state.SetIterationTime(seconds);
        best = best == 0 ? seconds : std::min(best, seconds);
        peakKb = std::max(peakKb, double(usage.ru_maxrss));
    }
    state.counters["best_s"] = best;
    state.counters["raw_scan_s"] = rawScan;
    state.counters["best_per_raw_scan"] = rawScan > 0 ? best / rawScan : 0;
    state.counters["peak_RSS_MB"] = peakKb / 1024;
    state.counters["source_MB"] = double(QFile(file).size()) / (1 << 20);
}

std::shared_ptr<WorkingCopy> openWarm()
{
    qputenv("LINEO_CACHE_DIR", QFile::encodeName(warmCacheFolder()));
    jet::OpenError e;
    return WorkingCopy::open(personFile(), {}, &e);
}

void BM_WarmOpen(benchmark::State &state)
{
    if (!openWarm()) { // builds the cache once, outside the timing
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        auto copy = openWarm();
        if (!copy || !copy->fromCache()) {
            state.SkipWithError("not opened from the cache");
            return;
        }
        benchmark::DoNotOptimize(copy->handle());
    }
    // The main file and its side parts.
    const QString main = WorkingCopy::cacheFileFor(personFile());
    qint64 bytes = QFile(main).size();
    for (int part = 1; QFile::exists(WorkingCopyBuilder::partPath(main, part)); ++part)
        bytes += QFile(WorkingCopyBuilder::partPath(main, part)).size();
    state.counters["cache_MB"] = double(bytes) / (1 << 20);
}

// The search window's statement shape: a surname prefix typed by the user, as a parameter.
void BM_SurnamePrefixSearch(benchmark::State &state)
{
    auto copy = openWarm();
    if (!copy) {
        state.SkipWithError("open failed");
        return;
    }
    const QString prefixes[] = {QStringLiteral("Гол*"), QStringLiteral("Шуй*"), QStringLiteral("рос*"),
                                QStringLiteral("Вол*"), QStringLiteral("Тве*")};
    const QString jet = QStringLiteral("SELECT Names01.Name_ID, Names01.Name1, Names01.Surname FROM Names01 "
                                       "WHERE Names01.Surname LIKE :p ORDER BY Names01.Surname");
    qint64 rows = 0, queries = 0;
    for (auto _ : state) {
        const QString &p = prefixes[queries % 5];
        const TranslatedSql t = JetSql::translate(jet, copy->catalog(), [&](int) { return QVariant(p); });
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(copy->handle(), t.sql.constData(), int(t.sql.size()), &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(copy->handle()));
            return;
        }
        const QByteArray value = p.toUtf8();
        for (int i = 0; i < int(t.occurrences.size()); ++i)
            sqlite3_bind_text(stmt, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 2));
            ++rows;
        }
        sqlite3_finalize(stmt);
        ++queries;
    }
    state.counters["rows_per_query"] = queries ? double(rows) / double(queries) : 0;
}

BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_WarmOpen)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SurnamePrefixSearch)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && !std::strcmp(argv[1], "--child-open"))
        return childOpen(argv[2], argv[3], std::atoi(argv[4]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (personFile().isEmpty()) {
        std::fputs("could not write the person file\n", stderr);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
