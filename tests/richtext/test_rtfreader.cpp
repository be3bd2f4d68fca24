// Rich-edit notes read into a QTextDocument and as plain text.
#include "db/richtext/rtfreader.h"
#include "db/text/codepage.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

// Text in cp1251 as \'hh escapes, the way a rich-edit control writes Cyrillic.
QByteArray esc(QStringView text)
{
    QByteArray out;
    for (const char b : CodePage::encode(CodePage::Cyrillic, text)) {
        const auto u = static_cast<unsigned char>(b);
        if (u < 0x80)
            out.append(b);
        else
            out.append("\\'" + QByteArray::number(u, 16));
    }
    return out;
}

// A note as a Russian-Windows rich-edit control saves it.
QByteArray sampleNote()
{
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204 Times New Roman;}"
           "{\\f1\\fswiss\\fcharset204 Arial;}}\r\n"
           "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
           "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\lang1049\\b\\f0\\fs28 "
        + esc(u"Иван Грозный") + "\\b0\\par\r\n\\pard\\i\\fs20 " + esc(u"Царь") + "\\i0  \\cf1 "
        + esc(u"красный") + "\\cf0\\line\\cf2\\f1 " + esc(u"синий") + "\\cf0\\tab end\\par\r\n}\r\n";
}

QString documentText(const QByteArray &rtf)
{
    QTextDocument document;
    RtfReader::read(rtf, document);
    return document.toPlainText();
}

// The format of the fragment holding needle.
QTextCharFormat formatOf(const QTextDocument &document, const QString &needle)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(needle))
                return it.fragment().charFormat();
        }
    }
    ADD_FAILURE() << "no fragment holds " << needle.toStdString();
    return {};
}

