#pragma once
// lineo-cli lca: the common ancestors of two persons, their kinship paths and the search's
// statistics, as text or as one JSON object.

namespace lineo::cli {

class Arguments;
class Console;

int runLca(const Arguments &args, Console &console);

} // namespace lineo::cli
