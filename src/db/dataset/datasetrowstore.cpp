/*
 * Packs rows one after another into m_arena as tagged values, with m_offsets marking where each
 * row starts and ends. The appendRow() overloads write the values in column order and then record
 * the arena's new end; cell() and row() start at a row's offset and walk its values by tag, since
 * no position is kept per column. One m_columns serves all rows, so the rows added between two
 * clear() calls need the same column count. Numbers are stored in the machine's own byte order.
 */
#include "datasetrowstore.h"

#include <sqlite3.h>

#include <cstring>

namespace lineo {

void DatasetRowStore::clear()
{
    // Swapping with an empty temporary gives the memory back, whereas vector::clear() would keep
    // the capacity.
    std::vector<char>().swap(m_arena);
    std::vector<uint64_t>().swap(m_offsets);
    m_columns = -1;
}

void DatasetRowStore::beginRow(int columns)
{
    // The leading 0 is the start of the first row, so n rows have n + 1 offsets: after one row of
    // 12 bytes they are 0 and 12.
    if (m_offsets.empty())
        m_offsets.push_back(0);
    m_columns = columns;
}

void DatasetRowStore::putInteger(int64_t v)
{
    char buf[9];
    size_t n;
    // The first range that fits decides the size, tag included: 100 takes 2 bytes, 300 takes 3 and
    // 70000 takes 5.
    if (v >= INT8_MIN && v <= INT8_MAX) {
        buf[0] = char(Int8);
        const int8_t x = int8_t(v);
        std::memcpy(buf + 1, &x, 1);
        n = 2;
    } else if (v >= INT16_MIN && v <= INT16_MAX) {
        buf[0] = char(Int16);
        const int16_t x = int16_t(v);
        std::memcpy(buf + 1, &x, 2);
        n = 3;
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        buf[0] = char(Int32);
        const int32_t x = int32_t(v);
        std::memcpy(buf + 1, &x, 4);
        n = 5;
    } else {
        buf[0] = char(Int64);
        std::memcpy(buf + 1, &v, 8);
        n = 9;
    }
    m_arena.insert(m_arena.end(), buf, buf + n);
}

void DatasetRowStore::putReal(double v)
{
    char buf[9];
    buf[0] = char(Real);
    std::memcpy(buf + 1, &v, 8);
    m_arena.insert(m_arena.end(), buf, buf + 9);
}

void DatasetRowStore::putBytes(Tag tag, const char *data, size_t length)
{
    m_arena.push_back(char(tag));
    // Length as a base-128 varint.
    size_t l = length;
    // Low seven bits go first, and the high bit says that more follow: 300 becomes 0xAC 0x02. The
    // do loop writes one zero byte for an empty value, which readLength() needs.
    do {
        uint8_t b = uint8_t(l & 0x7F);
        l >>= 7;
        if (l)
            b |= 0x80;
        m_arena.push_back(char(b));
    } while (l);
    if (length)
        m_arena.insert(m_arena.end(), data, data + length);
}

void DatasetRowStore::appendRow(sqlite3_stmt *statement, int columns, int firstColumn)
{
    beginRow(columns);
    for (int c = firstColumn; c < firstColumn + columns; ++c) {
        switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER:
            putInteger(sqlite3_column_int64(statement, c));
            break;
        case SQLITE_FLOAT:
            putReal(sqlite3_column_double(statement, c));
            break;
        case SQLITE_TEXT: {
            // The text is fetched before its byte count, because sqlite3_column_text() may convert
            // the value and the count must be that of the UTF-8 form.
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
            putBytes(Text, text, size_t(sqlite3_column_bytes(statement, c)));
            break;
        }
        case SQLITE_BLOB: {
            const char *blob = static_cast<const char *>(sqlite3_column_blob(statement, c));
            putBytes(Blob, blob, size_t(sqlite3_column_bytes(statement, c)));
            break;
        }
        default:
            m_arena.push_back(char(Null));
            break;
        }
    }
    // The row counts only from here on; until its end is recorded, rowCount() and cell() do not
    // see it.
    m_offsets.push_back(m_arena.size());
}

