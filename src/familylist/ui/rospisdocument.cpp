#include "familylist/ui/rospisdocument.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

constexpr QChar LineSeparator(0x2028);
constexpr QChar ParagraphSeparator(0x2029);
constexpr QChar NoBreakSpace(0x00A0);
constexpr std::uint16_t ParagraphMargin = 12;

bool isHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t' || c == u'\f';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

QString lowerAscii(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        out[i] = c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c;
    }
    return out;
}

// Index of `what` (ASCII, lower case) in s from `from` on, ignoring ASCII case; -1 if none.
qsizetype indexOfAscii(QStringView s, QStringView what, qsizetype from)
{
    return s.indexOf(what, from, Qt::CaseInsensitive);
}

} // namespace

// One pass over the HTML. Whitespace is collapsed as a browser does: a run of blanks is one
// space, none at the start or end of a line; one line break just before a paragraph's end
// makes no empty line.
class RospisHtmlReader
{
public:
    explicit RospisHtmlReader(RospisDocument &doc) : d(doc)
    {
        d.m_runs.push_back({});
    }

    void read(QStringView html)
    {
        d.m_text.reserve(html.size() * 6 / 10);
        const qsizetype n = html.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = html[i];
            if (c == u'<') {
                i = tag(html, i);
            } else if (c == u'&') {
                i = entity(html, i);
            } else if (isHtmlSpace(c)) {
                space();
                ++i;
            } else {
                put(c);
                ++i;
            }
        }
        closeBlock();
        d.m_text.squeeze();
        d.m_linkPool.squeeze();
        if (d.m_text.contains(NoBreakSpace)) {
            d.m_searchText = d.m_text;
            d.m_searchText.replace(NoBreakSpace, u' ');
        }
    }

