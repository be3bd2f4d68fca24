#pragma once
// lineo-cli card: what each page of a person's card shows, read by the card's own datasets.

namespace lineo::cli {

class Arguments;
class Console;

int runCard(const Arguments &args, Console &console);

} // namespace lineo::cli
