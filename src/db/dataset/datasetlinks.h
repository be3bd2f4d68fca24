#pragma once
// The key table of a lookup field: the first source row of each key, by the equality of storage
// values (datasetvalues.h).

#include <QHash>
#include <QString>
#include <QVariant>
#include <utility>

namespace lineo::storage {

// Each source row under its own key, and a text that reads as a number also under "x" + that
// number's key: the entries a number looks up besides its own. Key -> first source row, value.
using LookupTable = QHash<QString, std::pair<int, QVariant>>;

// Enters a source row with a key that is not null, where no earlier row holds its keys.
void addLookupRow(LookupTable &table, int row, const QVariant &key, const QVariant &value);
// The value of the first source row whose key equals raw (equalStorage); null when none does.
QVariant lookupIn(const LookupTable &table, const QVariant &raw);

} // namespace lineo::storage