private:
    // Returns the index after the tag, or after the '<' when it is a plain character.
    qsizetype tag(QStringView html, qsizetype at)
    {
        const qsizetype n = html.size();
        if (html.mid(at, 4) == u"<!--") {
            const qsizetype end = html.indexOf(u"-->", at + 4);
            return end < 0 ? n : end + 3;
        }
        qsizetype i = at + 1;
        if (i < n && (html[i] == u'!' || html[i] == u'?')) {
            const qsizetype end = html.indexOf(u'>', i);
            return end < 0 ? n : end + 1;
        }
        const bool closing = i < n && html[i] == u'/';
        if (closing)
            ++i;
        if (i >= n || !isAsciiLetter(html[i])) {
            put(u'<');
            return at + 1;
        }
        const qsizetype nameStart = i;
        while (i < n && (isAsciiLetter(html[i]) || html[i].isDigit()))
            ++i;
        const QString name = lowerAscii(html.mid(nameStart, i - nameStart));
        const qsizetype attrStart = i;
        // The end of the tag: the first '>' outside quotes.
        QChar quote;
        while (i < n) {
            const QChar c = html[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
            ++i;
        }
        const QStringView attrs = html.mid(attrStart, i - attrStart);
        const qsizetype after = i < n ? i + 1 : n;
        if (!closing && (name == u"title" || name == u"script" || name == u"style")) {
            const qsizetype end = indexOfAscii(html, QString(u"</"_s + name), after);
            if (end < 0)
                return n;
            const qsizetype close = html.indexOf(u'>', end);
            return close < 0 ? n : close + 1;
        }
        element(name, closing, attrs);
        return after;
    }

    void element(const QString &name, bool closing, QStringView attrs)
    {
        if (name == u"b" || name == u"strong" || name == u"th") {
            style(RospisDocument::Bold, closing);
        } else if (name == u"i" || name == u"em" || name == u"cite" || name == u"var") {
            style(RospisDocument::Italic, closing);
        } else if (name == u"u") {
            style(RospisDocument::Underline, closing);
        } else if (name == u"a") {
            if (closing) {
                setLink(0);
            } else {
                const QString anchorName = attribute(attrs, u"name");
                if (!anchorName.isNull())
                    anchor(anchorName);
                const QString href = attribute(attrs, u"href");
                setLink(href.isNull() ? 0 : addLink(href));
            }
        } else if (name == u"br") {
            if (!closing)
                lineBreak();
        } else if (name == u"p" || (name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6')) {
            closeBlock();
            if (name != u"p")
                style(RospisDocument::Bold, closing);
            m_top = m_bottom = closing ? 0 : ParagraphMargin;
        } else if (name == u"li") {
            closeBlock();
            m_top = m_bottom = 0;
            m_bullet = !closing && m_listDepth > 0;
        } else if (name == u"ul" || name == u"ol") {
            closeBlock();
            m_listDepth = closing ? std::max(0, m_listDepth - 1) : m_listDepth + 1;
            m_top = m_bottom = 0;
            m_bullet = false;
        } else if (name == u"div" || name == u"blockquote" || name == u"center" || name == u"table" || name == u"tr"
                   || name == u"dl" || name == u"dt" || name == u"dd" || name == u"hr" || name == u"pre"
                   || name == u"address") {
            closeBlock();
            m_top = m_bottom = 0;
        } else if (name == u"td") {
            space();
        }
        if (!closing && name != u"a") {
            const QString id = attribute(attrs, u"id");
            if (!id.isNull())
                anchor(id);
        }
    }

    // The value of an attribute, entities read; a null text when it is absent.
    static QString attribute(QStringView attrs, QStringView wanted)
    {
        const qsizetype n = attrs.size();
        qsizetype i = 0;
        while (i < n) {
            while (i < n && (isHtmlSpace(attrs[i]) || attrs[i] == u'/'))
                ++i;
            const qsizetype nameStart = i;
            while (i < n && !isHtmlSpace(attrs[i]) && attrs[i] != u'=' && attrs[i] != u'/')
                ++i;
            const QStringView name = attrs.mid(nameStart, i - nameStart);
            while (i < n && isHtmlSpace(attrs[i]))
                ++i;
            QStringView value;
            bool hasValue = false;
            if (i < n && attrs[i] == u'=') {
                hasValue = true;
                ++i;
                while (i < n && isHtmlSpace(attrs[i]))
                    ++i;
                if (i < n && (attrs[i] == u'"' || attrs[i] == u'\'')) {
                    const QChar quote = attrs[i++];
                    const qsizetype start = i;
                    while (i < n && attrs[i] != quote)
                        ++i;
                    value = attrs.mid(start, i - start);
                    if (i < n)
                        ++i;
                } else {
                    const qsizetype start = i;
                    while (i < n && !isHtmlSpace(attrs[i]))
                        ++i;
                    value = attrs.mid(start, i - start);
                }
            }
            if (name.isEmpty()) {
                ++i;
                continue;
            }
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                return hasValue ? decoded(value) : QString(u""_s);
        }
        return {};
    }

    static QString decoded(QStringView value)
    {
        if (!value.contains(u'&'))
            return value.toString();
        QString out;
        for (qsizetype i = 0; i < value.size();) {
            QChar c;
            const qsizetype next = readEntity(value, i, &c);
            if (next > i) {
                out += c;
                i = next;
            } else {
                out += value[i++];
            }
        }
        return out;
    }

    // Reads the entity at `at` ('&'); returns the index after it, or `at` when it is none.
    static qsizetype readEntity(QStringView s, qsizetype at, QChar *out)
    {
        const qsizetype semi = s.indexOf(u';', at + 1);
        if (semi < 0 || semi - at > 10 || semi == at + 1)
            return at;
        const QStringView body = s.mid(at + 1, semi - at - 1);
        char32_t code = 0;
        if (body[0] == u'#') {
            bool ok = false;
            const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
            code = hex ? body.mid(2).toUInt(&ok, 16) : body.mid(1).toUInt(&ok, 10);
            if (!ok || code == 0 || code > 0xFFFF)
                return at;
        } else {
            static const QHash<QString, char32_t> names = {
                {u"amp"_s, u'&'}, {u"lt"_s, u'<'}, {u"gt"_s, u'>'}, {u"quot"_s, u'"'}, {u"apos"_s, u'\''},
                {u"nbsp"_s, 0xA0}, {u"laquo"_s, 0xAB}, {u"raquo"_s, 0xBB}, {u"mdash"_s, 0x2014},
                {u"ndash"_s, 0x2013}, {u"copy"_s, 0xA9}, {u"hellip"_s, 0x2026},
            };
            code = names.value(body.toString(), 0);
            if (code == 0)
                return at;
        }
        *out = QChar(char16_t(code));
        return semi + 1;
    }

    qsizetype entity(QStringView html, qsizetype at)
    {
        QChar c;
        const qsizetype next = readEntity(html, at, &c);
        if (next == at) {
            put(u'&');
            return at + 1;
        }
        put(c);
        return next;
    }

    void style(std::uint8_t bit, bool closing)
    {
        int &count = bit == RospisDocument::Bold ? m_bold : bit == RospisDocument::Italic ? m_italic : m_underline;
        count = closing ? std::max(0, count - 1) : count + 1;
    }

    std::uint8_t currentStyle() const
    {
        return std::uint8_t((m_bold ? RospisDocument::Bold : 0) | (m_italic ? RospisDocument::Italic : 0)
                            | (m_underline ? RospisDocument::Underline : 0));
    }

    std::uint32_t addLink(const QString &href)
    {
        d.m_linkStarts.push_back(std::uint32_t(d.m_linkPool.size()));
        d.m_linkPool += href;
        return std::uint32_t(d.m_linkStarts.size());
    }

    void setLink(std::uint32_t link) { m_link = link; }

    void anchor(const QString &name)
    {
        // Outside a paragraph the anchor is at the start of the next one.
        const qsizetype pos = d.m_text.size() + (!m_open && !d.m_blocks.empty() ? 1 : 0);
        if (!d.m_anchors.contains(name))
            d.m_anchors.insert(name, int(pos));
    }

    void space()
    {
        if (!m_open || m_pendingSpace)
            return;
        const QChar last = d.m_text.back();
        if (last == LineSeparator || last == u' ')
            return;
        m_pendingSpace = true;
        m_spaceStyle = currentStyle();
        m_spaceLink = m_link;
    }

    void lineBreak()
    {
        m_pendingSpace = false;
        append(LineSeparator, currentStyle(), m_link);
    }

    void put(QChar c)
    {
        if (m_pendingSpace) {
            m_pendingSpace = false;
            append(u' ', m_spaceStyle, m_spaceLink);
        }
        append(c, currentStyle(), m_link);
    }

    void append(QChar c, std::uint8_t style, std::uint32_t link)
    {
        if (!m_open)
            openBlock();
        RospisDocument::Run &last = d.m_runs.back();
        if (last.style != style || last.link != link) {
            const auto pos = std::uint32_t(d.m_text.size());
            if (last.start == pos)
                last = {pos, link, style};
            else
                d.m_runs.push_back({pos, link, style});
            if (d.m_runs.size() >= 2 && d.m_runs[d.m_runs.size() - 2].style == style
                && d.m_runs[d.m_runs.size() - 2].link == link)
                d.m_runs.pop_back();
        }
        d.m_text += c;
    }

    void openBlock()
    {
        if (!d.m_blocks.empty())
            d.m_text += ParagraphSeparator;
        RospisDocument::Block block;
        block.start = std::uint32_t(d.m_text.size());
        block.topMargin = m_top;
        block.bottomMargin = m_bottom;
        block.indent = std::uint8_t(std::min(m_listDepth, 255));
        block.bullet = m_bullet;
        d.m_blocks.push_back(block);
        m_open = true;
    }

    void closeBlock()
    {
        m_pendingSpace = false;
        if (!m_open) {
            // An empty paragraph leaves only its margins.
            return;
        }
        m_open = false;
        RospisDocument::Block &block = d.m_blocks.back();
        if (d.m_text.size() > qsizetype(block.start) && d.m_text.back() == LineSeparator) {
            d.m_text.chop(1);
            const auto end = std::uint32_t(d.m_text.size());
            while (d.m_runs.size() > 1 && d.m_runs.back().start >= end)
                d.m_runs.pop_back();
        }
        block.length = std::uint32_t(d.m_text.size()) - block.start;
        m_bullet = false;
    }

    RospisDocument &d;
    bool m_open = false;
    bool m_pendingSpace = false;
    std::uint8_t m_spaceStyle = 0;
    std::uint32_t m_spaceLink = 0;
    int m_bold = 0;
    int m_italic = 0;
    int m_underline = 0;
    std::uint32_t m_link = 0;
    int m_listDepth = 0;
    bool m_bullet = false;
    std::uint16_t m_top = 0;
    std::uint16_t m_bottom = 0;
};

RospisDocument RospisDocument::fromHtml(QStringView html)
{
    RospisDocument doc;
    RospisHtmlReader(doc).read(html);
    return doc;
}

RospisDocument RospisDocument::fromPlainText(const QString &text)
{
    RospisDocument doc;
    doc.m_runs.push_back({});
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        if (!doc.m_blocks.empty())
            doc.m_text += ParagraphSeparator;
        Block block;
        block.start = std::uint32_t(doc.m_text.size());
        block.length = std::uint32_t(line.size());
        doc.m_text += line;
        doc.m_blocks.push_back(block);
    }
    return doc;
}

