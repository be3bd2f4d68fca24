#pragma once
// lineo-cli import-gedcom IN.ged OUT.mdb: a GEDCOM file written as a new person database.

#include <QStringList>

namespace lineo::cli {

// The arguments after the command name. Exit status 0 on success, 1 when the input cannot
// be read, 2 on a usage error, 3 when the output cannot be written.
int runImportGedcom(const QStringList &arguments);

} // namespace lineo::cli
