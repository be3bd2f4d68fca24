#pragma once
// lineo-cli import-gedcom IN.ged OUT.mdb: a GEDCOM file written as a new person database.

#include <QStringList>

namespace lineo::cli {

// The arguments after the command name. Returns an ExitCode (cliio.h): Ok, Usage for wrong
// arguments, NoDatabase when the input cannot be read, Failed when it cannot be imported or
// the output cannot be written.
int runImportGedcom(const QStringList &arguments);

} // namespace lineo::cli
