#include "gedcomencoding.h"

#include "anseldecoder.h"
#include "linepieces.h"

#include "db/text/codepage.h"

#include <QFileDevice>
#include <QStringDecoder>
#include <QStringList>

#include <functional>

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

// UTF-16 by its mark or by the zero byte beside the first "0"; Ascii when not.
GedcomEncoding::Kind utf16Kind(QByteArrayView start)
{
    GedcomEncoding::Kind bomKind = GedcomEncoding::Ascii;
    if (bomLength(start, &bomKind) > 0)
        return bomKind == GedcomEncoding::Utf8 ? GedcomEncoding::Ascii : bomKind;
    if (start.size() >= 2 && start[0] == '0' && start[1] == '\0')
        return GedcomEncoding::Utf16LE;
    if (start.size() >= 2 && start[0] == '\0' && start[1] == '0')
        return GedcomEncoding::Utf16BE;
    return GedcomEncoding::Ascii;
}

// Words that hold bytes above 0x7F, and those of them made of such bytes only.
struct WordCounts
{
    qsizetype withHigh = 0, allHigh = 0;

    void add(QByteArrayView bytes)
    {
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
                ++withHigh;
                if (high == length && length >= 2)
                    ++allHigh;
            }
        }
    }
    bool cyrillic() const { return withHigh > 0 && 2 * allHigh >= withHigh; }
};

// The header is the lines up to the second record; it is short, but some writers put long
// notes in it. Read line by line, in pieces of whole lines.
class HeaderScan
{
public:
    // false once the header has ended.
    bool read(QByteArrayView bytes)
    {
        qsizetype pos = 0;
        while (!m_done && pos < bytes.size()) {
            qsizetype end = pos;
            while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
                ++end;
            const QString line = QString::fromLatin1(bytes.sliced(pos, end - pos)).trimmed();
            pos = end + 1;
            if (line.isEmpty())
                continue;
            if (line.startsWith(u"0 "_s) || line == u"0"_s) {
                if (!m_first)
                    m_done = true;
                m_first = false;
                continue;
            }
            const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
            if (parts.size() >= 3 && parts[0] == u"1"_s && parts[1].compare(u"CHAR"_s, Qt::CaseInsensitive) == 0) {
                m_charset = parts.mid(2).join(u' ');
                m_done = true;
            }
        }
        return !m_done;
    }
    const QString &charset() const { return m_charset; }

private:
    QString m_charset;
    bool m_first = true;
    bool m_done = false;
};

// Steps 2 to 4 of the rule for a file without a byte-order mark.
GedcomEncoding::Detection decide(const QString &declared, bool ascii, const std::function<bool()> &utf8,
                                 const std::function<bool()> &cyrillic)
{
    GedcomEncoding::Detection d;
    d.declared = declared;
    const QString charset = d.declared.toUpper();
    const bool unicode = charset == u"UTF-8"_s || charset == u"UTF8"_s || charset == u"UNICODE"_s;
    const auto singleByteGuess = [&] { return cyrillic() ? GedcomEncoding::Cp1251 : GedcomEncoding::Cp1252; };
    if (ascii) {
        d.kind = unicode ? GedcomEncoding::Utf8 : GedcomEncoding::Ascii;
        if (!unicode && !charset.isEmpty() && charset != u"ASCII"_s)
            d.note = u"все байты меньше 0x80"_s;
        return d;
    }
    const bool validUtf8 = utf8();
    if (unicode) {
        if (validUtf8) {
            d.kind = GedcomEncoding::Utf8;
        } else {
            d.kind = singleByteGuess();
            d.note = u"байты не составляют UTF-8"_s;
        }
        return d;
    }
    // Single-byte sets a header names outright: the header decides.
    static const struct
    {
        const char16_t *name;
        GedcomEncoding::Kind kind;
    } Named[] = {{u"WINDOWS-1251", GedcomEncoding::Cp1251}, {u"CP1251", GedcomEncoding::Cp1251},
                 {u"CYRILLIC", GedcomEncoding::Cp1251},     {u"WINDOWS-1252", GedcomEncoding::Cp1252},
                 {u"CP1252", GedcomEncoding::Cp1252},       {u"IBMPC", GedcomEncoding::Cp437},
                 {u"IBM-PC", GedcomEncoding::Cp437},        {u"CP437", GedcomEncoding::Cp437},
                 {u"CP866", GedcomEncoding::Cp866},         {u"IBM866", GedcomEncoding::Cp866}};
    for (const auto &n : Named)
        if (charset == QStringView(n.name)) {
            d.kind = n.kind;
            return d;
        }
    if (validUtf8) {
        d.kind = GedcomEncoding::Utf8;
        if (!charset.isEmpty())
            d.note = u"байты составляют UTF-8"_s;
        return d;
    }
    if (charset == u"ANSEL"_s) {
        d.kind = GedcomEncoding::Ansel;
        return d;
    }
    d.kind = singleByteGuess();
    if (charset == u"ASCII"_s)
        d.note = u"в файле есть байты больше 0x7F"_s;
    else if (!charset.isEmpty() && charset != u"ANSI"_s)
        d.note = u"набор знаков из заголовка неизвестен"_s;
    return d;
}

} // namespace

