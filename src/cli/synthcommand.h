#pragma once
// lineo-cli synth --persons N --seed S [--password P] OUT.mdb: writes a generated person
// database of N persons (houses over about thirty generations, cousin marriages, titles,
// reigns and other events, a few pictures and notes). The same seed gives the same file.

namespace lineo::cli {

class Arguments;
class Console;

int runSynth(const Arguments &args, Console &console);

} // namespace lineo::cli
