#include "jetsql.h"

#include "jetsqlemitter.h"
#include "jetsqlparser.h"
#include "jetsqltokens.h"

// Jet statement -> SQLite statement over the working copy.
//
// The text is tokenized (jetsqltokens) and parsed into a small tree of queries, SELECT cores,
// FROM trees and expressions (jetsqlparser), then written out with Jet's meaning
// (jetsqlemitter):
//  - names of the catalog are matched case-insensitively and written canonical and quoted;
//    aliases are folded, so N1 and n1 are one alias;
//  - "text" and 'text' become SQLite literals, #date# the Jet day number, true/false -1/0;
//  - :name becomes ?N, one number per occurrence;
//  - LIKE becomes jet_like (with the prefix-index form on folded-indexed columns), & becomes
//    jet_concat, Jet functions map to SQLite or jet_* functions;
//  - boolean expressions used as values give -1/0 as Jet's do;
//  - the row order is made fixed: without ORDER BY rows come in the stored order of the FROM
//    tables (rowid keys), explicit ORDER BY gets those keys as tie-breakers, GROUP BY orders by
//    its keys, DISTINCT and UNION by the result columns; every text key sorts with COLLATE JET;
//    comma-joined tables whose rows need only that stored order are read first table outermost
//    (CROSS JOIN) unless a term filters the later tables alone;
//  - unnamed result expressions are named Expr1000, Expr1001, ... as Jet names them.

namespace lineo {

std::vector<QString> JetSql::parameterOccurrences(const QString &jetSql)
{
    std::vector<QString> names;
    for (const jetsql::Token &t : jetsql::tokenize(jetSql))
        if (t.type == jetsql::Tok::Param)
            names.push_back(t.text.toString());
    return names;
}

TranslatedSql JetSql::translate(const QString &jetSql, const SqlCatalog &catalog, const ParamProbe &probe)
{
    const jetsql::ParsedStatement statement = jetsql::parseStatement(jetSql);
    TranslatedSql result;
    result.sql = jetsql::emitSqlite(statement, catalog, probe).toUtf8();
    result.occurrences.reserve(statement.params.size());
    for (QStringView name : statement.params)
        result.occurrences.push_back(name.toString());
    return result;
}

} // namespace lineo
