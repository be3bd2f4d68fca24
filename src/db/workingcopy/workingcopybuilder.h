#pragma once
// Imports a Jet file into an SQLite database: one table per Jet user table with the Jet
// columns and declared types, rows in stored order, the code and prefix indexes, and the
// bookkeeping tables (__lineo*) that let a later open read the catalog without the data.

#include "db/jet/jetreader.h"
#include "db/sql/sqlcatalog.h"

#include <QString>
#include <utility>
#include <vector>

struct sqlite3;

namespace lineo {

class ImportProgress;

class WorkingCopyBuilder
{
public:
    using Meta = std::vector<std::pair<QString, QString>>;

    // Version of the layout below; a cache written by another version is rebuilt.
    static constexpr int FormatVersion = 4;
    // Most side files a copy has.
    static constexpr int MaxParts = 3;

    // Builds the copy into the database file `path` (absent or empty), or into the
    // open connection `memoryDb` when path is empty. All tables but the heaviest are imported
    // in parallel into side files partPath(path, 1..n) that stay part of the copy: the main
    // file's meta holds "parts" (n) and "build" (an id that each side file's __lineo_part
    // repeats), and a reader attaches them. On success fills *catalog; on failure no side
    // file is left.
    // *sourceFault tells whether a failure came from reading the Jet file (then another
    // target would fail the same way). With progress, the work done is counted there and the
    // build stops, failing, once it is cancelled.
    static bool build(const jet::JetReader &reader, const QString &path, sqlite3 *memoryDb,
                      const Meta &meta, SqlCatalog *catalog, QString *error,
                      bool *sourceFault = nullptr, ImportProgress *progress = nullptr);

    // The file of side part `part` (from 1) of the copy in `path`.
    static QString partPath(const QString &path, int part);

    // Reads the catalog written by build() back from an open copy, with its parts attached. False when the bookkeeping
    // is missing or inconsistent with the tables the file holds.
    static bool readCatalog(sqlite3 *db, SqlCatalog *catalog, QString *error);
    // Value of a key of the meta table; false when the table or the key is absent.
    static bool readMeta(sqlite3 *db, const QString &key, QString *value);
    static Meta readAllMeta(sqlite3 *db, QString *error);

    // Process-wide SQLite settings that make parallel imports scale; effective only when
    // called before SQLite is first used (WorkingCopy::open calls it).
    static void configureSqlite();

    // The declared SQLite type of a Jet column type.
    static QString declaredType(jet::ColumnType type);
    // Whether an ordinary index is kept on the column (codes and links).
    static bool isCodeColumn(const QString &table, const jet::ColumnDef &column);
    // Whether an index on jet_fold(column) is kept (prefix search).
    static bool isFoldColumn(const QString &table, const jet::ColumnDef &column);
    // Key of the folding and the collation that the indexes were built with (a cache built
    // under other rules is rebuilt).
    static QString foldFingerprint();
};

} // namespace lineo
