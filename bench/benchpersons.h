#pragma once
// The generated person database the benchmarks share: 1,000,000 persons written once by the
// generator of lineo-cli synth into $LINEO_BENCH_DIR (default: a folder in the temp folder).
// The file name carries the generator's version, so a changed generator writes a new file.

#include "db/connection/lineodatabase.h"
#include "gen/persongenerator.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace lineo::bench {

constexpr int Persons = 1000000;
constexpr uint64_t Seed = 1;
// Raise when the generator writes different data.
constexpr int GeneratorVersion = 2;

inline QString benchFolder()
{
    const QString own = qEnvironmentVariable("LINEO_BENCH_DIR");
    const QString dir = own.isEmpty() ? QDir::tempPath() + QStringLiteral("/lineo-bench") : own;
    QDir().mkpath(dir);
    return dir;
}

// The file, written on first use; aborts when it cannot be written.
inline QString personFile()
{
    static const QString path = [] {
        const QString p = benchFolder()
                          + QStringLiteral("/persons-%1-seed%2-v%3.mdb").arg(Persons).arg(Seed).arg(GeneratorVersion);
        if (!QFile::exists(p)) {
            const QString tmp = p + QStringLiteral(".part");
            gen::GeneratorOptions o;
            o.persons = Persons;
            o.seed = Seed;
            gen::PersonGenerator g(o);
            QString error;
            if (!g.write(tmp, &error) || !QFile::rename(tmp, p)) {
                std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(p), qPrintable(error));
                std::abort();
            }
        }
        return p;
    }();
    return path;
}

// A database opened for the run with its working copy in the bench folder's <cache>; aborts
// when it cannot be opened.
inline LineoDatabase *openDatabase(const QString &file, const QString &cache)
{
    qputenv("LINEO_CACHE_DIR", QFile::encodeName(benchFolder() + QStringLiteral("/") + cache));
    auto *d = new LineoDatabase;
    d->setFileName(file);
    QString error;
    if (!d->open(&error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(file), qPrintable(error));
        std::abort();
    }
    return d;
}

} // namespace lineo::bench
