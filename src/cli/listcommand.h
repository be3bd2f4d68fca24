#pragma once
// lineo-cli list: the rows of the reference windows (states, dynasties, causes of death) and
// the person list of a state, dynasty or cause, as the windows show them.

namespace lineo::cli {

class Arguments;
class Console;

int runList(const Arguments &arguments, Console &console);

} // namespace lineo::cli
