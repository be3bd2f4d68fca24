#pragma once
// The house of the family-list benchmarks: 20 generations with 50,000 listed men, each with a
// wife, a daughter and a title, and every tenth man a founder's brother whose founder line is
// dropped. Written once into $LINEO_BENCH_DIR by our own writer.

#include "db/jetwriter/lineofilebuilder.h"

#include "benchpersons.h"

#include <QFile>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace lineo::bench {

using namespace Qt::StringLiterals;

constexpr int Generations = 20;
constexpr int Listed = 50000;
constexpr int WifeBase = 100000;
constexpr int DaughterBase = 200000;
constexpr int FounderBase = 300000;
// Raise when the house changes.
constexpr int HouseVersion = 1;

// Generation sizes growing by 1.69, the last one cut so that the total is Listed.
inline std::vector<int> generationSizes()
{
    std::vector<int> sizes;
    double size = 1;
    int total = 0;
    for (int k = 0; k < Generations; ++k, size *= 1.69) {
        const int n = k + 1 == Generations ? Listed - total : std::min(int(size), Listed - total);
        sizes.push_back(n);
        total += n;
    }
    return sizes;
}

inline QString houseFile()
{
    const QString path = bench::benchFolder() + u"/familylist-house-v%1.mdb"_s.arg(HouseVersion);
    if (QFile::exists(path))
        return path;
    const QString tmp = path + u".part"_s;
    QFile::remove(tmp);
    LineoFileBuilder file(tmp);
    file.addRow(u"ClassTitles"_s, QVariantMap{{u"CLASS_ID"_s, 1}, {u"SHORT_VALU"_s, u"князь"_s}});
    file.addRow(u"Dynasty"_s, QVariantMap{{u"Class_ID"_s, 1}, {u"Short_Value"_s, u"Дом"_s}});
    const std::vector<int> sizes = generationSizes();
    int first = 1;          // code of the first man of the generation
    int previousFirst = 0;
    int previousSize = 0;
    for (int k = 0; k < Generations; ++k) {
        for (int i = 0; i < sizes[size_t(k)]; ++i) {
            const int code = first + i;
            const int father = k == 0 ? 0 : previousFirst + i % previousSize;
            const int mother = k == 0 ? 0 : WifeBase + father;
            file.addRow(u"Names01"_s, QVariantMap{
                {u"Name_ID"_s, code}, {u"Father_ID"_s, father}, {u"Mother_ID"_s, mother},
                {u"Name1"_s, u"Иван"_s}, {u"Name2"_s, u"Петрович"_s}, {u"Surname"_s, u"Рюрикович"_s},
                {u"Sex"_s, 1}, {u"Birth_Year"_s, 1000 + 25 * k}, {u"Death_Year"_s, 1060 + 25 * k},
                {u"Dinasty"_s, 1}, {u"Geo_Name"_s, u"Тверь"_s}, {u"Zvanie"_s, u"князь"_s}});
            file.addRow(u"Names01"_s, QVariantMap{
                {u"Name_ID"_s, WifeBase + code}, {u"Name1"_s, u"Мария"_s}, {u"Surname"_s, u"Ольгович"_s},
                {u"Sex"_s, 2}, {u"Birth_Year"_s, 1005 + 25 * k}});
            file.addRow(u"Names01"_s, QVariantMap{
                {u"Name_ID"_s, DaughterBase + code}, {u"Father_ID"_s, code}, {u"Mother_ID"_s, WifeBase + code},
                {u"Name1"_s, u"Анна"_s}, {u"Sex"_s, 2}});
            if (code % 10 == 0)
                file.addRow(u"Names01"_s, QVariantMap{
                    {u"Name_ID"_s, FounderBase + code}, {u"Father_ID"_s, code}, {u"Mother_ID"_s, WifeBase + code},
                    {u"Name1"_s, u"Олег"_s}, {u"Sex"_s, 1}, {u"First_In_Family"_s, true}});
            file.addRow(u"Spouses"_s, QVariantMap{{u"Own_ID"_s, code}, {u"Spouse_ID"_s, WifeBase + code}});
            file.addRow(u"Titles"_s, QVariantMap{{u"Name_ID"_s, code}, {u"Title_ID"_s, 1}, {u"Title_Add"_s, u"Тверской"_s}});
        }
        previousFirst = first;
        previousSize = sizes[size_t(k)];
        first += sizes[size_t(k)];
    }
    QString error;
    if (!file.finish(&error) || !QFile::rename(tmp, path)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
        std::abort();
    }
    return path;
}

} // namespace lineo::bench
