#pragma once
// lineo-cli search: the person search of the program without a window. The criteria are
// options; the statement is the one the search window builds.

#include <QStringList>

namespace lineo::cli {

int runSearch(const QStringList &args);

} // namespace lineo::cli
