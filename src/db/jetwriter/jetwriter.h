#pragma once
// Writes Jet 4 files that Access-compatible readers open: header, catalog (MSysObjects),
// table definitions, data pages, long-value pages and usage maps. Rows are encoded as they
// are added, so large tables stream to disk.

#include "db/jet/jetformat.h"

#include <QString>
#include <memory>

namespace lineo::jet {

struct WriterColumn
{
    QString name;
    ColumnType type = ColumnType::Long;
    int maxChars = 0;         // Text: length in characters (1..255)
    bool autoNumber = false;  // Long only
    bool required = false;
};

struct WriterTableOptions
{
    double dateCreate = 0;    // catalog dates (Jet dates); 0 means the file's creation date
    double dateUpdate = 0;
    // What files edited over years contain, for tests:
    int deleteEveryNth = 0;   // store every n-th row a second time as a deleted row before it
    int overflowEveryNth = 0; // move every n-th row to a later page, leaving an overflow pointer
    bool forceUsageMapType1 = false; // write the data-page usage map as type 1 (bitmap pages)
};

class JetWriterPrivate;

class JetWriter
{
public:
    // Opens the output file at once; the file is complete only after finish().
    explicit JetWriter(const QString &path);
    ~JetWriter();

    void setPassword(const QString &password);       // at most 20 characters; before finish()
    void setCreationDate(double jetDate);            // default: now
    void setDatabaseKey(uint32_t key);               // nonzero: RC4-encode every page but 0

    // Adds a table; returns its handle. Columns keep the given order.
    int addTable(const QString &name, const std::vector<WriterColumn> &columns,
                 const WriterTableOptions &options = {});
    // Replaces a table's options; the row options apply to the rows added from now on.
    void setTableOptions(int table, const WriterTableOptions &options);
    int columnCount(int table) const;
    const std::vector<WriterColumn> &columns(int table) const;

    // Adds a row (one Value per column; Null for an auto-number column assigns the next number).
    // A row that does not fit the table (wrong value count, a text longer than its column, a
    // value of the wrong kind, a handle that names no table) throws std::invalid_argument.
    void addRow(int table, const std::vector<Value> &row);
    // Stores a row that is marked deleted (readers must not see it).
    void addDeletedRow(int table, const std::vector<Value> &row);

    // Writes the definition pages, the catalog and the header; returns false with *error set
    // (also when an earlier page could not be written).
    bool finish(QString *error = nullptr);
    QString errorString() const;

private:
    std::unique_ptr<JetWriterPrivate> d;
};

} // namespace lineo::jet
