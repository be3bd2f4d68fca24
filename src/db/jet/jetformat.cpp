#include "jetformat.h"

#include <cmath>

namespace lineo::jet {

const uint8_t HeaderRc4Key[4] = {0xC7, 0xDA, 0x39, 0x6B};

bool operator==(const Value &a, const Value &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Value::Kind::Null: return true;
    case Value::Kind::Bool: return a.boolean == b.boolean;
    case Value::Kind::Int: return a.integer == b.integer;
    case Value::Kind::Double:
    case Value::Kind::Date: return a.real == b.real || (std::isnan(a.real) && std::isnan(b.real));
    case Value::Kind::Text: return a.text == b.text;
    case Value::Kind::Bytes: return a.bytes == b.bytes;
    }
    return false;
}

bool isFixedLengthType(ColumnType type)
{
    switch (type) {
    case ColumnType::Bool:
    case ColumnType::Byte:
    case ColumnType::Short:
    case ColumnType::Long:
    case ColumnType::Money:
    case ColumnType::Float:
    case ColumnType::Double:
    case ColumnType::DateTime:
    case ColumnType::Guid:
    case ColumnType::Numeric:
        return true;
    default:
        return false;
    }
}

int fixedLengthOf(ColumnType type)
{
    switch (type) {
    case ColumnType::Byte: return 1;
    case ColumnType::Short: return 2;
    case ColumnType::Long: return 4;
    case ColumnType::Money: return 8;
    case ColumnType::Float: return 4;
    case ColumnType::Double: return 8;
    case ColumnType::DateTime: return 8;
    case ColumnType::Guid: return 16;
    case ColumnType::Numeric: return 17;
    default: return 0;
    }
}

namespace {

// Days from 1970-01-01 in the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void civilFromDays(int64_t z, int &year, int &month, int &day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2));
}

const int64_t JetEpoch = daysFromCivil(1899, 12, 30);
constexpr double MsecPerDay = 86400000.0;

} // namespace

double toJetDate(int year, int month, int day, int msecOfDay)
{
    const double days = double(daysFromCivil(year, unsigned(month), unsigned(day)) - JetEpoch);
    const double fraction = msecOfDay / MsecPerDay;
    // Before the epoch the day count is negative and the time of day is still a positive fraction.
    return days < 0 ? days - fraction : days + fraction;
}

DateParts fromJetDate(double jetDays)
{
    DateParts parts;
    if (!std::isfinite(jetDays))
        return parts;
    const double whole = std::trunc(jetDays);
    double fraction = std::fabs(jetDays - whole);
    int64_t msec = std::llround(fraction * MsecPerDay);
    int64_t days = int64_t(whole);
    if (msec >= int64_t(MsecPerDay)) { // rounding up to the next day
        msec -= int64_t(MsecPerDay);
        days += jetDays < 0 ? -1 : 1;
    }
    civilFromDays(days + JetEpoch, parts.year, parts.month, parts.day);
    parts.msecOfDay = int(msec);
    return parts;
}

bool isValidJetDate(double jetDays)
{
    static const double lowest = toJetDate(100, 1, 1);
    static const double highest = toJetDate(9999, 12, 31, 86399999);
    return std::isfinite(jetDays) && jetDays >= lowest - 1 && jetDays <= highest;
}

void decodeTextInto(const uint8_t *p, int length, QString &out)
{
    if (length >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        out.resize(length - 2); // an upper bound: every character takes at least one byte
        char16_t *d = reinterpret_cast<char16_t *>(out.data());
        int n = 0;
        bool compressed = true;
        int i = 2;
        while (i < length) {
            if (p[i] == 0x00) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                d[n++] = char16_t(p[i]);
                ++i;
            } else if (i + 1 < length) {
                d[n++] = char16_t(p[i] | (p[i + 1] << 8));
                i += 2;
            } else {
                break;
            }
        }
        out.resize(n);
        return;
    }
    const int n = length / 2;
    out.resize(n);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (int i = 0; i < n; ++i)
        d[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
}

QString decodeText(const char *data, int length)
{
    QString out;
    decodeTextInto(reinterpret_cast<const uint8_t *>(data), length, out);
    return out;
}

namespace {

template <typename Bytes>
void appendEncoded(Bytes &out, const QString &text, bool allowCompression)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const size_t n = size_t(text.size());
    bool compressible = allowCompression && n > 0;
    for (size_t i = 0; i < n && compressible; ++i)
        compressible = p[i] != 0 && p[i] <= 0xFF;
    const size_t at = size_t(out.size());
    if (compressible) {
        out.resize(decltype(out.size())(at + 2 + n));
        auto *d = reinterpret_cast<uint8_t *>(out.data()) + at;
        d[0] = 0xFF;
        d[1] = 0xFE;
        for (size_t i = 0; i < n; ++i)
            d[2 + i] = uint8_t(p[i]);
    } else {
        out.resize(decltype(out.size())(at + 2 * n));
        auto *d = reinterpret_cast<uint8_t *>(out.data()) + at;
        for (size_t i = 0; i < n; ++i) {
            d[2 * i] = uint8_t(p[i]);
            d[2 * i + 1] = uint8_t(p[i] >> 8);
        }
    }
}

} // namespace

void appendEncodedText(std::vector<uint8_t> &out, const QString &text, bool allowCompression)
{
    appendEncoded(out, text, allowCompression);
}

void appendEncodedText(QByteArray &out, const QString &text, bool allowCompression)
{
    appendEncoded(out, text, allowCompression);
}

QByteArray encodeText(const QString &text, bool allowCompression)
{
    QByteArray out;
    appendEncodedText(out, text, allowCompression);
    return out;
}

void rc4(const uint8_t *key, int keyLength, uint8_t *data, int length)
{
    uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uint8_t(i);
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = uint8_t(j + s[i] + key[i % keyLength]);
        std::swap(s[i], s[j]);
    }
    uint8_t a = 0;
    uint8_t b = 0;
    for (int k = 0; k < length; ++k) {
        a = uint8_t(a + 1);
        b = uint8_t(b + s[a]);
        std::swap(s[a], s[b]);
        data[k] ^= s[uint8_t(s[a] + s[b])];
    }
}

} // namespace lineo::jet
