/*
 * Case-insensitive lookup of tables and columns: both names pass through identifierKey, the first
 * match in list order wins, and the returned pointer leads into the list itself.
 */
#include "sqlcatalog.h"

namespace lineo {

QString identifierKey(const QString &name)
{
    return name.toCaseFolded();
}

const SqlColumn *SqlTable::column(const QString &wanted) const
{
    const QString key = identifierKey(wanted);
    for (const SqlColumn &c : columns)
        if (identifierKey(c.name) == key)
            return &c;
    return nullptr;
}

const SqlTable *SqlCatalog::table(const QString &wanted) const
{
    const QString key = identifierKey(wanted);
    for (const SqlTable &t : tables)
        if (identifierKey(t.name) == key)
            return &t;
    return nullptr;
}

} // namespace lineo
