#pragma once
// SQLite's index b-tree laid out from entries already in key order: full leaf pages, the
// interior levels above them and overflow chains for long entries, in the file format's
// page layout. Each page goes to a sink that gives it its page number, children always
// before their parent, so that a tree can be counted first and written at a known place after.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lineo::import {

// The records of an index in key order, each the SQLite record of the key and the row number.
class IndexRecords
{
public:
    virtual ~IndexRecords() = default;
    virtual size_t count() const = 0;
    virtual size_t recordSize(size_t i) const = 0;
    // Writes record i (recordSize(i) bytes) to out.
    virtual void writeRecord(size_t i, unsigned char *out) const = 0;
};

// Takes the finished pages of a tree.
class PageSink
{
public:
    virtual ~PageSink() = default;
    // Stores one page (of the tree's page size) and returns its page number; the page is
    // null for a sink that only counts.
    virtual uint32_t put(const unsigned char *page) = 0;
    virtual bool countsOnly() const { return false; }
};

// Writes the tree of records through sink; returns the root's page number, 0 when a record
// cannot be placed (a page too small for the format's least cells).
uint32_t writeIndexTree(const IndexRecords &records, uint32_t pageSize, PageSink &sink);

// SQLite's variable-length integers and the serial types of a record, as the format gives them.
namespace record {
int varintSize(uint64_t v);
int putVarint(unsigned char *out, uint64_t v);
// Serial type of an integer in a file of schema format 4 (0 and 1 take no bytes).
uint32_t integerType(int64_t v);
int integerBytes(uint32_t serialType);
// Writes v big-endian in the bytes of its serial type.
void putInteger(unsigned char *out, int64_t v, uint32_t serialType);
// Size of a record of the given serial types and body bytes.
size_t size(const uint32_t *types, int count, size_t bodyBytes);
// Writes the header of such a record and returns where its body starts.
unsigned char *putHeader(unsigned char *out, const uint32_t *types, int count);
} // namespace record

} // namespace lineo::import