bool GedcomEncoding::looksCyrillic(QByteArrayView bytes)
{
    WordCounts words;
    words.add(bytes);
    return words.cyrillic();
}

QString GedcomEncoding::declaredCharset(QByteArrayView bytes)
{
    Kind ignored;
    HeaderScan header;
    header.read(bytes.sliced(bomLength(bytes, &ignored)));
    return header.charset();
}

GedcomEncoding::Detection GedcomEncoding::detect(QByteArrayView bytes)
{
    Kind bomKind = Ascii;
    const qsizetype bom = bomLength(bytes, &bomKind);
    if (const Kind wide = utf16Kind(bytes); wide != Ascii) {
        Detection d;
        d.kind = wide;
        d.byteOrderMark = bom > 0;
        // The header's CHAR, read from the text (ASCII in every set).
        d.declared = declaredCharset(decode(bytes, d.kind).toLatin1());
        return d;
    }
    if (bom > 0) {
        Detection d;
        d.kind = bomKind;
        d.byteOrderMark = true;
        d.declared = declaredCharset(bytes);
        return d;
    }
    return decide(declaredCharset(bytes), allAscii(bytes), [&] { return bytes.isValidUtf8(); },
                  [&] { return looksCyrillic(bytes); });
}

bool GedcomEncoding::detect(QIODevice &device, Detection *detection)
{
    if (!device.seek(0))
        return false;
    if (utf16Kind(device.peek(3)) != Ascii) {
        const QByteArray bytes = device.readAll();
        if (const auto *file = qobject_cast<QFileDevice *>(&device); file && file->error() != QFileDevice::NoError)
            return false;
        *detection = detect(bytes);
        return true;
    }
    Kind bomKind = Ascii;
    const qsizetype bom = bomLength(device.peek(3), &bomKind);
    LinePieces pieces(device);
    HeaderScan header;
    bool ascii = true, utf8 = true, reading = true;
    QByteArray piece;
    for (bool first = true; reading && pieces.next(&piece); first = false) {
        const QByteArrayView bytes = first ? QByteArrayView(piece).sliced(qMin(bom, piece.size())) : QByteArrayView(piece);
        const bool inHeader = header.read(bytes);
        if (bom > 0) {
            reading = inHeader; // a marked file is what its mark says
            continue;
        }
        ascii = ascii && allAscii(bytes);
        utf8 = utf8 && (ascii || bytes.isValidUtf8());
    }
    if (pieces.failed())
        return false;
    if (bom > 0) {
        *detection = Detection{bomKind, header.charset(), true, {}};
        return true;
    }
    bool readable = true;
    const auto cyrillic = [&] {
        WordCounts words;
        LinePieces again(device);
        readable = device.seek(0);
        while (readable && again.next(&piece))
            words.add(piece);
        readable = readable && !again.failed();
        return words.cyrillic();
    };
    *detection = decide(header.charset(), ascii, [&] { return utf8; }, cyrillic);
    return readable;
}

QString GedcomEncoding::decode(QByteArrayView bytes, Kind kind, bool fileStart)
{
    Kind bomKind = Ascii;
    const qsizetype bom = fileStart ? bomLength(bytes, &bomKind) : 0;
    if (bom > 0 && bomKind == kind)
        bytes = bytes.sliced(bom);
    // Qt drops a mark at the start of what it decodes; within a file it is a character.
    const QStringDecoder::Flags flags = fileStart ? QStringDecoder::Flag::Stateless
                                                  : QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    QString text;
    switch (kind) {
    case Ascii:
        text = QString::fromLatin1(bytes);
        break;
    case Utf8:
        text = fileStart ? QString::fromUtf8(bytes) : QString(QStringDecoder(QStringDecoder::Utf8, flags).decode(bytes));
        break;
    case Utf16LE:
        text = QStringDecoder(QStringDecoder::Utf16LE, flags).decode(bytes);
        break;
    case Utf16BE:
        text = QStringDecoder(QStringDecoder::Utf16BE, flags).decode(bytes);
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
