#include "gedcomwriter.h"

#include <QIODevice>
#include <QStringList>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

namespace {

// How many characters of text, from its start, fit into bytes of UTF-8 without ending beside
// a blank (continuation readers may drop blanks at either side of a CONC split). At least
// one character, so that the text always moves on.
qsizetype fittingChars(QStringView text, int bytes)
{
    qsizetype used = 0, i = 0;
    while (i < text.size()) {
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype size = text.mid(i, width).toUtf8().size();
        if (used + size > bytes)
            break;
        used += size;
        i += width;
    }
    if (i >= text.size())
        return text.size();
    qsizetype cut = i;
    while (cut > 1 && (text[cut - 1] == u' ' || text[cut] == u' '))
        --cut;
    if (cut > 1 && text[cut - 1].isHighSurrogate())
        --cut;
    return qMax<qsizetype>(cut, 1);
}

} // namespace

void GedcomWriter::put(const QByteArray &line)
{
    ++m_lines;
    const QByteArray bytes = line + "\r\n";
    if (m_ok && m_device->write(bytes) != bytes.size())
        m_ok = false;
}

void GedcomWriter::record(const QString &xref, const QString &tag)
{
    put(xref.isEmpty() ? QByteArray("0 " + tag.toUtf8()) : QByteArray("0 " + xref.toUtf8() + ' ' + tag.toUtf8()));
}

void GedcomWriter::pointer(int level, const QString &tag, const QString &xref)
{
    QByteArray line = QByteArray::number(level) + ' ' + tag.toUtf8();
    if (!xref.isEmpty())
        line += ' ' + xref.toUtf8();
    put(line);
}

void GedcomWriter::text(int level, const QString &tag, const QString &value)
{
    QString clean = value;
    clean.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(QChar::LineSeparator, u'\n')
        .replace(QChar::ParagraphSeparator, u'\n');
    continued(level, tag, clean.replace(u"@"_s, u"@@"_s));
}

void GedcomWriter::plain(int level, const QString &tag, const QString &value)
{
    continued(level, tag, QString(value).replace(u'\n', u' ').replace(u'\r', u' '));
}

void GedcomWriter::continued(int level, const QString &tag, const QString &value)
{
    const QStringList parts = value.split(u'\n');
    for (qsizetype p = 0; p < parts.size(); ++p) {
        const int lineLevel = p == 0 ? level : level + 1;
        QByteArray head = QByteArray::number(lineLevel) + ' ' + (p == 0 ? tag.toUtf8() : QByteArrayLiteral("CONT"));
        QStringView rest = parts[p];
        bool first = true;
        do {
            if (!first)
                head = QByteArray::number(level + 1) + " CONC";
            const int room = MaxLineBytes - int(head.size()) - 1 - 2; // the blank, the line end
            const qsizetype n = rest.isEmpty() ? 0 : fittingChars(rest, room);
            const QByteArray chunk = rest.left(n).toUtf8();
            put(chunk.isEmpty() ? head : head + ' ' + chunk);
            rest = rest.mid(n);
            first = false;
        } while (!rest.isEmpty());
    }
}

} // namespace lineo::gedcom
