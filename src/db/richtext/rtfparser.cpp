#include "rtfparser.h"

#include "rtfsink.h"
#include "db/text/codepage.h"

#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace lineo {

namespace {

enum class Kw : uint8_t {
    Skip,                   // a destination that is not read
    FontTable, ColorTable,
    Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U, Bin,
    Plain, Bold, Italic, Underline, UlNone, UlDotted, UlDash, UlDashDot, UlDashDotDot, UlWave,
    Strike, Caps, SmallCaps, Hidden, Font, FontSize, Color, Background, Super, Sub, NoSuperSub,
    Pard, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Sl, SlMult, Tx, Tqr, Tqc, Tqdec,
    Par, Line, Tab, Cell, Row,
    Emdash, Endash, Emspace, Enspace, Qmspace, Bullet, Lquote, Rquote, Ldblquote, Rdblquote,
    Zwj, Zwnj, Ltrmark, Rtlmark,
    // font table
    FNil, FRoman, FSwiss, FModern, FScript, FDecor, FTech, FBidi, FCharset, Cpg,
    // colour table
    Red, Green, Blue,
};

struct Keyword
{
    std::string_view name;
    Kw kw;
};

// Sorted by name (checked below) for binary search.
constexpr std::array kKeywords = {
    Keyword{"aftncn", Kw::Skip},
    Keyword{"aftnsep", Kw::Skip},
    Keyword{"aftnsepc", Kw::Skip},
    Keyword{"annotation", Kw::Skip},
    Keyword{"ansi", Kw::Ansi},
    Keyword{"ansicpg", Kw::AnsiCpg},
    Keyword{"atnauthor", Kw::Skip},
    Keyword{"atndate", Kw::Skip},
    Keyword{"atnid", Kw::Skip},
    Keyword{"atnref", Kw::Skip},
    Keyword{"b", Kw::Bold},
    Keyword{"bin", Kw::Bin},
    Keyword{"blue", Kw::Blue},
    Keyword{"bullet", Kw::Bullet},
    Keyword{"caps", Kw::Caps},
    Keyword{"cb", Kw::Background},
    Keyword{"cell", Kw::Cell},
    Keyword{"cf", Kw::Color},
    Keyword{"chcbpat", Kw::Background},
    Keyword{"colorschememapping", Kw::Skip},
    Keyword{"colortbl", Kw::ColorTable},
    Keyword{"cpg", Kw::Cpg},
    Keyword{"datastore", Kw::Skip},
    Keyword{"deff", Kw::Deff},
    Keyword{"dn", Kw::Sub},
    Keyword{"docvar", Kw::Skip},
    Keyword{"emdash", Kw::Emdash},
    Keyword{"emspace", Kw::Emspace},
    Keyword{"endash", Kw::Endash},
    Keyword{"enspace", Kw::Enspace},
    Keyword{"f", Kw::Font},
    Keyword{"falt", Kw::Skip},
    Keyword{"fbidi", Kw::FBidi},
    Keyword{"fcharset", Kw::FCharset},
    Keyword{"fdecor", Kw::FDecor},
    Keyword{"fi", Kw::Fi},
    Keyword{"filetbl", Kw::Skip},
    Keyword{"fldinst", Kw::Skip},
    Keyword{"fmodern", Kw::FModern},
    Keyword{"fnil", Kw::FNil},
    Keyword{"fontemb", Kw::Skip},
    Keyword{"fontfile", Kw::Skip},
    Keyword{"fonttbl", Kw::FontTable},
    Keyword{"footer", Kw::Skip},
    Keyword{"footerf", Kw::Skip},
    Keyword{"footerl", Kw::Skip},
    Keyword{"footerr", Kw::Skip},
    Keyword{"footnote", Kw::Skip},
    Keyword{"froman", Kw::FRoman},
    Keyword{"fs", Kw::FontSize},
    Keyword{"fscript", Kw::FScript},
    Keyword{"fswiss", Kw::FSwiss},
    Keyword{"ftech", Kw::FTech},
    Keyword{"ftncn", Kw::Skip},
    Keyword{"ftnsep", Kw::Skip},
    Keyword{"ftnsepc", Kw::Skip},
    Keyword{"generator", Kw::Skip},
    Keyword{"green", Kw::Green},
    Keyword{"header", Kw::Skip},
    Keyword{"headerf", Kw::Skip},
    Keyword{"headerl", Kw::Skip},
    Keyword{"headerr", Kw::Skip},
    Keyword{"highlight", Kw::Background},
    Keyword{"i", Kw::Italic},
    Keyword{"info", Kw::Skip},
    Keyword{"latentstyles", Kw::Skip},
    Keyword{"ldblquote", Kw::Ldblquote},
    Keyword{"levelnumbers", Kw::Skip},
    Keyword{"leveltext", Kw::Skip},
    Keyword{"li", Kw::Li},
    Keyword{"line", Kw::Line},
    Keyword{"listoverridetable", Kw::Skip},
    Keyword{"listtable", Kw::Skip},
    Keyword{"lquote", Kw::Lquote},
    Keyword{"ltrmark", Kw::Ltrmark},
    Keyword{"mac", Kw::Mac},
    Keyword{"nestcell", Kw::Cell},
    Keyword{"nestrow", Kw::Row},
    Keyword{"nonshppict", Kw::Skip},
    Keyword{"nosupersub", Kw::NoSuperSub},
    Keyword{"objdata", Kw::Skip},
    Keyword{"object", Kw::Skip},
    Keyword{"page", Kw::Par},
    Keyword{"par", Kw::Par},
    Keyword{"pard", Kw::Pard},
    Keyword{"pc", Kw::Pc},
    Keyword{"pca", Kw::Pca},
    Keyword{"pict", Kw::Skip},
    Keyword{"plain", Kw::Plain},
    Keyword{"pn", Kw::Skip},
    Keyword{"pnseclvl", Kw::Skip},
    Keyword{"qc", Kw::Qc},
    Keyword{"qj", Kw::Qj},
    Keyword{"ql", Kw::Ql},
    Keyword{"qmspace", Kw::Qmspace},
    Keyword{"qr", Kw::Qr},
    Keyword{"rdblquote", Kw::Rdblquote},
    Keyword{"red", Kw::Red},
    Keyword{"revtbl", Kw::Skip},
    Keyword{"ri", Kw::Ri},
    Keyword{"row", Kw::Row},
    Keyword{"rquote", Kw::Rquote},
    Keyword{"rsidtbl", Kw::Skip},
    Keyword{"rtlmark", Kw::Rtlmark},
    Keyword{"sa", Kw::Sa},
    Keyword{"sb", Kw::Sb},
    Keyword{"scaps", Kw::SmallCaps},
    Keyword{"sect", Kw::Par},
    Keyword{"shp", Kw::Skip},
    Keyword{"shpinst", Kw::Skip},
    Keyword{"sl", Kw::Sl},
    Keyword{"slmult", Kw::SlMult},
    Keyword{"strike", Kw::Strike},
    Keyword{"striked", Kw::Strike},
    Keyword{"stylesheet", Kw::Skip},
    Keyword{"sub", Kw::Sub},
    Keyword{"super", Kw::Super},
    Keyword{"tab", Kw::Tab},
    Keyword{"tc", Kw::Skip},
    Keyword{"template", Kw::Skip},
    Keyword{"themedata", Kw::Skip},
    Keyword{"tqc", Kw::Tqc},
    Keyword{"tqdec", Kw::Tqdec},
    Keyword{"tqr", Kw::Tqr},
    Keyword{"tx", Kw::Tx},
    Keyword{"u", Kw::U},
    Keyword{"uc", Kw::Uc},
    Keyword{"ul", Kw::Underline},
    Keyword{"uld", Kw::UlDotted},
    Keyword{"uldash", Kw::UlDash},
    Keyword{"uldashd", Kw::UlDashDot},
    Keyword{"uldashdd", Kw::UlDashDotDot},
    Keyword{"uldb", Kw::Underline},
    Keyword{"ulhwave", Kw::UlWave},
    Keyword{"ulldash", Kw::UlDash},
    Keyword{"ulnone", Kw::UlNone},
    Keyword{"ulth", Kw::Underline},
    Keyword{"ulthd", Kw::UlDotted},
    Keyword{"ulthdash", Kw::UlDash},
    Keyword{"ulthdashd", Kw::UlDashDot},
    Keyword{"ulthdashdd", Kw::UlDashDotDot},
    Keyword{"ulthldash", Kw::UlDash},
    Keyword{"ululdbwave", Kw::UlWave},
    Keyword{"ulw", Kw::Underline},
    Keyword{"ulwave", Kw::UlWave},
    Keyword{"up", Kw::Super},
    Keyword{"userprops", Kw::Skip},
    Keyword{"v", Kw::Hidden},
    Keyword{"xe", Kw::Skip},
    Keyword{"xmlnstbl", Kw::Skip},
    Keyword{"zwj", Kw::Zwj},
    Keyword{"zwnj", Kw::Zwnj},
};
static_assert(std::ranges::is_sorted(kKeywords, {}, &Keyword::name));

const Kw *lookup(std::string_view name)
{
    const auto it = std::ranges::lower_bound(kKeywords, name, {}, &Keyword::name);
    return it != kKeywords.end() && it->name == name ? &it->kw : nullptr;
}

constexpr int MaxTwips = 31680;         // 22 inches, the widest page Word accepts
constexpr int MaxHalfPoints = 3276;     // 1638 points

int clampTwips(int twips) { return std::clamp(twips, -MaxTwips, MaxTwips); }
qreal twipsToPixels(int twips) { return twips / 15.0; }  // 96 dpi

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

RtfParser::RtfParser(RtfSink &sink)
    : m_sink(sink)
    , m_formats(sink.wantsFormats())
{
}

void RtfParser::parse(const QByteArray &bytes)
{
    m_data = bytes.constData();
    m_size = bytes.size();
    m_pos = 0;
    m_stack.reserve(64);

    while (m_pos < m_size && !m_done) {
        if (m_skipDepth > 0) {
            rawSkip();
            continue;
        }
        const char c = m_data[m_pos];
        switch (c) {
        case '{':
            ++m_pos;
            openGroup();
            break;
        case '}':
            ++m_pos;
            closeGroup();
            break;
        case '\\':
            ++m_pos;
            if (m_pos >= m_size)
                break;
            if (isLetter(m_data[m_pos])) {
                flushBytes();
                const Word word = readWord();
                if (m_ucSkip > 0 && std::string_view(word.name, size_t(word.length)) != "bin")
                    --m_ucSkip;
                else
                    controlWord(word);
            } else {
                controlSymbol(m_data[m_pos++]);
            }
            break;
        case '\r':
        case '\n':
            ++m_pos;
            break;
        default:
            ++m_pos;
            if (m_ucSkip > 0)
                --m_ucSkip;
            else
                textByte(c);
            break;
        }
    }
    finish();
}

RtfParser::Word RtfParser::readWord()
{
    Word word;
    word.name = m_data + m_pos;
    while (m_pos < m_size && isLetter(m_data[m_pos]))
        ++m_pos;
    word.length = int(std::min<qsizetype>(m_data + m_pos - word.name, MaxWordLength + 1));

    bool negative = false;
    if (m_pos + 1 < m_size && m_data[m_pos] == '-' && isDigit(m_data[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    int64_t value = 0;
    while (m_pos < m_size && isDigit(m_data[m_pos])) {
        word.hasParam = true;
        if (value <= std::numeric_limits<int32_t>::max())
            value = value * 10 + (m_data[m_pos] - '0');
        ++m_pos;
    }
    if (negative)
        value = -value;
    word.param = int(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max()));
    if (m_pos < m_size && m_data[m_pos] == ' ')
        ++m_pos;
    return word;
}

void RtfParser::openGroup()
{
    flushBytes();
    m_ucSkip = 0;
    if (m_stack.size() >= size_t(MaxDepth)) {
        m_skipDepth = 1;
        return;
    }
    if (m_stack.empty())
        m_stack.emplace_back();
    else
        m_stack.push_back(m_stack.back());
}

void RtfParser::closeGroup()
{
    flushBytes();
    m_ucSkip = 0;
    if (m_stack.empty()) {
        m_done = true;
        return;
    }
    const Destination destination = group().destination;
    if (destination == Destination::FontTable)
        commitFont();
    if (m_stack.size() == 1)
        finish();
    m_stack.pop_back();
    if (m_stack.empty())
        m_done = true;
}

void RtfParser::skipGroup()
{
    flushBytes();
    m_ucSkip = 0;
    if (m_stack.empty()) {
        m_done = true;
        return;
    }
    if (m_stack.size() == 1)
        finish();
    m_stack.pop_back();
    m_skipDepth = 1;
}

// Reads over a skipped group, counting braces; escaped braces and \bin data do not count.
void RtfParser::rawSkip()
{
    while (m_pos < m_size && m_skipDepth > 0) {
        const char c = m_data[m_pos++];
        if (c == '{') {
            ++m_skipDepth;
        } else if (c == '}') {
            --m_skipDepth;
        } else if (c == '\\' && m_pos < m_size) {
            if (!isLetter(m_data[m_pos])) {
                ++m_pos;
                continue;
            }
            const Word word = readWord();
            if (word.hasParam && word.param > 0 && std::string_view(word.name, size_t(word.length)) == "bin")
                m_pos += std::min<qsizetype>(word.param, m_size - m_pos);
        }
    }
    if (m_skipDepth == 0 && m_stack.empty())
        m_done = true;
}

void RtfParser::controlSymbol(char symbol)
{
    if (symbol == '\'') {
        const int high = m_pos < m_size ? hexValue(m_data[m_pos]) : -1;
        if (high < 0)
            return;
        ++m_pos;
        int value = high;
        const int low = m_pos < m_size ? hexValue(m_data[m_pos]) : -1;
        if (low >= 0) {
            value = high * 16 + low;
            ++m_pos;
        }
        if (m_ucSkip > 0)
            --m_ucSkip;
        else
            textByte(char(value));
        return;
    }
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        textByte(symbol);
        break;
    case '~':
        flushBytes();
        appendChar(u'\u00A0');
        break;
    case '-':
        flushBytes();
        appendChar(u'\u00AD');
        break;
    case '_':
        flushBytes();
        appendChar(u'\u2011');
        break;
    case '*':
        skipGroup();
        break;
    case '\r':
    case '\n':
        flushBytes();
        paragraph();
        break;
    default:
        break;
    }
}

void RtfParser::controlWord(const Word &word)
{
    const std::string_view name(word.name, size_t(word.length));
    const Kw *found = lookup(name);
    if (!found)
        return;
    if (m_stack.empty()) {
        // Control words before the first brace have no group to act on.
        return;
    }
    Group &g = group();
    const int param = word.param;
    const bool on = !word.hasParam || param != 0;
    if (*found == Kw::Bin) {
        // Binary data is never text, in whatever destination.
        if (word.hasParam && param > 0)
            m_pos += std::min<qsizetype>(param, m_size - m_pos);
        if (m_ucSkip > 0)   // the data stands for one fallback character
            --m_ucSkip;
        return;
    }

    if (g.destination == Destination::FontTable) {
        if (*found == Kw::Skip) {
            skipGroup();
            return;
        }
        fontTableWord(name, word.hasParam, param);
        return;
    }
    if (g.destination == Destination::ColorTable) {
        const int component = std::clamp(param, 0, 255);
        switch (*found) {
        case Kw::Red: m_red = component; m_colorSet = true; break;
        case Kw::Green: m_green = component; m_colorSet = true; break;
        case Kw::Blue: m_blue = component; m_colorSet = true; break;
        case Kw::Skip: skipGroup(); break;
        default: break;
        }
        return;
    }

    CharState &c = g.chars;
    ParaState &p = g.para;
    switch (*found) {
    case Kw::Skip: skipGroup(); break;
    case Kw::FontTable:
        g.destination = Destination::FontTable;
        m_fontIndex = -1;
        break;
    case Kw::ColorTable:
        g.destination = Destination::ColorTable;
        m_colorSet = false;
        m_red = m_green = m_blue = 0;
        break;
    case Kw::Ansi: break;   // the system's ANSI code page: the default, or \ansicpg
    case Kw::Mac: m_ansiCodePage = 10000; break;
    case Kw::Pc: m_ansiCodePage = 437; break;
    case Kw::Pca: m_ansiCodePage = 850; break;
    case Kw::AnsiCpg:
        if (param > 0)
            m_ansiCodePage = param;
        break;
    case Kw::Deff:
        if (word.hasParam)
            m_defaultFont = param;
        break;
    case Kw::Uc: g.uc = std::clamp(param, 0, 255); break;
    case Kw::U: {
        if (!word.hasParam)
            break;
        int code = param < 0 ? param + 65536 : param;
        if (code >= 0 && code <= 0xFFFF)
            appendChar(char16_t(code));
        m_ucSkip = g.uc;
        break;
    }
    case Kw::Plain: c = CharState(); break;
    case Kw::Bold: c.bold = on; break;
    case Kw::Italic: c.italic = on; break;
    case Kw::Underline: c.underline = on ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline; break;
    case Kw::UlNone: c.underline = QTextCharFormat::NoUnderline; break;
    case Kw::UlDotted: c.underline = on ? QTextCharFormat::DotLine : QTextCharFormat::NoUnderline; break;
    case Kw::UlDash: c.underline = on ? QTextCharFormat::DashUnderline : QTextCharFormat::NoUnderline; break;
    case Kw::UlDashDot: c.underline = on ? QTextCharFormat::DashDotLine : QTextCharFormat::NoUnderline; break;
    case Kw::UlDashDotDot: c.underline = on ? QTextCharFormat::DashDotDotLine : QTextCharFormat::NoUnderline; break;
    case Kw::UlWave: c.underline = on ? QTextCharFormat::WaveUnderline : QTextCharFormat::NoUnderline; break;
    case Kw::Strike: c.strike = on; break;
    case Kw::Caps: c.caps = on; break;
    case Kw::SmallCaps: c.smallCaps = on; break;
    case Kw::Hidden: c.hidden = on; break;
    case Kw::Font:
        if (word.hasParam)
            c.font = param;
        break;
    case Kw::FontSize:
        c.halfPoints = word.hasParam ? std::clamp(param, 0, MaxHalfPoints) : 0;
        break;
    case Kw::Color: c.color = std::max(param, 0); break;
    case Kw::Background: c.background = std::max(param, 0); break;
    case Kw::Super:
        c.vertical = (word.hasParam && param == 0) ? QTextCharFormat::AlignNormal : QTextCharFormat::AlignSuperScript;
        break;
    case Kw::Sub:
        c.vertical = (word.hasParam && param == 0) ? QTextCharFormat::AlignNormal : QTextCharFormat::AlignSubScript;
        break;
    case Kw::NoSuperSub: c.vertical = QTextCharFormat::AlignNormal; break;
    case Kw::Pard: p = ParaState(); break;
    case Kw::Ql: p.alignment = Qt::AlignLeft; break;
    case Kw::Qc: p.alignment = Qt::AlignHCenter; break;
    case Kw::Qr: p.alignment = Qt::AlignRight; break;
    case Kw::Qj: p.alignment = Qt::AlignJustify; break;
    case Kw::Li: p.left = clampTwips(param); break;
    case Kw::Ri: p.right = clampTwips(param); break;
    case Kw::Fi: p.firstLine = clampTwips(param); break;
    case Kw::Sb: p.before = std::clamp(param, 0, MaxTwips); break;
    case Kw::Sa: p.after = std::clamp(param, 0, MaxTwips); break;
    case Kw::Sl: p.lineSpacing = clampTwips(param); break;
    case Kw::SlMult: p.lineMultiple = on; break;
    case Kw::Tqr: p.nextTabType = QTextOption::RightTab; break;
    case Kw::Tqc: p.nextTabType = QTextOption::CenterTab; break;
    case Kw::Tqdec: p.nextTabType = QTextOption::DelimiterTab; break;
    case Kw::Tx:
        if (p.tabs.size() < size_t(MaxTabs)) {
            const auto type = QTextOption::TabType(p.nextTabType);
            p.tabs.emplace_back(twipsToPixels(std::clamp(param, 0, MaxTwips)), type,
                                type == QTextOption::DelimiterTab ? QChar(u',') : QChar());
        }
        p.nextTabType = QTextOption::LeftTab;
        break;
    case Kw::Par: paragraph(); break;
    case Kw::Line: appendChar(u'\u2028'); break;
    case Kw::Tab:
    case Kw::Cell: appendChar(u'\t'); break;
    case Kw::Row: paragraph(); break;
    case Kw::Emdash: appendChar(u'\u2014'); break;
    case Kw::Endash: appendChar(u'\u2013'); break;
    case Kw::Emspace: appendChar(u'\u2003'); break;
    case Kw::Enspace: appendChar(u'\u2002'); break;
    case Kw::Qmspace: appendChar(u'\u2005'); break;
    case Kw::Bullet: appendChar(u'\u2022'); break;
    case Kw::Lquote: appendChar(u'\u2018'); break;
    case Kw::Rquote: appendChar(u'\u2019'); break;
    case Kw::Ldblquote: appendChar(u'\u201C'); break;
    case Kw::Rdblquote: appendChar(u'\u201D'); break;
    case Kw::Zwj: appendChar(u'\u200D'); break;
    case Kw::Zwnj: appendChar(u'\u200C'); break;
    case Kw::Ltrmark: appendChar(u'\u200E'); break;
    case Kw::Rtlmark: appendChar(u'\u200F'); break;
    default: break;
    }
}

void RtfParser::fontTableWord(std::string_view name, bool hasParam, int param)
{
    const Kw *found = lookup(name);
    if (!found)
        return;
    switch (*found) {
    case Kw::Font:
        commitFont();
        if (hasParam) {
            m_fontIndex = param;
            m_font = Font();
            m_fontName.clear();
        }
        break;
    case Kw::FCharset: m_font.charset = param; break;
    case Kw::Cpg: m_font.codePage = param; break;
    case Kw::FNil: m_font.styleHint = QFont::AnyStyle; break;
    case Kw::FRoman: m_font.styleHint = QFont::Serif; break;
    case Kw::FSwiss: m_font.styleHint = QFont::SansSerif; break;
    case Kw::FModern: m_font.styleHint = QFont::TypeWriter; break;
    case Kw::FScript: m_font.styleHint = QFont::Cursive; break;
    case Kw::FDecor: m_font.styleHint = QFont::Decorative; break;
    case Kw::FTech:
    case Kw::FBidi: m_font.styleHint = QFont::AnyStyle; break;
    default: break;
    }
}

void RtfParser::commitFont()
{
    if (m_fontIndex < 0)
        return;
    if (m_fonts.size() < MaxTableEntries || m_fonts.contains(m_fontIndex)) {
        m_font.name = CodePage::decode(codePage(m_font), m_fontName).trimmed();
        m_fonts.insert(m_fontIndex, m_font);
    }
    m_fontIndex = -1;
    m_fontName.clear();
}

void RtfParser::commitColor()
{
    if (m_colors.size() < size_t(MaxTableEntries))
        m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
    m_colorSet = false;
    m_red = m_green = m_blue = 0;
}

void RtfParser::textByte(char byte)
{
    if (m_stack.empty())
        return;
    switch (group().destination) {
    case Destination::Text:
        if (byte == '\t') {
            flushBytes();
            appendChar(u'\t');
        } else if (static_cast<unsigned char>(byte) >= 0x20) {
            m_bytes.append(byte);
        }
        break;
    case Destination::FontTable:
        if (byte == ';')
            commitFont();
        else if (m_fontIndex >= 0 && m_fontName.size() < 256)
            m_fontName.append(byte);
        break;
    case Destination::ColorTable:
        if (byte == ';')
            commitColor();
        break;
    }
}

// Symbol fonts store glyph numbers; only the bullet, which list numbering writes, matters.
void RtfParser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const int cp = codePage(group().chars);
    QString text = CodePage::decode(cp == 0 ? CodePage::Western : cp, m_bytes);
    if (cp == 0)
        text.replace(u'\u00B7', u'\u2022');
    m_bytes.clear();
    appendText(text);
}

int RtfParser::codePage(const CharState &chars) const
{
    const Font *f = font(chars.font);
    return f ? codePage(*f) : m_ansiCodePage;
}

// 0 for a symbol font. Multi-byte sets read as cp1252.
int RtfParser::codePage(const Font &font) const
{
    if (font.codePage > 0)
        return font.codePage;
    if (font.charset < 0 || font.charset == 1)   // DEFAULT_CHARSET
        return m_ansiCodePage;
    return CodePage::forCharset(font.charset);
}

const RtfParser::Font *RtfParser::font(int index) const
{
    const int i = index < 0 ? m_defaultFont : index;
    if (i < 0)
        return nullptr;
    const auto it = m_fonts.constFind(i);
    return it == m_fonts.constEnd() ? nullptr : &it.value();
}

QColor RtfParser::color(int index) const
{
    return index > 0 && size_t(index) < m_colors.size() ? m_colors[size_t(index)] : QColor();
}

// Text reaching the document never holds characters the document reads as structure:
// block and frame separators, C0 controls other than tab, noncharacters.
void RtfParser::appendText(QStringView text)
{
    if (m_stack.empty())
        return;
    const Group &g = group();
    if (g.destination != Destination::Text || g.chars.hidden)
        return;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'\u2029') {
            endParagraph();
            continue;
        }
        if ((u < 0x20 && u != u'\t') || (u >= 0xFDD0 && u <= 0xFDEF) || u == 0xFFFE || u == 0xFFFF
            || u == 0xFFFC)
            continue;
        if (m_pendingBlock) {
            m_sink.newBlock(m_formats ? charFormat(g.chars) : QTextCharFormat());
            m_pendingBlock = false;
        }
        if (!m_run.isEmpty() && !(m_runState == g.chars))
            flushRun();
        m_runState = g.chars;
        m_run.append(ch);
    }
}

