#pragma once
// lineo-cli tree: a person's descendant or ancestor tree, built as the card's tree pages
// build it, one line per node in the order the expanded tree shows them.

namespace lineo::cli {

class Arguments;
class Console;

int runTree(const Arguments &args, Console &console);

} // namespace lineo::cli
