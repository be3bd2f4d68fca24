#pragma once
// What the working copy holds: the tables and columns of the Jet file as they were imported.

#include "db/jet/jetformat.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace lineo {

struct SqlColumn
{
    QString name;                 // canonical spelling, as in the Jet file
    jet::ColumnType type = jet::ColumnType::Long;
    bool foldIndexed = false;     // an index on jet_fold(column) exists (prefix LIKE)
};

struct SqlTable
{
    QString name;                 // canonical spelling; also the SQLite table name
    std::vector<SqlColumn> columns;
    double dateCreate = 0;        // Jet catalog dates
    double dateUpdate = 0;
    qint64 rowCount = 0;

    const SqlColumn *column(QStringView name) const; // case-insensitive (Cyrillic too)
};

class SqlCatalog
{
public:
    std::vector<SqlTable> tables;

    const SqlTable *table(QStringView name) const;   // case-insensitive (Cyrillic too)
};

// Case-insensitive identifier comparison key (Unicode lower case).
QString identifierKey(const QString &name);

} // namespace lineo
