#include "sqlcatalog.h"

namespace lineo {

QString identifierKey(const QString &name)
{
    return name.toCaseFolded();
}

// Lookups fold character by character instead of building keys: the dialect translator
// resolves every identifier of a statement through them.
const SqlColumn *SqlTable::column(QStringView wanted) const
{
    for (const SqlColumn &c : columns)
        if (c.name.size() == wanted.size() && QStringView(c.name).compare(wanted, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const SqlTable *SqlCatalog::table(QStringView wanted) const
{
    for (const SqlTable &t : tables)
        if (t.name.size() == wanted.size() && QStringView(t.name).compare(wanted, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

} // namespace lineo
