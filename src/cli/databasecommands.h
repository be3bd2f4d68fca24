#pragma once
// lineo-cli info, tables and query: the database's figures, its tables, and any statement
// in Jet's dialect.

namespace lineo::cli {

class Arguments;
class Console;

int runInfo(const Arguments &arguments, Console &console);
int runTables(const Arguments &arguments, Console &console);
int runQuery(const Arguments &arguments, Console &console);

} // namespace lineo::cli
