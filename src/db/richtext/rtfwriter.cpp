#include "rtfwriter.h"

#include "db/text/codepage.h"

namespace lineo {

QByteArray RtfWriter::escape(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\n') {
            out += "\\line ";
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            const QByteArray b = CodePage::encode(CodePage::Cyrillic, QStringView(text).mid(i, 1));
            if (b != "?" && CodePage::decodeByte(CodePage::Cyrillic, uchar(b.at(0))) == QChar(u)) {
                out += "\\'" + QByteArray::number(uchar(b.at(0)), 16).rightJustified(2, '0');
            } else {
                // \uN takes a signed 16-bit number; one '?' stands in for readers without Unicode.
                out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
            }
        }
    }
    return out;
}

QByteArray RtfWriter::write(const QList<Paragraph> &paragraphs)
{
    QByteArray out = QByteArrayLiteral(
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204 Times New Roman;}}\r\n"
        "\\viewkind4\\uc1\\pard\\f0\\fs24 ");
    for (const Paragraph &p : paragraphs) {
        if (p.bold)
            out += "\\b ";
        out += escape(p.text);
        if (p.bold)
            out += "\\b0";
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

QByteArray RtfWriter::fromParagraphs(const QStringList &paragraphs)
{
    QList<Paragraph> list;
    list.reserve(paragraphs.size());
    for (const QString &text : paragraphs)
        list.append({text, false});
    return write(list);
}

} // namespace lineo
