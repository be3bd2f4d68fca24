#include "indextree.h"

#include <QtEndian>

#include <cstring>

namespace lineo::import {

namespace record {

int varintSize(uint64_t v)
{
    if (v >> 56)
        return 9;
    int n = 1;
    while (v >>= 7)
        ++n;
    return n;
}

int putVarint(unsigned char *out, uint64_t v)
{
    if (v >> 56) {
        out[8] = uint8_t(v);
        v >>= 8;
        for (int i = 7; i >= 0; --i) {
            out[i] = uint8_t((v & 0x7f) | 0x80);
            v >>= 7;
        }
        return 9;
    }
    const int n = varintSize(v);
    for (int i = n - 1; i >= 0; --i) {
        out[i] = uint8_t((v & 0x7f) | (i == n - 1 ? 0 : 0x80));
        v >>= 7;
    }
    return n;
}

uint32_t integerType(int64_t v)
{
    const uint64_t u = v < 0 ? ~uint64_t(v) : uint64_t(v);
    if (u <= 127)
        return (v == 0 || v == 1) ? 8 + uint32_t(v) : 1;
    if (u <= 32767)
        return 2;
    if (u <= 8388607)
        return 3;
    if (u <= 2147483647)
        return 4;
    if (u <= 0x00007fffffffffffULL)
        return 5;
    return 6;
}

int integerBytes(uint32_t serialType)
{
    static const int bytes[] = {0, 1, 2, 3, 4, 6, 8};
    return serialType <= 6 ? bytes[serialType] : 0;
}

void putInteger(unsigned char *out, int64_t v, uint32_t serialType)
{
    const int n = integerBytes(serialType);
    uint64_t u = uint64_t(v);
    for (int i = n - 1; i >= 0; --i) {
        out[i] = uint8_t(u);
        u >>= 8;
    }
}

namespace {

// The header's size counts its own varint.
size_t headerSize(const uint32_t *types, int count)
{
    size_t types_ = 0;
    for (int i = 0; i < count; ++i)
        types_ += size_t(varintSize(types[i]));
    size_t n = types_ + 1;
    while (types_ + size_t(varintSize(n)) != n)
        n = types_ + size_t(varintSize(n));
    return n;
}

} // namespace

size_t size(const uint32_t *types, int count, size_t bodyBytes)
{
    return headerSize(types, count) + bodyBytes;
}

unsigned char *putHeader(unsigned char *out, const uint32_t *types, int count)
{
    out += putVarint(out, headerSize(types, count));
    for (int i = 0; i < count; ++i)
        out += putVarint(out, types[i]);
    return out;
}

} // namespace record

namespace {

constexpr unsigned char LeafIndexPage = 0x0a;
constexpr unsigned char InteriorIndexPage = 0x02;
constexpr size_t LeafHeader = 8;
constexpr size_t InteriorHeader = 12;
constexpr size_t CellPointer = 2;

void put16(unsigned char *p, size_t v)
{
    qToBigEndian<quint16>(quint16(v), p);
}

void put32(unsigned char *p, uint32_t v)
{
    qToBigEndian<quint32>(v, p);
}

class TreeWriter
{
public:
    TreeWriter(const IndexRecords &records, uint32_t pageSize, PageSink &sink)
        : m_records(records)
        , m_sink(sink)
        , m_usable(pageSize)
        // The shares of a page an index cell keeps before it spills into overflow pages.
        , m_maxLocal((pageSize - 12) * 64 / 255 - 23)
        , m_minLocal((pageSize - 12) * 32 / 255 - 23)
        , m_page(pageSize)
        , m_record(64)
        , m_cell(pageSize)
    {
    }

    uint32_t write();

private:
    size_t localSize(size_t payload) const
    {
        if (payload <= m_maxLocal)
            return payload;
        const size_t surplus = m_minLocal + (payload - m_minLocal) % (m_usable - 4);
        return surplus <= m_maxLocal ? surplus : m_minLocal;
    }
    size_t overflowPages(size_t payload) const
    {
        const size_t rest = payload - localSize(payload);
        return (rest + m_usable - 5) / (m_usable - 4);
    }
    size_t cellSize(size_t entry, bool interior) const
    {
        const size_t payload = m_records.recordSize(entry);
        const size_t local = localSize(payload);
        return (interior ? 4 : 0) + size_t(record::varintSize(payload)) + local + (local < payload ? 4 : 0);
    }
    // The last entry of [a, n) that a page of the given header still holds, as an end.
    size_t fill(const size_t *entries, size_t a, size_t n, size_t header, bool interior) const
    {
        size_t used = header;
        size_t b = a;
        while (b < n) {
            const size_t need = CellPointer + cellSize(entries ? entries[b] : b, interior);
            if (used + need > m_usable)
                break;
            used += need;
            ++b;
        }
        return b;
    }
    // Builds the cell of an entry in m_cell and returns its size; its overflow pages go out first.
    size_t makeCell(size_t entry, uint32_t leftChild, bool interior);
    uint32_t putPage(unsigned char type, const size_t *entries, size_t a, size_t b, const uint32_t *children,
                     uint32_t right);

