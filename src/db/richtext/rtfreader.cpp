#include "rtfreader.h"

#include "rtfparser.h"
#include "rtfsink.h"
#include "db/text/codepage.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace lineo {

namespace {

class DocumentSink final : public RtfSink
{
public:
    explicit DocumentSink(QTextDocument &document)
        : m_cursor(&document)
    {
        m_cursor.beginEditBlock();
    }
    ~DocumentSink() override { m_cursor.endEditBlock(); }

    bool wantsFormats() const override { return true; }
    void text(QStringView text, const QTextCharFormat &format) override
    {
        m_cursor.insertText(text.toString(), format);
    }
    void newBlock(const QTextCharFormat &format) override
    {
        m_cursor.insertBlock(QTextBlockFormat(), format);
    }
    void blockFormat(const QTextBlockFormat &format) override { m_cursor.setBlockFormat(format); }

private:
    QTextCursor m_cursor;
};

// Gives what QTextDocument::toPlainText() gives for the document DocumentSink builds.
class PlainSink final : public RtfSink
{
public:
    bool wantsFormats() const override { return false; }
    void text(QStringView text, const QTextCharFormat &) override
    {
        const qsizetype start = m_text.size();
        m_text.append(text);
        for (qsizetype i = start; i < m_text.size(); ++i) {
            if (m_text.at(i) == QChar::LineSeparator)
                m_text[i] = u'\n';
            else if (m_text.at(i) == QChar::Nbsp)
                m_text[i] = u' ';
        }
    }
    void newBlock(const QTextCharFormat &) override { m_text.append(u'\n'); }
    void blockFormat(const QTextBlockFormat &) override {}

    QString result() const { return m_text; }

private:
    QString m_text;
};

bool isRtf(const QByteArray &bytes)
{
    return bytes.startsWith("{\\rtf");
}

// Lines of cp1251 text, ended by CR LF, LF or CR; each line is a paragraph.
void readPlain(const QByteArray &bytes, RtfSink &sink)
{
    const QString text = CodePage::decode(CodePage::Cyrillic, bytes);
    QString line;
    const auto endLine = [&] {
        if (!line.isEmpty())
            sink.text(line, QTextCharFormat());
        line.clear();
        sink.newBlock(QTextCharFormat());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            endLine();
        } else if (c == u'\n') {
            endLine();
        } else if (c == u'\t' || c.unicode() >= 0x20) {
            line.append(c);
        }
    }
    if (!line.isEmpty())
        sink.text(line, QTextCharFormat());
}

} // namespace

void RtfReader::read(const QByteArray &bytes, QTextDocument &document)
{
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    {
        DocumentSink sink(document);
        if (isRtf(bytes)) {
            RtfParser parser(sink);
            parser.parse(bytes);
        } else {
            readPlain(bytes, sink);
        }
    }
    document.setUndoRedoEnabled(undo);
}

QString RtfReader::plainText(const QByteArray &bytes)
{
    PlainSink sink;
    if (isRtf(bytes)) {
        RtfParser parser(sink);
        parser.parse(bytes);
    } else {
        readPlain(bytes, sink);
    }
    return sink.result();
}

} // namespace lineo
