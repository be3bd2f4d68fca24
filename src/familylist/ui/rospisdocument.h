#pragma once
// The family-list document read for showing: its text, paragraphs, bold and link runs and
// anchors, parsed once in a single pass from the HTML. The text holds a line separator
// (U+2028) for a line break and a paragraph separator (U+2029) between paragraphs, so that
// a search of a typed text never runs from one paragraph into the next.

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace lineo {

class RospisDocument
{
public:
    enum Style : std::uint8_t { Bold = 1, Italic = 2, Underline = 4 };

    struct Block
    {
        std::uint32_t start = 0;    // in text()
        std::uint32_t length = 0;   // without the paragraph separator
        std::uint16_t topMargin = 0;      // pixels at 96 dpi
        std::uint16_t bottomMargin = 0;
        std::uint8_t indent = 0;    // list nesting
        bool bullet = false;
    };

    // A change of format at `start`, lasting to the next run's start.
    struct Run
    {
        std::uint32_t start = 0;
        std::uint32_t link = 0;     // 1 + index of the link's target; 0 outside links
        std::uint8_t style = 0;
    };

    RospisDocument() = default;
    static RospisDocument fromHtml(QStringView html);
    static RospisDocument fromPlainText(const QString &text);

    const QString &text() const { return m_text; }
    const std::vector<Block> &blocks() const { return m_blocks; }
    const std::vector<Run> &runs() const { return m_runs; }
    int blockCount() const { return int(m_blocks.size()); }
    QStringView blockText(int block) const;
    // The block holding position pos of text() (a separator counts with the block before it).
    int blockAt(int pos) const;

    // The run in force at position pos.
    const Run &runAt(int pos) const;
    // Index of the first run in force within [pos, ...).
    std::size_t firstRunAt(int pos) const;
    // The link target at pos, empty outside links.
    QString linkAt(int pos) const;
    QString linkTarget(std::uint32_t link) const;
    int linkCount() const { return int(m_linkStarts.size()); }

    // Position of the anchor named so, or -1.
    int anchorPosition(const QString &name) const { return m_anchors.value(name, -1); }

    // The text between two positions as plain text, line and paragraph breaks as '\n'.
    QString plainText(int from, int to) const;
    QString toPlainText() const { return plainText(0, int(m_text.size())); }

    // The first match of `needle` at or after `from` (or, backward, starting before `from`);
    // -1 when there is none. A no-break space matches a space, as it reads.
    int find(const QString &needle, int from, bool backward, Qt::CaseSensitivity cs) const;

private:
    friend class RospisHtmlReader;

    QString m_text;
    QString m_searchText;   // m_text with no-break spaces as spaces, when it has any
    std::vector<Block> m_blocks;
    std::vector<Run> m_runs;
    QString m_linkPool;
    std::vector<std::uint32_t> m_linkStarts;
    QHash<QString, int> m_anchors;
};

} // namespace lineo
