#include "gedcomencoding.h"

#include "anseldecoder.h"
#include "db/text/codepage.h"

#include <QStringDecoder>
#include <QStringList>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

namespace {

bool allAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool validUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool isLetterByte(unsigned char b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0xC0 || b == 0xA8 || b == 0xB8;
}

qsizetype bomLength(QByteArrayView bytes, GedcomEncoding::Kind *kind)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        *kind = GedcomEncoding::Utf8;
        return 3;
    }
    if (bytes.startsWith("\xFF\xFE")) {
        *kind = GedcomEncoding::Utf16LE;
        return 2;
    }
    if (bytes.startsWith("\xFE\xFF")) {
        *kind = GedcomEncoding::Utf16BE;
        return 2;
    }
    return 0;
}

GedcomEncoding::Kind singleByteGuess(QByteArrayView bytes)
{
    return GedcomEncoding::looksCyrillic(bytes) ? GedcomEncoding::Cp1251 : GedcomEncoding::Cp1252;
}

} // namespace

bool GedcomEncoding::looksCyrillic(QByteArrayView bytes)
{
    qsizetype wordsWithHigh = 0, wordsAllHigh = 0;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        if (!isLetterByte(static_cast<unsigned char>(bytes[i]))) {
            ++i;
            continue;
        }
        qsizetype high = 0, length = 0;
        for (; i < n && isLetterByte(static_cast<unsigned char>(bytes[i])); ++i, ++length)
            if (static_cast<unsigned char>(bytes[i]) >= 0x80)
                ++high;
        if (high > 0) {
            ++wordsWithHigh;
            if (high == length && length >= 2)
                ++wordsAllHigh;
        }
    }
    return wordsWithHigh > 0 && 2 * wordsAllHigh >= wordsWithHigh;
}

QString GedcomEncoding::declaredCharset(QByteArrayView bytes)
{
    Kind ignored;
    qsizetype pos = bomLength(bytes, &ignored);
    // The header is the lines up to the second record; it is short, but some writers put
    // long notes in it.
    bool first = true;
    while (pos < bytes.size()) {
        qsizetype end = pos;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        const QString line = QString::fromLatin1(bytes.sliced(pos, end - pos)).trimmed();
        pos = end + 1;
        if (line.isEmpty())
            continue;
        if (line.startsWith(u"0 "_s) || line == u"0"_s) {
            if (!first)
                break;
            first = false;
            continue;
        }
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() >= 3 && parts[0] == u"1"_s && parts[1].compare(u"CHAR"_s, Qt::CaseInsensitive) == 0)
            return parts.mid(2).join(u' ');
    }
    return {};
}

GedcomEncoding::Detection GedcomEncoding::detect(QByteArrayView bytes)
{
    Detection d;
    Kind bomKind = Ascii;
    const qsizetype bom = bomLength(bytes, &bomKind);
    if (bom > 0) {
        d.kind = bomKind;
        d.byteOrderMark = true;
    } else if (bytes.size() >= 2 && bytes[0] == '0' && bytes[1] == '\0') {
        d.kind = Utf16LE;
    } else if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] == '0') {
        d.kind = Utf16BE;
    }
    if (d.kind == Utf16LE || d.kind == Utf16BE) {
        // The header's CHAR, read from the text (ASCII in every set).
        d.declared = declaredCharset(decode(bytes, d.kind).toLatin1());
        return d;
    }
    if (bom > 0) {
        d.declared = declaredCharset(bytes);
        return d;
    }

    d.declared = declaredCharset(bytes);
    const QString charset = d.declared.toUpper();
    const bool ascii = allAscii(bytes);
    const bool unicode = charset == u"UTF-8"_s || charset == u"UTF8"_s || charset == u"UNICODE"_s;
    if (ascii) {
        d.kind = unicode ? Utf8 : Ascii;
        if (!unicode && !charset.isEmpty() && charset != u"ASCII"_s)
            d.note = u"все байты меньше 0x80"_s;
        return d;
    }
    const bool utf8 = validUtf8(bytes);
    if (unicode) {
        if (utf8) {
            d.kind = Utf8;
        } else {
            d.kind = singleByteGuess(bytes);
            d.note = u"байты не составляют UTF-8"_s;
        }
        return d;
    }
    // Single-byte sets a header names outright: the header decides.
    static const struct
    {
        const char16_t *name;
        Kind kind;
    } Named[] = {{u"WINDOWS-1251", Cp1251}, {u"CP1251", Cp1251}, {u"CYRILLIC", Cp1251},
                 {u"WINDOWS-1252", Cp1252}, {u"CP1252", Cp1252}, {u"IBMPC", Cp437},
                 {u"IBM-PC", Cp437},        {u"CP437", Cp437},   {u"CP866", Cp866},
                 {u"IBM866", Cp866}};
    for (const auto &n : Named)
        if (charset == QStringView(n.name)) {
            d.kind = n.kind;
            return d;
        }
    if (utf8) {
        d.kind = Utf8;
        if (!charset.isEmpty())
            d.note = u"байты составляют UTF-8"_s;
        return d;
    }
    if (charset == u"ANSEL"_s) {
        d.kind = Ansel;
        return d;
    }
    d.kind = singleByteGuess(bytes);
    if (charset == u"ASCII"_s)
        d.note = u"в файле есть байты больше 0x7F"_s;
    else if (!charset.isEmpty() && charset != u"ANSI"_s)
        d.note = u"набор знаков из заголовка неизвестен"_s;
    return d;
}

QString GedcomEncoding::decode(QByteArrayView bytes, Kind kind)
{
    Kind bomKind = Ascii;
    const qsizetype bom = bomLength(bytes, &bomKind);
    if (bom > 0 && bomKind == kind)
        bytes = bytes.sliced(bom);
    QString text;
    switch (kind) {
    case Ascii:
        text = QString::fromLatin1(bytes);
        break;
    case Utf8:
        text = QString::fromUtf8(bytes);
        break;
    case Utf16LE:
        text = QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless).decode(bytes);
        break;
    case Utf16BE:
        text = QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless).decode(bytes);
        break;
    case Ansel:
        return AnselDecoder::decode(bytes);
    case Cp1251:
    case Cp1252:
    case Cp437:
    case Cp866:
        text = CodePage::decode(kind == Cp1251 ? 1251 : kind == Cp1252 ? 1252 : kind == Cp437 ? 437 : 866, bytes);
        break;
    }
    return text.normalized(QString::NormalizationForm_C);
}

QString GedcomEncoding::name(Kind kind)
{
    switch (kind) {
    case Ascii: return u"ASCII"_s;
    case Utf8: return u"UTF-8"_s;
    case Utf16LE: return u"UTF-16LE"_s;
    case Utf16BE: return u"UTF-16BE"_s;
    case Ansel: return u"ANSEL"_s;
    case Cp1251: return u"cp1251"_s;
    case Cp1252: return u"cp1252"_s;
    case Cp437: return u"cp437"_s;
    case Cp866: return u"cp866"_s;
    }
    return {};
}

QString GedcomEncoding::describe(const Detection &detection)
{
    QString text = name(detection.kind);
    if (detection.byteOrderMark)
        text += u" (с меткой порядка байтов)"_s;
    if (!detection.declared.isEmpty())
        text += u", в заголовке CHAR %1"_s.arg(detection.declared);
    else
        text += u", в заголовке CHAR не указан"_s;
    if (!detection.note.isEmpty())
        text += u" (" % detection.note % u')';
    return text;
}

} // namespace lineo::gedcom
