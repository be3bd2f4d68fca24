#pragma once
// What the dataset's parts share for running statements on the working copy.

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace lineo {

class WorkingCopy;

namespace datasetsql {

// The engine's message. A working copy that SQLite finds damaged is forgotten, so that the next
// open of the database imports the Jet file again instead of failing the same way.
QString engineError(sqlite3 *db, WorkingCopy *copy);
// Binds a caller's value, in its storage form, to the parameter of that index (from 1).
void bindValue(sqlite3_stmt *s, int index, const QVariant &value);

} // namespace datasetsql

} // namespace lineo
