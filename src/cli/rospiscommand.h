#pragma once
// lineo-cli rospis: the family list of a person as the HTML document the family-list window
// shows, written to standard output.

#include <QStringList>

namespace lineo::cli {

int runRospis(const QStringList &args);

} // namespace lineo::cli
