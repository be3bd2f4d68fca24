#pragma once
// lineo-cli lca: the common ancestors of two persons, their kinship paths and the search's
// statistics, as text or as one JSON object.

#include <QStringList>

namespace lineo::cli {

int runLca(const QStringList &args);

} // namespace lineo::cli
