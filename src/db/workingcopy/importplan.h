#pragma once
// What the parts of an import share: the plan of one table and the connections that write a
// copy (defined in workingcopybuilder.cpp), used by the row batches (importbatches.h) and the
// import threads (importthreads.h).

#include "db/jet/jetformat.h"
#include "db/sql/sqlcatalog.h"
#include "db/sql/sqliteutil.h"

#include <QString>
#include <vector>

namespace lineo {
class ImportProgress;
}

namespace lineo::import {

// Byte, Short and Long: stored as SQLite integers.
bool isIntegerType(jet::ColumnType type);

// One index of a table in the copy.
struct IndexPlan
{
    QString name;
    QString sql;    // the CREATE INDEX statement
    QString column;
    bool fold = false; // on jet_fold(column), rows with a value only; else on the integer column
};

// One Jet table and its place in the copy.
struct TablePlan
{
    int ordinal = 0;
    const jet::TableDef *def = nullptr;
    qint64 weight = 0;
    qint64 rows = 0;            // rows copied
    bool scanFailed = false;    // the Jet file, not the copy, was at fault
    bool bulkIndexes = false;   // indexes written by BulkIndexes, not by SQLite
    ImportProgress *progress = nullptr; // of the whole import; may be null
    std::vector<SqlColumn> columns;

    QString createTable() const;
    std::vector<IndexPlan> indexes() const;
};

// Settings of a connection that writes a copy nobody reads before it is complete, with the
// Jet functions the indexes need; a statement on it stops (SQLITE_INTERRUPT) once progress
// is cancelled.
bool prepareForBuild(sqlite3 *db, QString *error, const ImportProgress *progress);
// The database file `path`, opened for a build by one thread.
sqlite::Connection openForWriting(const QString &path, QString *error, const ImportProgress *progress);
// The same on a new empty file only the user can read.
sqlite::Connection createPrivateFile(const QString &path, QString *error, const ImportProgress *progress);
// What an import says when it was asked to stop.
QString cancelledText();
// Whether the import of plan was asked to stop.
bool cancelled(const TablePlan &plan);
// Settings for the index builds that follow the rows.
bool prepareForIndexes(sqlite3 *db, QString *error);
// Creates the indexes of a table, counting each one done in plan.progress.
bool createIndexes(sqlite3 *db, const TablePlan &plan, QString *error);
// Units of work of one index of a table, and of all of them (ImportProgress).
qint64 unitsPerIndex(const TablePlan &plan);
qint64 indexUnits(const TablePlan &plan);
// Statistics for the query planner.
bool analyze(sqlite3 *db, QString *error);

} // namespace lineo::import
