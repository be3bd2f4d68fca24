#pragma once
// lineo-cli import-gedcom IN.ged OUT.mdb: a GEDCOM file written as a new person database.

namespace lineo::cli {

class Arguments;
class Console;

// Exit codes (cliio.h): Ok, Usage for wrong arguments or an output that must be left alone,
// NoDatabase when the input cannot be read, Failed when it cannot be imported or the output
// cannot be written.
int runImportGedcom(const Arguments &arguments, Console &console);

} // namespace lineo::cli
