#pragma once
// Writes a parsed Jet statement as SQLite text over the working copy, with Jet's meaning (the
// rules are listed in jetsql.cpp).

#include "jetsql.h"
#include "jetsqlparser.h"

#include <QString>

namespace lineo::jetsql {

// The SQLite text of the statement's query. Throws SqlError on a name the catalog does not
// hold, an ambiguous column, an unknown function and what else SQLite could not mean as Jet does.
QString emitSqlite(const ParsedStatement &statement, const SqlCatalog &catalog, const JetSql::ParamProbe &probe);

} // namespace lineo::jetsql