void RtfParser::flushRun()
{
    if (m_run.isEmpty())
        return;
    m_sink.text(m_run, m_formats ? charFormat(m_runState) : QTextCharFormat());
    m_run.clear();
}

// Rich-edit controls end every note with \par, so a paragraph that \par ends only becomes
// a block when something follows it.
void RtfParser::paragraph()
{
    flushBytes();
    endParagraph();
}

void RtfParser::endParagraph()
{
    if (m_stack.empty())
        return;
    flushRun();
    const Group &g = group();
    if (m_pendingBlock)
        m_sink.newBlock(m_formats ? charFormat(g.chars) : QTextCharFormat());
    if (m_formats)
        m_sink.blockFormat(blockFormat(g.para));
    m_pendingBlock = true;
}

// Ends the last paragraph, with the format of the group it ends in: called before the top
// group is left, or at the end of truncated input.
void RtfParser::finish()
{
    if (m_finished || m_stack.empty())
        return;
    m_finished = true;
    flushBytes();
    flushRun();
    if (!m_pendingBlock && m_formats)
        m_sink.blockFormat(blockFormat(group().para));
}

QTextCharFormat RtfParser::charFormat(const CharState &chars) const
{
    QTextCharFormat f;
    if (const Font *fnt = font(chars.font); fnt && !fnt->name.isEmpty()) {
        f.setFontFamilies(QStringList{fnt->name});
        f.setFontStyleHint(QFont::StyleHint(fnt->styleHint));
    }
    if (chars.halfPoints > 0)
        f.setFontPointSize(chars.halfPoints / 2.0);
    if (chars.bold)
        f.setFontWeight(QFont::Bold);
    if (chars.italic)
        f.setFontItalic(true);
    if (chars.underline != QTextCharFormat::NoUnderline)
        f.setUnderlineStyle(QTextCharFormat::UnderlineStyle(chars.underline));
    if (chars.strike)
        f.setFontStrikeOut(true);
    if (chars.caps)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (chars.smallCaps)
        f.setFontCapitalization(QFont::SmallCaps);
    if (chars.vertical != QTextCharFormat::AlignNormal)
        f.setVerticalAlignment(QTextCharFormat::VerticalAlignment(chars.vertical));
    if (const QColor fg = color(chars.color); fg.isValid())
        f.setForeground(fg);
    if (const QColor bg = color(chars.background); bg.isValid())
        f.setBackground(bg);
    return f;
}

QTextBlockFormat RtfParser::blockFormat(const ParaState &para) const
{
    QTextBlockFormat f;
    if (para.alignment)
        f.setAlignment(Qt::Alignment(para.alignment));
    if (para.left)
        f.setLeftMargin(twipsToPixels(para.left));
    if (para.right)
        f.setRightMargin(twipsToPixels(para.right));
    if (para.firstLine)
        f.setTextIndent(twipsToPixels(para.firstLine));
    if (para.before)
        f.setTopMargin(twipsToPixels(para.before));
    if (para.after)
        f.setBottomMargin(twipsToPixels(para.after));
    if (para.lineSpacing < 0)
        f.setLineHeight(twipsToPixels(-para.lineSpacing), QTextBlockFormat::FixedHeight);
    else if (para.lineSpacing > 0 && para.lineMultiple)
        f.setLineHeight(para.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (para.lineSpacing > 0)
        f.setLineHeight(twipsToPixels(para.lineSpacing), QTextBlockFormat::MinimumHeight);
    if (!para.tabs.empty())
        f.setTabPositions(QList<QTextOption::Tab>(para.tabs.begin(), para.tabs.end()));
    return f;
}

} // namespace lineo
