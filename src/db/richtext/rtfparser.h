#pragma once
// One pass over RTF bytes, without recursion: a group stack of formatting state, raw
// skipping of unread destinations and of groups nested too deep, and text runs handed to an
// RtfSink.

#include "db/text/codepage.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QTextOption>

#include <cstdint>
#include <string_view>
#include <vector>

class QTextBlockFormat;
class QTextCharFormat;

namespace lineo {

class RtfSink;

class RtfParser
{
public:
    static constexpr int MaxDepth = 1000;
    static constexpr int MaxTableEntries = 4096;
    static constexpr int MaxWordLength = 32;
    static constexpr int MaxTabs = 64;

    explicit RtfParser(RtfSink &sink);

    // Reads bytes that start with "{\rtf"; stops after the top group closes.
    void parse(const QByteArray &bytes);

private:
    enum class Destination : uint8_t { Text, FontTable, ColorTable };

    struct CharState
    {
        int font = -1;          // -1: the default font (\deff)
        int halfPoints = 0;     // 0: the document's size
        int color = 0;          // colour table index, 0: automatic
        int background = 0;
        uint8_t underline = 0;  // QTextCharFormat::UnderlineStyle
        uint8_t vertical = 0;   // QTextCharFormat::VerticalAlignment
        bool bold = false;
        bool italic = false;
        bool strike = false;
        bool caps = false;
        bool smallCaps = false;
        bool hidden = false;
        bool operator==(const CharState &) const = default;
    };

    struct ParaState
    {
        int alignment = 0;      // Qt::Alignment, 0: not set
        int left = 0;           // twips
        int right = 0;
        int firstLine = 0;
        int before = 0;
        int after = 0;
        int lineSpacing = 0;    // \sl: 0 single, < 0 exact, > 0 at least or multiple
        bool lineMultiple = false;
        uint8_t nextTabType = QTextOption::LeftTab;
        std::vector<QTextOption::Tab> tabs;
    };

    struct Group
    {
        CharState chars;
        ParaState para;
        int uc = 1;
        Destination destination = Destination::Text;
    };

    struct Font
    {
        QString name;
        int styleHint = 0;      // QFont::StyleHint
        int charset = -1;
        int codePage = 0;       // \cpg, 0: from the charset
    };

    struct Word
    {
        const char *name = nullptr;
        int length = 0;
        bool hasParam = false;
        int param = 0;
    };

    void controlWord(const Word &word);
    void controlSymbol(char symbol);
    void fontTableWord(std::string_view name, bool hasParam, int param);
    void openGroup();
    void closeGroup();
    void skipGroup();           // the rest of the current group is not read
    void rawSkip();
    Word readWord();

    void textByte(char byte);
    void flushBytes();
    void appendText(QStringView text);
    void appendChar(char16_t c) { appendText(QStringView(&c, 1)); }
    void flushRun();
    void paragraph();
    void endParagraph();
    void finish();

    int codePage(const CharState &chars) const;
    int codePage(const Font &font) const;
    const Font *font(int index) const;
    QColor color(int index) const;
    QTextCharFormat charFormat(const CharState &chars) const;
    QTextBlockFormat blockFormat(const ParaState &para) const;
    void commitFont();
    void commitColor();

    Group &group() { return m_stack.back(); }

    RtfSink &m_sink;
    bool m_formats;
    const char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    bool m_done = false;
    bool m_finished = false;

    std::vector<Group> m_stack;
    qsizetype m_skipDepth = 0;  // > 0 while reading over a skipped group
    int m_ucSkip = 0;           // fallback characters still to drop after \u

    // Without \ansicpg the ANSI code page is the one of the Russian systems the notes were
    // written on.
    int m_ansiCodePage = CodePage::Cyrillic;
    int m_defaultFont = -1;
    QHash<int, Font> m_fonts;
    std::vector<QColor> m_colors;

    // Font table entry being read.
    int m_fontIndex = -1;
    Font m_font;
    QByteArray m_fontName;
    // Colour table entry being read.
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    QByteArray m_bytes;         // undecoded text bytes of the current run
    QString m_run;
    CharState m_runState;
    bool m_pendingBlock = false;  // a paragraph ended; the next one starts with content
};

} // namespace lineo