    const IndexRecords &m_records;
    PageSink &m_sink;
    const size_t m_usable;
    const size_t m_maxLocal;
    const size_t m_minLocal;
    std::vector<unsigned char> m_page;
    std::vector<unsigned char> m_record;
    std::vector<unsigned char> m_cell;
    std::vector<unsigned char> m_overflow;
};

size_t TreeWriter::makeCell(size_t entry, uint32_t leftChild, bool interior)
{
    const size_t payload = m_records.recordSize(entry);
    if (m_record.size() < payload)
        m_record.resize(payload);
    m_records.writeRecord(entry, m_record.data());
    const size_t local = localSize(payload);
    unsigned char *p = m_cell.data();
    if (interior) {
        put32(p, leftChild);
        p += 4;
    }
    p += record::putVarint(p, payload);
    std::memcpy(p, m_record.data(), local);
    p += local;
    if (local < payload) {
        // The chain is written from its end, so that each page knows the number of the next.
        const size_t room = m_usable - 4;
        const size_t pages = overflowPages(payload);
        m_overflow.assign(m_usable, 0);
        uint32_t next = 0;
        for (size_t k = pages; k-- > 0;) {
            const size_t from = local + k * room;
            const size_t bytes = std::min(room, payload - from);
            std::fill(m_overflow.begin(), m_overflow.end(), 0);
            put32(m_overflow.data(), next);
            std::memcpy(m_overflow.data() + 4, m_record.data() + from, bytes);
            next = m_sink.put(m_overflow.data());
        }
        put32(p, next);
        p += 4;
    }
    return size_t(p - m_cell.data());
}

// Cells of entries [a, b) from the end of the page down, their pointers in key order.
uint32_t TreeWriter::putPage(unsigned char type, const size_t *entries, size_t a, size_t b, const uint32_t *children,
                             uint32_t right)
{
    if (m_sink.countsOnly()) {
        for (size_t i = a; i < b; ++i)
            for (size_t k = overflowPages(m_records.recordSize(entries ? entries[i] : i)); k > 0; --k)
                m_sink.put(nullptr);
        return m_sink.put(nullptr);
    }
    const bool interior = type == InteriorIndexPage;
    std::vector<unsigned char> &page = m_page;
    std::fill(page.begin(), page.end(), 0);
    const size_t header = interior ? InteriorHeader : LeafHeader;
    size_t top = m_usable;
    for (size_t i = a; i < b; ++i) {
        const size_t entry = entries ? entries[i] : i;
        const size_t n = makeCell(entry, interior ? children[i] : 0, interior);
        top -= n;
        std::memcpy(page.data() + top, m_cell.data(), n);
        put16(page.data() + header + (i - a) * CellPointer, top);
    }
    page[0] = type;
    put16(page.data() + 3, b - a);
    put16(page.data() + 5, top == 65536 ? 0 : top);
    if (interior)
        put32(page.data() + 8, right);
    return m_sink.put(page.data());
}

uint32_t TreeWriter::write()
{
    const size_t n = m_records.count();
    if (n == 0)
        return putPage(LeafIndexPage, nullptr, 0, 0, nullptr, 0);

    // Every page but the root holds at least one cell: when the entry after a full page is the
    // last one, the page gives up its own last entry as the divider, so that one is left over
    // for the next page.
    std::vector<uint32_t> children;
    std::vector<size_t> dividers;
    for (size_t a = 0; a < n;) {
        size_t b = fill(nullptr, a, n, LeafHeader, false);
        if (b < n && b + 1 == n)
            --b;
        if (b <= a)
            return 0;
        children.push_back(putPage(LeafIndexPage, nullptr, a, b, nullptr, 0));
        if (b < n)
            dividers.push_back(b);
        a = b + 1;
    }
    // Each level above: cells (child i, divider i) for i in [a, b), the right pointer child b,
    // and divider b goes up.
    while (children.size() > 1) {
        std::vector<uint32_t> upChildren;
        std::vector<size_t> upDividers;
        const size_t m = dividers.size();
        for (size_t a = 0; a <= m;) {
            size_t b = fill(dividers.data(), a, m, InteriorHeader, true);
            if (b < m && b + 1 == m)
                --b;
            if (b <= a)
                return 0;
            upChildren.push_back(putPage(InteriorIndexPage, dividers.data(), a, b, children.data(), children[b]));
            if (b < m)
                upDividers.push_back(dividers[b]);
            a = b + 1;
        }
        children = std::move(upChildren);
        dividers = std::move(upDividers);
    }
    return children.front();
}

} // namespace

uint32_t writeIndexTree(const IndexRecords &records, uint32_t pageSize, PageSink &sink)
{
    if (pageSize < 512)
        return 0;
    return TreeWriter(records, pageSize, sink).write();
}

} // namespace lineo::import
