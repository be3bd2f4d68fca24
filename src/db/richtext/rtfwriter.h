#pragma once
// Writes notes as a Windows rich-edit control stores them: RTF 1 in the Cyrillic code page
// (\ansicpg1251, one Times New Roman font of charset 204), characters above 0x7F as \'hh,
// characters that cp1251 lacks as \uN with a '?' fallback. One \par per paragraph.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lineo {

class RtfWriter
{
public:
    struct Paragraph
    {
        QString text;
        bool bold = false;
    };

    static QByteArray write(const QList<Paragraph> &paragraphs);
    // Plain paragraphs; lines of one paragraph are separated by "\n" and become \line.
    static QByteArray fromParagraphs(const QStringList &paragraphs);

    // The text escaped for an RTF body ({, }, \ and non-ASCII characters).
    static QByteArray escape(const QString &text);
};

} // namespace lineo