QStringView RospisDocument::blockText(int block) const
{
    const Block &b = m_blocks[std::size_t(block)];
    return QStringView(m_text).mid(b.start, b.length);
}

int RospisDocument::blockAt(int pos) const
{
    if (m_blocks.empty())
        return -1;
    const auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), std::uint32_t(std::max(pos, 0)),
                                     [](std::uint32_t p, const Block &b) { return p < b.start; });
    return it == m_blocks.begin() ? 0 : int(it - m_blocks.begin()) - 1;
}

std::size_t RospisDocument::firstRunAt(int pos) const
{
    const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), std::uint32_t(std::max(pos, 0)),
                                     [](std::uint32_t p, const Run &r) { return p < r.start; });
    return it == m_runs.begin() ? 0 : std::size_t(it - m_runs.begin()) - 1;
}

const RospisDocument::Run &RospisDocument::runAt(int pos) const
{
    static const Run none;
    return m_runs.empty() ? none : m_runs[firstRunAt(pos)];
}

QString RospisDocument::linkTarget(std::uint32_t link) const
{
    if (link == 0 || link > m_linkStarts.size())
        return {};
    const std::uint32_t start = m_linkStarts[link - 1];
    const std::uint32_t end = link < m_linkStarts.size() ? m_linkStarts[link] : std::uint32_t(m_linkPool.size());
    return m_linkPool.mid(start, end - start);
}

QString RospisDocument::linkAt(int pos) const
{
    if (pos < 0 || pos >= m_text.size())
        return {};
    return linkTarget(runAt(pos).link);
}

QString RospisDocument::plainText(int from, int to) const
{
    from = std::clamp(from, 0, int(m_text.size()));
    to = std::clamp(to, from, int(m_text.size()));
    QString out = m_text.mid(from, to - from);
    for (QChar &c : out) {
        if (c == LineSeparator || c == ParagraphSeparator)
            c = u'\n';
        else if (c == NoBreakSpace)
            c = u' ';
    }
    return out;
}

int RospisDocument::find(const QString &needle, int from, bool backward, Qt::CaseSensitivity cs) const
{
    if (needle.isEmpty())
        return -1;
    QString typed = needle;
    typed.replace(NoBreakSpace, u' ');
    const QString &hay = m_searchText.isNull() ? m_text : m_searchText;
    if (backward) {
        if (from <= 0)
            return -1;
        return int(hay.lastIndexOf(typed, std::min<qsizetype>(from - 1, hay.size()), cs));
    }
    if (from >= hay.size())
        return -1;
    return int(hay.indexOf(typed, std::max(from, 0), cs));
}

} // namespace lineo
