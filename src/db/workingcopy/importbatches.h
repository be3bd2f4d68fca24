#pragma once
// The rows of one table from the Jet reader into SQLite: decoded on one thread into batches,
// inserted on another.

#include "importplan.h"

namespace lineo::jet {
class JetReader;
}

namespace lineo::import {

// Copies the rows of one table, in the order the reader returns them, into an existing table:
// all of them, or those of part `part` of `parts` (JetReader::scanPart).
// The number copied goes to *copied, else to plan.rows; a failure of the Jet file sets
// *scanFault, else plan.scanFailed.
bool copyRows(sqlite3 *db, const jet::JetReader &reader, TablePlan &plan, QString *error,
              int part = 0, int parts = 1, qint64 *copied = nullptr, bool *scanFault = nullptr);

} // namespace lineo::import
