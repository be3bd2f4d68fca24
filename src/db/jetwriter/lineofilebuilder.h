#pragma once
// A builder that writes a person database from rows given as column-name -> value maps.

#include "db/schema/schema.h"
#include "jetwriter.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace lineo {

// Writes a person database: all tables of lineo::schema are created at once; rows are
// streamed to the file as they are added. Unknown tables or columns, and values that do not
// fit their column, throw std::invalid_argument.
class LineoFileBuilder
{
public:
    explicit LineoFileBuilder(const QString &path);
    ~LineoFileBuilder();

    // Settings of the whole file; before finish().
    void setPassword(const QString &password);
    void setCreationDate(double jetDate);
    void setDatabaseKey(uint32_t key);
    // Catalog dates of one table (Jet dates; 0 keeps the file's creation date).
    void setTableDates(const QString &table, double dateCreate, double dateUpdate);
    // Test options of one table (deleted rows, moved rows, usage-map type); dates included.
    void setTableOptions(const QString &table, const jet::WriterTableOptions &options);
    jet::WriterTableOptions tableOptions(const QString &table) const;

    // Values by column name (any letter case); missing columns are null. QDate/QDateTime
    // become Jet dates, bool yes/no, QByteArray binary and OLE values; numbers may be given
    // as any integer type (or a double holding an integer).
    void addRow(const QString &table, const QVariantMap &values);
    // Values in the table's column order (fewer values: the rest are null).
    void addRow(const QString &table, const QVariantList &values);

    bool finish(QString *error = nullptr);

    jet::JetWriter &writer() { return *m_writer; }
    int tableHandle(const QString &table) const; // the writer's handle; throws when unknown
    // Converts a QVariant to the value stored in a column of the given table.
    static jet::Value toValue(const schema::Table &table, int column, const QVariant &value);

private:
    struct Entry
    {
        const schema::Table *table = nullptr;
        int handle = 0;
        jet::WriterTableOptions options;
        QHash<QString, int> columnByName;
        QHash<QString, int> columnByFoldedName;
    };
    const Entry &entry(const QString &table) const;
    Entry &entry(const QString &table);

    std::unique_ptr<jet::JetWriter> m_writer;
    std::vector<Entry> m_entries;
    QHash<QString, int> m_entryByFoldedName;
    std::vector<jet::Value> m_row;
    const Entry *m_lastEntry = nullptr;
};

} // namespace lineo
