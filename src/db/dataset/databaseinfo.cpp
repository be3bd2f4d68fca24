#include "databaseinfo.h"

#include "dataset.h"

using namespace Qt::StringLiterals;

namespace lineo {

qint64 DatabaseInfo::personCount() const
{
    Dataset count(m_database);
    count.setSql(u"Select Count(Name_ID)  From Names01"_s);
    count.open();
    return count.recordCount() > 0 && count.fieldCount() > 0 ? count.valueAt(0, 0).toLongLong() : 0;
}

QDateTime DatabaseInfo::lastUpdate() const
{
    Dataset names(m_database);
    names.setTable(u"Names01"_s);
    return names.tableLastChanged();
}

} // namespace lineo
