#pragma once
// lineo-cli search: the person search of the program without a window. The criteria are
// options; the statement is the one the search window builds.

#include "commandspec.h"

#include <vector>

namespace lineo::cli {

class Arguments;
class Console;

// The command's options: the database option given, the criteria, the output choices.
std::vector<OptionSpec> searchOptions(const OptionSpec &database);
int runSearch(const Arguments &args, Console &console);

} // namespace lineo::cli
