#pragma once
// Rows of a statement result packed into one byte arena: per value a tag byte and the
// smallest payload that holds it (integers in 1, 2, 4 or 8 bytes, text as UTF-8 with a
// length). A million search rows take about as many bytes as their text, with no
// per-value allocations.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

struct sqlite3_stmt;

namespace lineo {

class DatasetRowStore
{
public:
    void clear();
    void reserveRows(size_t rows) { m_offsets.reserve(rows + 1); }

    // Appends the current row of a stepped statement: `columns` columns from firstColumn.
    void appendRow(sqlite3_stmt *statement, int columns, int firstColumn = 0);
    // Appends a row of storage values (null, qint64, double, QString, QByteArray).
    void appendRow(const std::vector<QVariant> &cells);

    size_t rowCount() const { return m_offsets.empty() ? 0 : m_offsets.size() - 1; }
    int columnCount() const { return m_columns; }
    size_t byteSize() const { return m_arena.size() + m_offsets.size() * sizeof(uint64_t); }

    // Storage value of one cell: a null QVariant, qint64, double, QString or QByteArray.
    QVariant cell(size_t row, int column) const;
    void row(size_t row, std::vector<QVariant> *cells) const;

private:
    enum Tag : uint8_t { Null, Int8, Int16, Int32, Int64, Real, Text, Blob };
    void beginRow(int columns);
    void putInteger(int64_t v);
    void putReal(double v);
    void putBytes(Tag tag, const char *data, size_t length);
    const char *skip(const char *p) const;
    QVariant decode(const char *p) const;

    std::vector<char> m_arena;
    std::vector<uint64_t> m_offsets;   // row k spans m_offsets[k] .. m_offsets[k + 1]
    int m_columns = -1;
};

} // namespace lineo