void DatasetRowStore::appendRow(const std::vector<QVariant> &cells)
{
    beginRow(int(cells.size()));
    for (const QVariant &v : cells) {
        if (v.isNull()) {
            m_arena.push_back(char(Null));
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Bool:
            // A bool goes in as 1 or 0, unlike storage::toStorage(), which turns true into -1.
            putInteger(v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            putReal(v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            putBytes(Blob, b.constData(), size_t(b.size()));
            break;
        }
        default: {
            // Types not listed above, such as QDate, are stored as their text and come back as a
            // QString.
            const QByteArray t = v.toString().toUtf8();
            putBytes(Text, t.constData(), size_t(t.size()));
            break;
        }
        }
    }
    m_offsets.push_back(m_arena.size());
}

// Moves p past the length to the first payload byte. For 0xAC 0x02 it adds 44 and 2 << 7, which is
// 300.
static size_t readLength(const char *&p)
{
    size_t length = 0;
    int shift = 0;
    for (;;) {
        const uint8_t b = uint8_t(*p++);
        length |= size_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            break;
        shift += 7;
    }
    return length;
}

// Returns the start of the next value: an Int16 advances 3 bytes in all, a Text of 5 bytes
// advances 7 (tag, length, payload).
const char *DatasetRowStore::skip(const char *p) const
{
    switch (Tag(uint8_t(*p++))) {
    case Null: return p;
    case Int8: return p + 1;
    case Int16: return p + 2;
    case Int32: return p + 4;
    case Int64:
    case Real: return p + 8;
    case Text:
    case Blob: {
        const size_t n = readLength(p);
        return p + n;
    }
    }
    return p;
}

QVariant DatasetRowStore::decode(const char *p) const
{
    switch (Tag(uint8_t(*p++))) {
    case Null: return {};
    // Payloads start at any byte, so memcpy avoids a misaligned read. All integer sizes come back
    // as qint64, so the packing does not show in the value's type.
    case Int8: { int8_t x; std::memcpy(&x, p, 1); return QVariant(qint64(x)); }
    case Int16: { int16_t x; std::memcpy(&x, p, 2); return QVariant(qint64(x)); }
    case Int32: { int32_t x; std::memcpy(&x, p, 4); return QVariant(qint64(x)); }
    case Int64: { int64_t x; std::memcpy(&x, p, 8); return QVariant(qint64(x)); }
    case Real: { double x; std::memcpy(&x, p, 8); return QVariant(x); }
    case Text: {
        const size_t n = readLength(p);
        return QVariant(QString::fromUtf8(p, qsizetype(n)));
    }
    case Blob: {
        const size_t n = readLength(p);
        return QVariant(QByteArray(p, qsizetype(n)));
    }
    }
    return {};
}

QVariant DatasetRowStore::cell(size_t row, int column) const
{
    // A row needs both its start and its end offset, hence row + 1. A cell out of range gives the
    // same null as a stored null.
    if (row + 1 >= m_offsets.size() || column < 0 || column >= m_columns)
        return {};
    const char *p = m_arena.data() + m_offsets[row];
    for (int c = 0; c < column; ++c)
        p = skip(p);
    return decode(p);
}

void DatasetRowStore::row(size_t row, std::vector<QVariant> *cells) const
{
    cells->clear();
    if (row + 1 >= m_offsets.size())
        return;
    cells->reserve(size_t(m_columns));
    const char *p = m_arena.data() + m_offsets[row];
    for (int c = 0; c < m_columns; ++c) {
        // decode() takes its own copy of p, so skip() has to walk the same value again to reach
        // the next one.
        cells->push_back(decode(p));
        p = skip(p);
    }
}

} // namespace lineo
