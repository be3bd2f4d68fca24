#pragma once
// lineo-cli rospis: the family list of a person as the HTML document the family-list window
// shows, written to standard output.

namespace lineo::cli {

class Arguments;
class Console;

int runRospis(const Arguments &args, Console &console);

} // namespace lineo::cli