TEST(RtfReader, RichEditNote)
{
    QTextDocument document;
    RtfReader::read(sampleNote(), document);
    EXPECT_EQ(document.toRawText(), u"Иван Грозный\u2029Царь красный\u2028синий\tend"_s);
    EXPECT_EQ(document.toPlainText(), u"Иван Грозный\nЦарь красный\nсиний\tend"_s);
    EXPECT_EQ(RtfReader::plainText(sampleNote()), document.toPlainText());
    ASSERT_EQ(document.blockCount(), 2);
    EXPECT_EQ(document.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(document.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

    const QTextCharFormat name = formatOf(document, u"Иван Грозный"_s);
    EXPECT_EQ(name.fontWeight(), QFont::Bold);
    EXPECT_FALSE(name.fontItalic());
    EXPECT_DOUBLE_EQ(name.fontPointSize(), 14.0);
    EXPECT_EQ(name.fontFamilies().toStringList(), QStringList{u"Times New Roman"_s});
    EXPECT_FALSE(name.hasProperty(QTextFormat::ForegroundBrush));

    const QTextCharFormat title = formatOf(document, u"Царь"_s);
    EXPECT_TRUE(title.fontItalic());
    EXPECT_NE(title.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(title.fontPointSize(), 10.0);

    const QTextCharFormat red = formatOf(document, u"красный"_s);
    EXPECT_FALSE(red.fontItalic());
    EXPECT_EQ(red.foreground().color(), QColor(255, 0, 0));

    const QTextCharFormat blue = formatOf(document, u"синий"_s);
    EXPECT_EQ(blue.foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(blue.fontFamilies().toStringList(), QStringList{u"Arial"_s});
    EXPECT_EQ(blue.fontStyleHint(), QFont::SansSerif);
    EXPECT_DOUBLE_EQ(blue.fontPointSize(), 10.0);

    // \cf0 is the automatic colour: no explicit foreground.
    EXPECT_FALSE(formatOf(document, u"end"_s).hasProperty(QTextFormat::ForegroundBrush));
}

struct TextCase
{
    const char *name;
    QByteArray rtf;
    QString text;
};

class RtfText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(RtfText, PlainTextAndDocument)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(RtfReader::plainText(c.rtf), c.text);
    EXPECT_EQ(documentText(c.rtf), c.text);
}

const TextCase kTextCases[] = {
    {"AnsiCodePage", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", u"При"_s},
    {"FontCharsetOverAnsi", R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil\fcharset204 Arial;}}\f0 \'cf\'f0\'e8})",
     u"При"_s},
    // Notes were written on Russian systems: without \ansicpg the ANSI code page is cp1251.
    {"CyrillicByDefault", R"({\rtf1 \'cf\'f0\'e8})", u"При"_s},
    {"AnsiWithoutCodePage", R"({\rtf1\ansi\deff0{\fonttbl{\f0\fnil MS Sans Serif;}}\f0 \'cf\'f0\'e8\par})", u"При"_s},
    {"AnsiKeepsTheCodePage", R"({\rtf1\ansicpg1252\ansi \'e9t\'e9})", u"été"_s},
    {"OemCharsetIsRussianDos", R"({\rtf1{\fonttbl{\f0\fcharset255 Terminal;}}\f0\'8f})", u"П"_s},
    {"CharsetPerFont", R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset204 Arial;}{\f2 Arial;}}\f0\'e9\f1\'e9\f2\'e9})",
     u"éйй"_s},
    {"DefaultCharsetReadsAnsi", R"({\rtf1\ansicpg1251{\fonttbl{\f0\fcharset1 Arial;}}\f0\'e9})", u"й"_s},
    {"MultiByteCharsetAsWestern", R"({\rtf1\ansicpg1251{\fonttbl{\f0\fcharset128 MS Gothic;}}\f0\'e9})", u"é"_s},
    {"Unicode", R"({\rtf1\uc1 \u1048?\u1074?})", u"Ив"_s},
    {"UnicodeNoFallback", R"({\rtf1\uc0\u1048\u1074 x})", u"Ивx"_s},
    {"FallbackHexCountsOne", R"({\rtf1\uc2\u1048\'c8\'c8x})", u"Иx"_s},
    {"FallbackMixed", R"({\rtf1\uc2\u1048?\'c8y})", u"Иy"_s},
    {"FallbackControlWordCountsOne", R"({\rtf1\u1048\bullet x})", u"Иx"_s},
    {"FallbackIsBinaryData", R"({\rtf1\uc1\u1048\bin2 xyz})", u"Иz"_s},
    {"FallbackEndsAtGroup", R"({\rtf1\uc3\u1048{a}b})", u"Иab"_s},
    {"NegativeUnicode", R"({\rtf1\u-1279?\u-32768?})", u"\uFB01\u8000"_s},
    {"UcGroupScoped", R"({\rtf1\uc1{\uc0\u1048}\u1074?})", u"Ив"_s},
    {"EscapedSymbols", R"({\rtf1 a\{b\}c\\d})", u"a{b}c\\d"_s},
    {"UnknownStarDestination", R"({\rtf1 a{\*\unknown {nested \} text} more}b})", u"ab"_s},
    {"UnknownControlWords", R"({\rtf1\foo123 a\bar-5 b\abcdefghijklmnopqrstuvwxyzabcdefghijkl c})", u"abc"_s},
    {"FieldResult", R"({\rtf1 see {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}}.})", u"see link."_s},
    {"FieldInstWithoutStar", R"({\rtf1 {\field{\fldinst PAGE}{\fldrslt 7}}})", u"7"_s},
    {"SkippedDestinations",
     R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T}}{\pict\wmetafile8 0102}{\pict\bin3 {}}}x{\header h}{\footer f}})",
     u"x"_s},
    {"ObjectSkipped", R"({\rtf1 a{\object\objemb{\*\objdata 0102}{\result{\pict 01}}}b})", u"ab"_s},
    {"BulletTextShown",
     R"({\rtf1{\fonttbl{\f1\fnil\fcharset2 Symbol;}}{\pntext\f1\'B7\tab}{\*\pn\pnlvlblt\pnf1{\pntxtb\'B7}}item})",
     u"\u2022\titem"_s},
    {"HiddenText", R"({\rtf1 a{\v hidden}b\v c\v0 d})", u"abd"_s},
    {"TrailingParagraph", R"({\rtf1 abc\par })", u"abc"_s},
    {"EmptyLastParagraph", R"({\rtf1 abc\par\par })", u"abc\n"_s},
    {"Paragraphs", R"({\rtf1 a\par b\par})", u"a\nb"_s},
    {"LastParagraphWithoutPar", R"({\rtf1 a\par b})", u"a\nb"_s},
    {"OnlyPar", R"({\rtf1 \par})", u""_s},
    {"SourceLineBreaksIgnored", "{\\rtf1 ab\r\ncd\ref\ngh}", u"abcdefgh"_s},
    {"EscapedLineBreakIsPar", "{\\rtf1 ab\\\ncd}", u"ab\ncd"_s},
    {"LineBreak", R"({\rtf1 a\line b})", u"a\nb"_s},
    {"Specials", R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\~\_\-x})",
     u"\u2014\u2013\u2022\u2018\u2019\u201C\u201D \u2011\u00ADx"_s},
    {"TabAndCells", R"({\rtf1 a\tab b\cell c\row d})", u"a\tb\tc\nd"_s},
    {"DelimiterSpace", R"({\rtf1\b bold\b0  x})", u"bold x"_s},
    {"TextAfterTopGroup", R"({\rtf1 a}b{c})", u"a"_s},
    {"BinaryDataSkipped", R"({\rtf1 x\bin3 abcd})", u"xd"_s},
    {"FontTableWithoutGroups", R"({\rtf1{\fonttbl\f0\froman Times;\f1\fswiss Arial;}x})", u"x"_s},
    {"NoSeparatorsFromEscapes", R"({\rtf1 a\'0d\'0a\u13?\u8233?b\u-560?c})", u"a\nbc"_s},
    {"PlainCyrillic", "\xcf\xf0\xe8\r\n\xe2\xe5\xf2\n\nend\rz", u"При\nвет\n\nend\nz"_s},
    {"PlainTrailingLine", "abc\r\n", u"abc\n"_s},
    {"PlainNoBreakSpace", "a\xa0" "b", u"a b"_s},
    {"Empty", "", u""_s},
    {"RtfPrefixOnly", "{\\rtf", u""_s},
};

