// GEDCOM lines and character sets: line endings, CONC/CONT, long lines, the header's CHAR
// against the bytes, ANSEL diacritics, Cyrillic in UTF-8 and cp1251, UTF-16.
#include "gedcomtables.h"

#include "db/text/codepage.h"
#include "gedcom/gedcomreader.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::gedcom;
using namespace Qt::StringLiterals;

namespace {

const GedcomNode *firstRecord(const GedcomReader::Result &r, const QString &tag)
{
    for (const GedcomNode &n : r.records)
        if (n.tag == tag)
            return &n;
    return nullptr;
}

QString nameOf(const GedcomReader::Result &r)
{
    const GedcomNode *indi = firstRecord(r, u"INDI"_s);
    return indi ? indi->childValue(u"NAME") : QString();
}

// ---- lines ----------------------------------------------------------------------------------

struct EndingCase
{
    const char *name;
    const char *ending;
};

class GedcomLineEndings : public ::testing::TestWithParam<EndingCase>
{
};

TEST_P(GedcomLineEndings, SameRecords)
{
    const QByteArray e = GetParam().ending;
    const QByteArray text = "0 HEAD" + e + "1 CHAR ASCII" + e + e + "0 @I1@ INDI" + e + "1 NAME John /Smith/" + e
                            + "1 NOTE First" + e + "2 CONC  half" + e + "2 CONT second line" + e + "1 BIRT" + e
                            + "2 DATE 1 JAN 1900" + e + "0 TRLR";
    const GedcomReader::Result r = GedcomReader::readBytes(text);
    ASSERT_EQ(r.records.size(), 3u);
    EXPECT_TRUE(r.warnings.empty());
    const GedcomNode &indi = r.records[1];
    EXPECT_EQ(indi.xref, u"@I1@"_s);
    EXPECT_EQ(indi.line, 4);
    ASSERT_EQ(indi.children.size(), 3u);
    EXPECT_EQ(indi.childValue(u"NAME"), u"John /Smith/"_s);
    EXPECT_EQ(indi.childValue(u"NOTE"), u"First half\nsecond line"_s);
    const GedcomNode *birth = indi.child(u"BIRT");
    ASSERT_TRUE(birth);
    EXPECT_EQ(birth->childValue(u"DATE"), u"1 JAN 1900"_s);
    EXPECT_EQ(birth->children.front().line, 10);
    EXPECT_EQ(r.records[2].tag, u"TRLR"_s);
}

const EndingCase Endings[] = {{"LF", "\n"}, {"CRLF", "\r\n"}, {"CR", "\r"}, {"LFCR", "\n\r"}};

INSTANTIATE_TEST_SUITE_P(Endings, GedcomLineEndings, ::testing::ValuesIn(Endings),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GedcomReader, LongLinesBlanksAndStrayLines)
{
    const QByteArray longName(100000, 'x');
    const QByteArray text = "0 HEAD\n  1 CHAR ASCII\n0 @I1@ INDI\n1 NAME " + longName
                            + "\n1 NOTE wrapped by\nan editor\n1 NOTE mail@@example.org\n1 FAMS @F1@\n"
                              "3 DATE 1900\n0 TRLR\n";
    const GedcomReader::Result r = GedcomReader::readBytes(text);
    ASSERT_EQ(r.records.size(), 3u);
    const GedcomNode &indi = r.records[1];
    EXPECT_EQ(indi.childValue(u"NAME").size(), longName.size());
    EXPECT_EQ(indi.children[1].value, u"wrapped by\nan editor"_s);
    EXPECT_EQ(indi.children[2].value, u"mail@example.org"_s);
    EXPECT_EQ(indi.childValue(u"FAMS"), u"@F1@"_s);
    EXPECT_TRUE(indi.child(u"FAMS")->isPointer());
    // The stray line and the level jump are kept and reported.
    ASSERT_EQ(r.warnings.size(), 2u);
    EXPECT_EQ(r.warnings[0].line, 6);
    EXPECT_EQ(r.warnings[1].line, 9);
    EXPECT_EQ(indi.child(u"FAMS")->childValue(u"DATE"), u"1900"_s);
}

// ---- character sets -------------------------------------------------------------------------

QByteArray file(const QByteArray &charLine, const QByteArray &name)
{
    QByteArray b = "0 HEAD\n1 SOUR TEST\n";
    if (!charLine.isEmpty())
        b += "1 CHAR " + charLine + "\n";
    return b + "0 @I1@ INDI\n1 NAME " + name + "\n0 TRLR\n";
}

QByteArray utf16(const QString &text, QStringEncoder::Encoding encoding)
{
    QStringEncoder enc(encoding, QStringEncoder::Flag::WriteBom);
    return enc.encode(text);
}

struct CharsetCase
{
    const char *name;
    QByteArray bytes;
    GedcomEncoding::Kind kind;
    QString expected;
};

std::vector<CharsetCase> charsetCases()
{
    const QString ivan = u"Иван Васильевич /Рюрикович/"_s;
    const QByteArray ivan1251 = CodePage::encode(1251, ivan);
    const QString josé = u"José /Müller/"_s;
    const QByteArray josé1252 = CodePage::encode(1252, josé);
    const QString unicodeFile = QString::fromUtf8(file("UNICODE", ivan.toUtf8()));
    return {
        // ANSEL: a combining mark before its letter, composed; two marks on one letter.
        {"AnselAcute", file("ANSEL", "Ren\xE2" "e /Descartes/"), GedcomEncoding::Ansel, u"René /Descartes/"_s},
        {"AnselMarks", file("ANSEL", "\xE8o\xF0" "c\xE9S\xEA" "a\xE4n \xE8\xE2u"), GedcomEncoding::Ansel, u"öçŠåñ ǘ"_s},
        {"AnselSpacing", file("ANSEL", "\xA5lfgifu \xA1\xB1\xA2\xB2"), GedcomEncoding::Ansel, u"Ælfgifu ŁłØø"_s},
        {"AnselButAscii", file("ANSEL", "Victoria_Alexandrina /Hanover/"), GedcomEncoding::Ascii, u"Victoria_Alexandrina /Hanover/"_s},
        {"AnselButUtf8", file("ANSEL", ivan.toUtf8()), GedcomEncoding::Utf8, ivan},
        // UTF-8, with and without a byte-order mark or a header.
        {"Utf8", file("UTF-8", ivan.toUtf8()), GedcomEncoding::Utf8, ivan},
        {"Utf8Bom", "\xEF\xBB\xBF" + file("UTF-8", ivan.toUtf8()), GedcomEncoding::Utf8, ivan},
        {"Utf8NoHeader", file({}, ivan.toUtf8()), GedcomEncoding::Utf8, ivan},
        {"Utf8Decomposed", file("UTF-8", "Rene\xCC\x81"), GedcomEncoding::Utf8, u"René"_s},
        // cp1251: declared, declared as ANSI, undeclared, or wrongly declared.
        {"Cp1251", file("WINDOWS-1251", ivan1251), GedcomEncoding::Cp1251, ivan},
        {"Cp1251Short", file("CP1251", ivan1251), GedcomEncoding::Cp1251, ivan},
        {"AnsiCyrillic", file("ANSI", ivan1251), GedcomEncoding::Cp1251, ivan},
        {"NoHeaderCyrillic", file({}, ivan1251), GedcomEncoding::Cp1251, ivan},
        {"Utf8ButCp1251", file("UTF-8", ivan1251), GedcomEncoding::Cp1251, ivan},
        {"AsciiButCp1251", file("ASCII", ivan1251), GedcomEncoding::Cp1251, ivan},
        // cp1252: an accented letter among ASCII letters.
        {"AnsiWestern", file("ANSI", josé1252), GedcomEncoding::Cp1252, josé},
        {"NoHeaderWestern", file({}, josé1252), GedcomEncoding::Cp1252, josé},
        // UTF-16 with its mark, in both byte orders.
        {"Utf16LE", utf16(unicodeFile, QStringEncoder::Utf16LE), GedcomEncoding::Utf16LE, ivan},
        {"Utf16BE", utf16(unicodeFile, QStringEncoder::Utf16BE), GedcomEncoding::Utf16BE, ivan},
    };
}

class GedcomCharsets : public ::testing::TestWithParam<CharsetCase>
{
};

TEST_P(GedcomCharsets, Decoded)
{
    const CharsetCase &c = GetParam();
    const GedcomReader::Result r = GedcomReader::readBytes(c.bytes);
    EXPECT_EQ(GedcomEncoding::name(r.encoding.kind), GedcomEncoding::name(c.kind));
    EXPECT_EQ(nameOf(r), c.expected);
    EXPECT_EQ(nameOf(r), nameOf(r).normalized(QString::NormalizationForm_C));
}

INSTANTIATE_TEST_SUITE_P(Charsets, GedcomCharsets, ::testing::ValuesIn(charsetCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GedcomCharsets, HeaderAndNoteOfTheDetection)
{
    const GedcomEncoding::Detection d = GedcomEncoding::detect(file("ANSEL", "John"));
    EXPECT_EQ(d.declared, u"ANSEL"_s);
    EXPECT_FALSE(d.note.isEmpty());
    EXPECT_EQ(GedcomEncoding::describe(d), u"ASCII, в заголовке CHAR ANSEL (все байты меньше 0x80)"_s);
    // A known header the bytes disagree with is named as such.
    EXPECT_EQ(GedcomEncoding::describe(GedcomEncoding::detect(file("ASCII", "Jos\xE9"))),
              u"cp1252, в заголовке CHAR ASCII (в файле есть байты больше 0x7F)"_s);
    // The header of a UTF-16 file is read from its text.
    EXPECT_EQ(GedcomEncoding::detect(utf16(QString::fromLatin1(file("UNICODE", "John")), QStringEncoder::Utf16LE)).declared,
              u"UNICODE"_s);
    // The CHAR of a later record is not the header's.
    EXPECT_TRUE(GedcomEncoding::declaredCharset("0 HEAD\n1 SOUR X\n0 @I1@ INDI\n1 CHAR ANSEL\n").isEmpty());
}

// The fuzzer's seeds and the inputs it once crashed or hung on (tests/fuzz/crashes/gedcom-*):
// each is read and imported, or refused as having no records.
TEST(GedcomFuzzFindings, SeedsAndCrashesImport)
{
    const QDir fuzz(QStringLiteral(LINEO_SOURCE_DIR "/tests/fuzz"));
    const QFileInfoList seeds = QDir(fuzz.filePath(u"seeds/gedcom"_s)).entryInfoList(QDir::Files);
    ASSERT_FALSE(seeds.isEmpty()) << "no seeds in " << fuzz.filePath(u"seeds/gedcom"_s).toStdString();
    QFileInfoList files = seeds;
    files += QDir(fuzz.filePath(u"crashes"_s)).entryInfoList({u"gedcom-*"_s}, QDir::Files);
    for (const QFileInfo &info : files) {
        SCOPED_TRACE(info.fileName().toStdString());
        QFile file(info.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const bool hasRecords = !GedcomReader::readBytes(bytes).records.empty();
        const test::Imported imported(bytes);
        EXPECT_EQ(imported.status(), hasRecords ? GedcomImporter::Status::Ok : GedcomImporter::Status::InputUnreadable)
            << imported.report().text().toStdString();
        (void)imported.report().text();
    }
}

} // namespace
