#pragma once
// Writes a made-up but realistic person database of any size, for benchmarks and load tests:
// dynasties founded over the centuries, generations of children of married couples, spouses
// (some of them cousins), titles, events with reigns over states, causes of death, Julian and
// Gregorian dates. The same seed gives the same file.

#include <QString>
#include <cstdint>

namespace lineo::gen {

struct GeneratorOptions
{
    int persons = 1000;
    uint64_t seed = 1;
    QString password;
};

struct GeneratorStats
{
    qint64 persons = 0;
    qint64 spouses = 0;
    qint64 titles = 0;
    qint64 events = 0;
    qint64 reigns = 0;
    qint64 dynasties = 0;
    qint64 generations = 0;
    qint64 cousinMarriages = 0;
    qint64 photos = 0;
};

class PersonGenerator
{
public:
    explicit PersonGenerator(const GeneratorOptions &options);

    // Writes the database to path; false with *error set when it cannot be written.
    bool write(const QString &path, QString *error = nullptr);
    const GeneratorStats &stats() const { return m_stats; }

private:
    GeneratorOptions m_options;
    GeneratorStats m_stats;
};

} // namespace lineo::gen
