#pragma once
// The single-byte Windows and DOS code pages that stored pictures and notes use, and the
// mapping from a Windows font character set to its code page.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace lineo {

class CodePage
{
public:
    static constexpr int Cyrillic = 1251;   // the code page of the person database's texts
    static constexpr int Western = 1252;

    // 437, 866, 874, 1250 to 1258 (ASCII below 0x80 in each).
    static bool isSupported(int codePage);

    // Bytes to text; an unsupported code page reads as cp1252, a byte without a character
    // as U+FFFD.
    static QString decode(int codePage, QByteArrayView bytes);
    static QChar decodeByte(int codePage, unsigned char byte);

    // Text to bytes; a character the code page lacks becomes '?'.
    static QByteArray encode(int codePage, QStringView text);

    // The code page of a Windows font character set (ANSI_CHARSET 0 -> 1252,
    // RUSSIAN_CHARSET 204 -> 1251, EASTEUROPE 238 -> 1250, OEM 255 -> 866 as on Russian
    // systems, ...); 0 for the symbol set (2),
    // whose bytes are glyph indexes; fallback for DEFAULT_CHARSET (1) and unknown sets.
    static int forCharset(int charset, int fallback = Western);
};

} // namespace lineo
