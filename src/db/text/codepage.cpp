/*
 * Converts between single-byte text and UTF-16 with one lookup table per code page, which covers
 * only the bytes from 0x80 up. Decoding indexes the table directly, while encoding searches the
 * same table for the character and takes its position. The conversions report no errors, so a
 * caller that must tell a known code page from the cp1252 fallback has to ask isSupported.
 */
#include "codepage.h"

namespace lineo {

namespace {

#include "codepagetables.inc"

const char16_t *table(int codePage)
{
    switch (codePage) {
    case 437: return kCp437;
    case 866: return kCp866;
    case 874: return kCp874;
    case 1250: return kCp1250;
    case 1251: return kCp1251;
    case 1252: return kCp1252;
    case 1253: return kCp1253;
    case 1254: return kCp1254;
    case 1255: return kCp1255;
    case 1256: return kCp1256;
    case 1257: return kCp1257;
    case 1258: return kCp1258;
    default: return nullptr;
    }
}

const char16_t *tableOrWestern(int codePage)
{
    const char16_t *t = table(codePage);
    return t ? t : kCp1252;
}

} // namespace

bool CodePage::isSupported(int codePage)
{
    return table(codePage) != nullptr;
}

QChar CodePage::decodeByte(int codePage, unsigned char byte)
{
    // Entry 0 of a table belongs to byte 0x80, so byte 0xC0 reads entry 64.
    if (byte < 0x80)
        return QChar(char16_t(byte));
    return QChar(tableOrWestern(codePage)[byte - 0x80]);
}

QString CodePage::decode(int codePage, QByteArrayView bytes)
{
    const char16_t *t = tableOrWestern(codePage);
    // The buffer starts uninitialized, so the loop has to write each position; one byte gives
    // exactly one UTF-16 unit.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Without the cast, 0xC0 would be negative where char is signed and would pass the ASCII
        // test below.
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = b < 0x80 ? QChar(char16_t(b)) : QChar(t[b - 0x80]);
    }
    return out;
}

QByteArray CodePage::encode(int codePage, QStringView text)
{
    const char16_t *t = tableOrWestern(codePage);
    QByteArray out;
    out.reserve(text.size());
    // This goes by UTF-16 unit, so a character stored as a surrogate pair gives two '?' bytes.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        char b = '?';
        if (u < 0x80) {
            b = char(u);
        } else {
            for (int i = 0; i < 128; ++i) {
                if (t[i] == u) {
                    b = char(0x80 + i);
                    break;
                }
            }
        }
        out.append(b);
    }
    return out;
}

int CodePage::forCharset(int charset, int fallback)
{
    switch (charset) {
    case 0: return 1252;      // ANSI
    // 0 has no table, and decode would read it as cp1252, so callers must test for it first.
    case 2: return 0;         // symbol
    case 161: return 1253;    // Greek
    case 162: return 1254;    // Turkish
    case 163: return 1258;    // Vietnamese
    case 177: return 1255;    // Hebrew
    case 178: return 1256;    // Arabic
    case 186: return 1257;    // Baltic
    case 204: return 1251;    // Russian
    case 222: return 874;     // Thai
    case 238: return 1250;    // Eastern Europe
    case 255: return 866;     // OEM, as on Russian systems
    default: return fallback;
    }
}

} // namespace lineo
