#pragma once
// Reads the rich text that Windows rich-edit controls store (RTF 1.x as such controls
// write it) into a QTextDocument: code pages (\ansicpg, \fcharset, \'hh escapes, \uN with
// its fallback skipped by \ucN), font and colour tables, bold, italic, underline, strike,
// font size, colour and highlight, super- and subscript, paragraphs with alignment,
// indents, spacing and tab stops, \line and \tab. Fields show their result, list bullets
// their text; hidden text is left out. Unknown control words are ignored and unknown
// destinations ({\* ...} and the known non-text destinations: pictures, objects, style
// sheet, document information, headers and footers) are skipped. Bounded on any input:
// groups nested deeper than RtfParser::MaxDepth are skipped whole, tables hold at most
// RtfParser::MaxTableEntries entries, control words and numbers are cut to their limits.
//
// Bytes that do not start with "{\rtf" are plain text in the Windows Cyrillic code page
// (cp1251), as a rich-edit control reads them.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace lineo {

class RtfReader
{
public:
    // Replaces the document's content. Never fails: damaged or truncated input yields the
    // text read up to the damage.
    static void read(const QByteArray &bytes, QTextDocument &document);

    // The same text without formatting: what document.toPlainText() gives after read(), so
    // paragraphs and \line breaks are separated by "\n" and no-break spaces read as spaces.
    static QString plainText(const QByteArray &bytes);
};

} // namespace lineo
