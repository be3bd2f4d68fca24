#pragma once
// The figures the about window and lineo-cli info show of a person database: the number of
// persons and the last update of Names01.

#include <QDateTime>

namespace lineo {

class LineoDatabase;

class DatabaseInfo
{
public:
    explicit DatabaseInfo(LineoDatabase *database) : m_database(database) {}

    // "Select Count(Name_ID)  From Names01"; throws lineo::SqlError.
    qint64 personCount() const;
    // The catalog's update time of Names01; invalid when the catalog has none; throws
    // lineo::SqlError.
    QDateTime lastUpdate() const;

private:
    LineoDatabase *m_database;
};

} // namespace lineo
