#pragma once
// The tables and columns of the person database (Lineo.mdb).

#include "db/jet/jetformat.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace lineo::schema {

struct Column
{
    QString name;
    jet::ColumnType type = jet::ColumnType::Long;
    int maxChars = 0;   // text: width in characters
    bool autoNumber = false;
    bool required = false;
};

struct Table
{
    QString name;
    std::vector<Column> columns;

    const Column *column(const QString &name) const; // case-insensitive
    int columnIndex(const QString &name) const;      // case-insensitive; -1 when absent
};

// Every table of the person database, in the order the file stores them.
const std::vector<Table> &tables();
const Table *table(const QString &name); // case-insensitive; null when absent

} // namespace lineo::schema
