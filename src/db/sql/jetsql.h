#pragma once
// Turns a statement of the Jet (Access) dialect into SQLite's dialect over the working copy,
// keeping Jet's meaning. See jetsql.cpp for the rules.

#include "db/base/error.h"
#include "sqlcatalog.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace lineo {

struct TranslatedSql
{
    QByteArray sql;                  // SQLite text, UTF-8; parameters written as ?1, ?2, ...
    // One entry per parameter occurrence of the Jet text, in order of appearance:
    // the occurrence's name (without the colon). Occurrence k is bound to ?(k+1).
    std::vector<QString> occurrences;
};

class JetSql
{
public:
    // Value of parameter occurrence k as bound so far (invalid QVariant when unbound).
    // Lets a LIKE against a pure prefix pattern use an index.
    using ParamProbe = std::function<QVariant(int occurrence)>;

    // Throws SqlError with a readable message on a statement it cannot translate.
    static TranslatedSql translate(const QString &jetSql, const SqlCatalog &catalog,
                                   const ParamProbe &probe = {});

    // The parameter occurrences of a statement (as TranslatedSql::occurrences) without translating
    // it: a cheap first pass before binding values and translating with a probe. Throws SqlError
    // only on an unclosed literal or a zero character.
    static std::vector<QString> parameterOccurrences(const QString &jetSql);
};

} // namespace lineo
