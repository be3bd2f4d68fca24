#pragma once
// lineo-cli import-gedcom IN.ged OUT.mdb: a GEDCOM file written as a new person database.
// lineo-cli export-gedcom OUT.ged: the person database written as a GEDCOM 5.5.1 file.

namespace lineo::cli {

class Arguments;
class Console;

// Exit codes (cliio.h): Ok, Usage for wrong arguments or an output that must be left alone,
// NoDatabase when the input cannot be read, Failed when it cannot be imported or the output
// cannot be written.
int runImportGedcom(const Arguments &arguments, Console &console);
// Usage also for an existing output without --force, NoDatabase when the database cannot be
// opened, Failed when it cannot be read or the output cannot be written.
int runExportGedcom(const Arguments &arguments, Console &console);

} // namespace lineo::cli
