#pragma once
// The indexes of a big table written straight into the finished database file. SQLite builds
// the indexes of one table one after another on one connection, each with its own pass and
// sort; here the keys of all of them are read in one pass, sorted on a thread per index, laid
// out as SQLite's own index b-trees in pages appended to the closed file, and then entered into
// its schema. The result is the file CREATE INDEX would give, page layout aside.

#include "importplan.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace lineo {
class ImportProgress;
}

namespace lineo::import {

class BulkIndexes
{
public:
    // The indexes of table; each index done counts unitsPerIndex in progress (may be null).
    BulkIndexes(QString table, std::vector<IndexPlan> indexes, ImportProgress *progress = nullptr,
                qint64 unitsPerIndex = 0);
    ~BulkIndexes();
    BulkIndexes(const BulkIndexes &) = delete;
    BulkIndexes &operator=(const BulkIndexes &) = delete;

    // Reads the keys from the table of the database file at path, which no connection has
    // open (in parts of its rows, on several threads), sorts them on a thread per index and
    // appends the indexes' pages to the file. The file is a rollback-journal file of schema
    // format 4 without reserved bytes or auto-vacuum, as SQLite makes by default; the table's
    // rows are numbered from 1 and its integer columns hold integers and nulls only (Jet's
    // Byte, Short and Long).
    bool write(const QString &path, QString *error);
    // The number of the index-th page appended after firstPage - 1 pages. SQLite never uses the
    // page that holds the lock bytes (offset 1 GiB): appended pages that reach it skip it.
    static uint64_t appendedPage(uint64_t firstPage, uint32_t pageSize, uint64_t index);
    // Enters the written indexes into the schema of db, a new connection to that file (to be
    // closed before the indexes are used).
    bool enterIntoSchema(sqlite3 *db, QString *error);

private:
    struct Index;
    struct Part;
    bool scan(const QString &path, Part &part, QString *error) const;
    bool cancelled() const;
    void advance(qint64 units) const;

    QString m_table;
    std::vector<std::unique_ptr<Index>> m_indexes;
    ImportProgress *m_progress;
    qint64 m_units;
};

} // namespace lineo::import
