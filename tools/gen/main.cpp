// lineo-gen: writes a made-up person database of a given size.
//   lineo-gen --persons N --seed S [--password P] OUT.mdb
#include "persongenerator.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

int usage()
{
    std::fputs("usage: lineo-gen --persons N --seed S [--password P] OUT.mdb\n"
               "  N from 1 to 1000000 (person codes above 1000000 mean \"no parent\")\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    lineo::gen::GeneratorOptions options;
    QString out;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(a, "--persons") && hasValue) {
            bool ok = false;
            options.persons = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            if (!ok || options.persons < 1 || options.persons > 1000000)
                return usage();
        } else if (!std::strcmp(a, "--seed") && hasValue) {
            bool ok = false;
            options.seed = QString::fromLocal8Bit(argv[++i]).toULongLong(&ok);
            if (!ok)
                return usage();
        } else if (!std::strcmp(a, "--password") && hasValue) {
            options.password = QString::fromLocal8Bit(argv[++i]);
        } else if (a[0] == '-' || !out.isEmpty()) {
            return usage();
        } else {
            out = QString::fromLocal8Bit(a);
        }
    }
    if (out.isEmpty())
        return usage();

    QElapsedTimer timer;
    timer.start();
    lineo::gen::PersonGenerator generator(options);
    QString error;
    if (!generator.write(out, &error)) {
        std::fprintf(stderr, "lineo-gen: %s\n", qPrintable(error));
        return 1;
    }
    const auto &s = generator.stats();
    std::printf("%s: %lld persons, %lld generations, %lld marriages (%lld of cousins), %lld titles, "
                "%lld events (%lld reigns), %lld dynasties, %lld pictures; %.2f s\n",
                qPrintable(out), s.persons, s.generations, s.spouses, s.cousinMarriages, s.titles, s.events,
                s.reigns, s.dynasties, s.photos, double(timer.elapsed()) / 1000.0);
    return 0;
}