INSTANTIATE_TEST_SUITE_P(Cases, RtfText, ::testing::ValuesIn(kTextCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct FormatCase
{
    const char *name;
    QByteArray rtf;         // holds the fragment "X"
    std::function<void(const QTextCharFormat &, const QTextBlockFormat &)> check;
};

class RtfFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(RtfFormat, OfFragmentAndBlock)
{
    const FormatCase &c = GetParam();
    QTextDocument document;
    RtfReader::read(c.rtf, document);
    const QTextCharFormat chars = formatOf(document, u"X"_s);
    c.check(chars, document.findBlock(document.toPlainText().indexOf(u'X')).blockFormat());
}

const FormatCase kFormatCases[] = {
    {"Underline", R"({\rtf1\ul X\ulnone y})",
     [](const QTextCharFormat &f, const QTextBlockFormat &) {
         EXPECT_EQ(f.underlineStyle(), QTextCharFormat::SingleUnderline);
     }},
    {"UnderlineOffByZero", R"({\rtf1\ul\ul0 X})",
     [](const QTextCharFormat &f, const QTextBlockFormat &) {
         EXPECT_EQ(f.underlineStyle(), QTextCharFormat::NoUnderline);
     }},
    {"UnderlineWave", R"({\rtf1\ulwave X})",
     [](const QTextCharFormat &f, const QTextBlockFormat &) {
         EXPECT_EQ(f.underlineStyle(), QTextCharFormat::WaveUnderline);
     }},
    {"StrikeAndSuper", R"({\rtf1\strike\super X})",
     [](const QTextCharFormat &f, const QTextBlockFormat &) {
         EXPECT_TRUE(f.fontStrikeOut());
         EXPECT_EQ(f.verticalAlignment(), QTextCharFormat::AlignSuperScript);
     }},
    {"Sub", R"({\rtf1\super\sub X})",
     [](const QTextCharFormat &f, const QTextBlockFormat &) {
         EXPECT_EQ(f.verticalAlignment(), QTextCharFormat::AlignSubScript);
     }},
    {"GroupRestoresFormat", R"({\rtf1\i{\b\fs40 y}X})",
     [](const QTextCharFormat &f, const QTextBlockFormat &) {
         EXPECT_TRUE(f.fontItalic());
         EXPECT_NE(f.fontWeight(), QFont::Bold);
         EXPECT_FALSE(f.hasProperty(QTextFormat::FontPointSize));
     }},
    {"PlainResets", R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier;}}\deff0\f1\b\i\ul\fs30\cf1\plain X})",
     [](const QTextCharFormat &f, const QTextBlockFormat &) {
         EXPECT_NE(f.fontWeight(), QFont::Bold);
         EXPECT_FALSE(f.fontItalic());
         EXPECT_EQ(f.underlineStyle(), QTextCharFormat::NoUnderline);
         EXPECT_FALSE(f.hasProperty(QTextFormat::FontPointSize));
         EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{u"Arial"_s});
     }},
    {"Highlight", R"({\rtf1{\colortbl;\red1\green2\blue3;\red0\green128\blue0;}\highlight2\cf1 X})",
     [](const QTextCharFormat &f, const QTextBlockFormat &) {
         EXPECT_EQ(f.background().color(), QColor(0, 128, 0));
         EXPECT_EQ(f.foreground().color(), QColor(1, 2, 3));
     }},
    {"ColorOutsideTable", R"({\rtf1{\colortbl;\red1\green2\blue3;}\cf7\cb5 X})",
     [](const QTextCharFormat &f, const QTextBlockFormat &) {
         EXPECT_FALSE(f.hasProperty(QTextFormat::ForegroundBrush));
         EXPECT_FALSE(f.hasProperty(QTextFormat::BackgroundBrush));
     }},
    {"CyrillicFontName", R"({\rtf1{\fonttbl{\f0\froman\fcharset204 \'d2\'e0\'e9\'ec\'f1;}}\f0 X})",
     [](const QTextCharFormat &f, const QTextBlockFormat &) {
         EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{u"Таймс"_s});
         EXPECT_EQ(f.fontStyleHint(), QFont::Serif);
     }},
    {"HugeFontSizeClamped", R"({\rtf1\fs99999999999999 X})",
     [](const QTextCharFormat &f, const QTextBlockFormat &) { EXPECT_DOUBLE_EQ(f.fontPointSize(), 1638.0); }},
    {"Indents", R"({\rtf1\pard\qr\li720\ri300\fi-360\sb120\sa240 X\par})",
     [](const QTextCharFormat &, const QTextBlockFormat &b) {
         EXPECT_EQ(b.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
         EXPECT_DOUBLE_EQ(b.leftMargin(), 48.0);
         EXPECT_DOUBLE_EQ(b.rightMargin(), 20.0);
         EXPECT_DOUBLE_EQ(b.textIndent(), -24.0);
         EXPECT_DOUBLE_EQ(b.topMargin(), 8.0);
         EXPECT_DOUBLE_EQ(b.bottomMargin(), 16.0);
     }},
    {"LastParagraphWithoutPar", R"({\rtf1 a\par\qc X})",
     [](const QTextCharFormat &, const QTextBlockFormat &b) {
         EXPECT_EQ(b.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
     }},
    {"BinaryDataInTables", R"({\rtf1{\fonttbl{\f0\bin2 ;;Arial;}}{\colortbl;\bin1 ;\red1;}\f0\cf1 X})",
     [](const QTextCharFormat &f, const QTextBlockFormat &) {
         EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{u"Arial"_s});
         EXPECT_EQ(f.foreground().color(), QColor(1, 0, 0));
     }},
    {"PardResets", R"({\rtf1\qc\li720 a\par\pard X\par})",
     [](const QTextCharFormat &, const QTextBlockFormat &b) {
         EXPECT_EQ(b.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
         EXPECT_DOUBLE_EQ(b.leftMargin(), 0.0);
     }},
    {"JustifiedWithTabsAndSpacing", R"({\rtf1\pard\qj\sl276\slmult1\tx1440\tqr\tx2880 X\par})",
     [](const QTextCharFormat &, const QTextBlockFormat &b) {
         EXPECT_EQ(b.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
         EXPECT_EQ(b.lineHeightType(), QTextBlockFormat::ProportionalHeight);
         EXPECT_DOUBLE_EQ(b.lineHeight(), 115.0);
         ASSERT_EQ(b.tabPositions().size(), 2);
         EXPECT_DOUBLE_EQ(b.tabPositions()[0].position, 96.0);
         EXPECT_EQ(b.tabPositions()[1].type, QTextOption::RightTab);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, RtfFormat, ::testing::ValuesIn(kFormatCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Reading damaged input gives the same text both ways and stays within its bounds.
void expectConsistent(const QByteArray &rtf)
{
    QTextDocument document;
    RtfReader::read(rtf, document);
    const QString plain = RtfReader::plainText(rtf);
    ASSERT_EQ(plain, document.toPlainText()) << rtf.toStdString();
    EXPECT_LE(plain.size(), rtf.size());
}

TEST(RtfReaderBounds, DeepNestingIsSkippedAsOneGroup)
{
    const QByteArray deep = "{\\rtf1 a" + QByteArray(9999, '{') + "lost" + QByteArray(9999, '}') + "b}";
    EXPECT_EQ(RtfReader::plainText(deep), u"ab"_s);
    EXPECT_EQ(documentText(deep), u"ab"_s);
    // Within the limit, groups are read.
    const QByteArray nested = "{\\rtf1 a" + QByteArray(900, '{') + "kept" + QByteArray(900, '}') + "b}";
    EXPECT_EQ(RtfReader::plainText(nested), u"akeptb"_s);
    expectConsistent(QByteArray(10000, '{') + "text");
    expectConsistent("{\\rtf1" + QByteArray(10000, '{') + "text");
}

TEST(RtfReaderBounds, TruncatedAtEveryByte)
{
    const QByteArray note = sampleNote();
    for (qsizetype n = 0; n <= note.size(); ++n)
        expectConsistent(note.left(n));
    // The note up to its last text reads whole.
    EXPECT_EQ(RtfReader::plainText(note.left(note.lastIndexOf("\\par"))),
              RtfReader::plainText(note));
}

TEST(RtfReaderBounds, UnbalancedAndHugeValues)
{
    const QByteArray inputs[] = {
        "{\\rtf1 a}}}}b",
        "{\\rtf1 {{{a",
        "{\\rtf1 }",
        "{\\rtf1\\*}x",
        "{\\rtf1 a\\",
        "{\\rtf1 a\\'",
        "{\\rtf1 a\\'c",
        "{\\rtf1 a\\u",
        "{\\rtf1 a\\u-",
        "{\\rtf1 \\u99999999999 x\\u-99999999999 y\\u65536 z}",
        "{\\rtf1 \\uc99999999999 \\u1048 abc}",
        "{\\rtf1 \\bin99999999999 abc}",
        "{\\rtf1 \\bin-5 abc}",
        "{\\rtf1 {\\pict\\bin99999999999 abc}d}",
        "{\\rtf1 \\li-99999999999\\fi99999999999\\sb-5\\tx99999999999\\sl-99999999999 a\\par}",
        "{\\rtf1 \\f-5\\cf-3\\highlight-1\\fs-20 a}",
        "{\\rtf1 {\\colortbl\\red99999;\\green-4;} {\\fonttbl{\\f-1 X;}\\f;} a}",
    };
    for (const QByteArray &in : inputs)
        expectConsistent(in);
    EXPECT_EQ(RtfReader::plainText("{\\rtf1 a}}}}b"), u"a"_s);
    EXPECT_EQ(RtfReader::plainText("{\\rtf1 {{{a"), u"a"_s);
    EXPECT_EQ(RtfReader::plainText("{\\rtf1 \\uc99999999999 \\u1048 abc}"), u"И"_s);
    EXPECT_EQ(RtfReader::plainText("{\\rtf1 \\u99999999999 x\\u-99999999999 y}"), u""_s);
}

TEST(RtfReaderBounds, FontAndColourTablesAreCapped)
{
    QByteArray rtf = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < 20000; ++i)
        rtf += "{\\f" + QByteArray::number(i) + " Font" + QByteArray::number(i) + ";}";
    rtf += "}{\\colortbl;";
    for (int i = 0; i < 20000; ++i)
        rtf += "\\red" + QByteArray::number(i % 256) + "\\green1\\blue2;";
    rtf += "}\\f4095\\cf4095 X\\f19999\\cf19999 Y}";
    QTextDocument document;
    RtfReader::read(rtf, document);
    EXPECT_EQ(document.toPlainText(), u"XY"_s);
    const QTextCharFormat x = formatOf(document, u"X"_s);
    EXPECT_EQ(x.fontFamilies().toStringList(), QStringList{u"Font4095"_s});
    EXPECT_EQ(x.foreground().color(), QColor(4094 % 256, 1, 2));
    const QTextCharFormat y = formatOf(document, u"Y"_s);
    EXPECT_FALSE(y.hasProperty(QTextFormat::FontFamilies));
    EXPECT_FALSE(y.hasProperty(QTextFormat::ForegroundBrush));
}

TEST(RtfReaderBounds, RandomBytes)
{
    QRandomGenerator random(1049);
    const QByteArray alphabet = "{}\\'*;-0123456789abcdefuvlinpartxq \r\n\xcf\xff";
    for (int i = 0; i < 300; ++i) {
        QByteArray rtf = "{\\rtf1 ";
        const int size = int(random.bounded(2000));
        for (int k = 0; k < size; ++k) {
            rtf += i % 2 ? char(random.bounded(256))
                         : alphabet.at(qsizetype(random.bounded(quint32(alphabet.size()))));
        }
        expectConsistent(rtf);
    }
}

// Inputs the fuzzer found crashing, and its seeds, read without fault.
TEST(RtfReaderBounds, FuzzCrashesAndSeeds)
{
    const QString fuzz = QStringLiteral(LINEO_SOURCE_DIR "/tests/fuzz");
    const QDir seeds(fuzz + u"/seeds/rtf"_s);
    ASSERT_TRUE(seeds.exists()) << "no seed folder " << seeds.path().toStdString();
    QStringList files;
    for (const QFileInfo &info : seeds.entryInfoList(QDir::Files))
        files << info.filePath();
    ASSERT_FALSE(files.isEmpty()) << "no seeds in " << seeds.path().toStdString();
    for (const QFileInfo &info : QDir(fuzz + u"/crashes"_s).entryInfoList({u"rtf-*"_s}, QDir::Files))
        files << info.filePath();
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        expectConsistent(file.readAll());
    }
}

} // namespace
