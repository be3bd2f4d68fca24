#pragma once
// Shared vocabulary of the Jet 4 file format: page layout constants, column types,
// values, table definitions, dates, text codec and RC4. Used by the reader and the writer.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace lineo::jet {

constexpr int PageSize = 4096;

// Page types (first two bytes of a page).
constexpr uint8_t PageData = 0x01;
constexpr uint8_t PageTableDef = 0x02;
constexpr uint8_t PageIntermediateIndex = 0x03;
constexpr uint8_t PageLeafIndex = 0x04;
constexpr uint8_t PageUsageBitmap = 0x05;

// Row offset flags of a data page's row table.
constexpr uint16_t RowDeletedFlag = 0x8000;
constexpr uint16_t RowOverflowFlag = 0x4000;
constexpr uint16_t RowOffsetMask = 0x1FFF;

// Header page.
constexpr int HeaderVersionOffset = 0x14;
constexpr int HeaderEncodedStart = 0x18;
constexpr int HeaderEncodedLength = 128;
constexpr int HeaderDbKeyOffset = 0x3E;
constexpr int HeaderPasswordOffset = 0x42;
constexpr int HeaderPasswordLength = 40;
constexpr int HeaderSortOrderOffset = 0x6E;
constexpr int HeaderCreationDateOffset = 0x72;
extern const uint8_t HeaderRc4Key[4];

// Long value header flags.
constexpr uint32_t LongValueInline = 0x80000000u;
constexpr uint32_t LongValueSingleRow = 0x40000000u;
constexpr uint32_t LongValueLengthMask = 0x3FFFFFFFu;

enum class ColumnType : uint8_t {
    Bool = 0x01,
    Byte = 0x02,
    Short = 0x03,
    Long = 0x04,
    Money = 0x05,
    Float = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    OLE = 0x0B,
    Memo = 0x0C,
    Guid = 0x0F,
    Numeric = 0x10,
};

// Column descriptor flags.
constexpr uint8_t ColumnFixedFlag = 0x01;
constexpr uint8_t ColumnNullableFlag = 0x02;
constexpr uint8_t ColumnAutoNumberFlag = 0x04;

bool isFixedLengthType(ColumnType type);
int fixedLengthOf(ColumnType type); // bytes in the fixed area; 0 for Bool and variable types

struct ColumnDef
{
    QString name;
    ColumnType type = ColumnType::Long;
    uint16_t number = 0;      // column number (null-mask bit)
    uint16_t varIndex = 0;    // index among the variable columns
    uint16_t fixedOffset = 0; // offset in the fixed area (after the u16 column count)
    uint16_t length = 0;      // bytes; text: 2 x characters
    uint8_t flags = 0;
    uint8_t precision = 0;    // Numeric only
    uint8_t scale = 0;        // Numeric only

    bool isFixed() const { return flags & ColumnFixedFlag; }
    bool isAutoNumber() const { return flags & ColumnAutoNumberFlag; }
};

struct TableDef
{
    QString name;
    uint32_t defPage = 0;
    uint32_t rowCount = 0;
    uint32_t lastAutoNumber = 0;
    bool system = false;
    double dateCreate = 0; // Jet dates from the catalog
    double dateUpdate = 0;
    std::vector<ColumnDef> columns; // in column-number order
    uint32_t usageMapPgRow = 0;
};

// One column value. Dates are kept as the Jet double (days since 30 Dec 1899).
struct Value
{
    enum class Kind : uint8_t { Null, Bool, Int, Double, Date, Text, Bytes };
    Kind kind = Kind::Null;
    bool boolean = false;
    int64_t integer = 0;
    double real = 0;
    QString text;
    QByteArray bytes;

    bool isNull() const { return kind == Kind::Null; }
    static Value null() { return {}; }
    static Value fromBool(bool v) { Value x; x.kind = Kind::Bool; x.boolean = v; return x; }
    static Value fromInt(int64_t v) { Value x; x.kind = Kind::Int; x.integer = v; return x; }
    static Value fromDouble(double v) { Value x; x.kind = Kind::Double; x.real = v; return x; }
    static Value fromDate(double jetDays) { Value x; x.kind = Kind::Date; x.real = jetDays; return x; }
    static Value fromText(const QString &v) { Value x; x.kind = Kind::Text; x.text = v; return x; }
    static Value fromBytes(const QByteArray &v) { Value x; x.kind = Kind::Bytes; x.bytes = v; return x; }

    // Same kind and same stored value (a NaN equals a NaN).
    friend bool operator==(const Value &a, const Value &b);
};

// Dates: proleptic Gregorian calendar, years 100..9999.
struct DateParts
{
    int year = 1899, month = 12, day = 30;
    int msecOfDay = 0;
};
double toJetDate(int year, int month, int day, int msecOfDay = 0);
DateParts fromJetDate(double jetDays);
bool isValidJetDate(double jetDays); // within years 100..9999 and finite

// Text: plain UCS-2LE, or "compressed" (FF FE, then segments toggled by 0x00: one byte per
// character in a compressed segment, two in a plain one). A last byte without its pair is
// dropped. decodeTextInto overwrites out and reuses its buffer, so a scan that decodes into
// the same string row after row does not allocate.
void decodeTextInto(const uint8_t *data, int length, QString &out);
QString decodeText(const char *data, int length);
// Appends the stored form of text: compressed when allowed, the text is not empty and every
// character is in 1..0xFF (a NUL would toggle the segment), otherwise plain UCS-2LE.
void appendEncodedText(std::vector<uint8_t> &out, const QString &text, bool allowCompression = true);
void appendEncodedText(QByteArray &out, const QString &text, bool allowCompression = true);
QByteArray encodeText(const QString &text, bool allowCompression = true);

// RC4 stream cipher, applied in place.
void rc4(const uint8_t *key, int keyLength, uint8_t *data, int length);

// Little-endian access.
inline uint16_t readU16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t readU32(const uint8_t *p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
inline void writeU16(uint8_t *p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void writeU32(uint8_t *p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24); }

} // namespace lineo::jet
