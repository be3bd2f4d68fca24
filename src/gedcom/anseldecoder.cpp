#include "anseldecoder.h"

namespace lineo::gedcom {

namespace {

// 0xA1..0xCF: spacing characters (0 = none).
constexpr char16_t Spacing[0xD0 - 0xA1] = {
    0x0141, 0x00D8, 0x0110, 0x00DE, 0x00C6, 0x0152, 0x02B9, 0x00B7, // A1..A8
    0x266D, 0x00AE, 0x00B1, 0x01A0, 0x01AF, 0x02BC, 0,      0x02BB, // A9..B0
    0x0142, 0x00F8, 0x0111, 0x00FE, 0x00E6, 0x0153, 0x02BA, 0x0131, // B1..B8
    0x00A3, 0x00F0, 0,      0x01A1, 0x01B0, 0x25A1, 0x25A0, 0x00B0, // B9..C0
    0x2113, 0x2117, 0x00A9, 0x266F, 0x00BF, 0x00A1, 0x00DF, 0x20AC, // C1..C8
    0,      0,      0,      0,      0x0065, 0x006F, 0x00DF,         // C9..CF
};

// 0xE0..0xFE: combining diacritics.
constexpr char16_t Combining[0xFF - 0xE0] = {
    0x0309, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, // E0..E7
    0x0308, 0x030C, 0x030A, 0xFE20, 0xFE21, 0x0315, 0x030B, 0x0310, // E8..EF
    0x0327, 0x0328, 0x0323, 0x0324, 0x0325, 0x0333, 0x0332, 0x0326, // F0..F7
    0x031C, 0x032E, 0xFE22, 0xFE23, 0,      0,      0x0313,         // F8..FE
};

} // namespace

QString AnselDecoder::decode(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    QString marks;
    const auto flushMarks = [&]() {
        out += marks;
        marks.clear();
    };
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0xE0 && b <= 0xFE && Combining[b - 0xE0]) {
            marks += QChar(Combining[b - 0xE0]);
            continue;
        }
        // A line break ends a word: marks left over stay on the line they belong to.
        if (b == '\n' || b == '\r')
            flushMarks();
        if (b < 0x80)
            out += QChar(char16_t(b));
        else if (b >= 0xA1 && b <= 0xCF && Spacing[b - 0xA1])
            out += QChar(Spacing[b - 0xA1]);
        else
            out += QChar(QChar::ReplacementCharacter);
        flushMarks();
    }
    flushMarks();
    return out.normalized(QString::NormalizationForm_C);
}

} // namespace lineo::gedcom
