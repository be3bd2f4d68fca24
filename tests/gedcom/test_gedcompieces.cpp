// A file read in pieces: where record pieces are cut, and an import read in small pieces by
// several workers writes what one whole reading writes; the character set found on pieces is
// the one found on the whole; an import stopped by its progress leaves nothing behind.
#include "gedcomtables.h"

#include "db/schema/schema.h"
#include "gedcom/gedcomreader.h"
#include "gedcom/linepieces.h"
#include "gedcom/linksource.h"
#include "gedcom/recordpieces.h"
#include "support/shareddata.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::gedcom;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

std::vector<RecordPiece> recordPieces(const QByteArray &bytes, qint64 size)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    RecordPieces pieces(buffer, size);
    std::vector<RecordPiece> out;
    RecordPiece p;
    while (pieces.next(&p))
        out.push_back(p);
    return out;
}

// The lines of a piece as the reader numbers them: its records' lines.
std::vector<int> recordLines(const QByteArray &bytes)
{
    std::vector<int> lines;
    for (const GedcomNode &r : GedcomReader::readBytes(bytes).records)
        lines.push_back(r.line);
    return lines;
}

struct CutCase
{
    const char *name;
    QByteArray bytes;
    int pieces; // with a piece size of one byte
};

class RecordPieceCuts : public ::testing::TestWithParam<CutCase>
{
};

TEST_P(RecordPieceCuts, PiecesStartRecordsAndKnowTheirLines)
{
    const CutCase &c = GetParam();
    const std::vector<RecordPiece> pieces = recordPieces(c.bytes, 1);
    EXPECT_EQ(int(pieces.size()), c.pieces);
    QByteArray joined;
    std::vector<int> lines;
    for (const RecordPiece &p : pieces) {
        EXPECT_EQ(p.fileStart, p.index == 0);
        joined += p.bytes;
        EXPECT_EQ(p.end, joined.size());
        // Read on its own from its first line, a piece gives the records of the whole.
        GedcomReader reader([&](GedcomNode &r) {
            lines.push_back(r.line);
            return true;
        });
        reader.startAt(p.firstLine, p.fileStart);
        reader.read(GedcomEncoding::decode(p.bytes, GedcomEncoding::Utf8, p.fileStart));
        reader.finish();
    }
    EXPECT_EQ(joined, c.bytes);
    EXPECT_EQ(lines, recordLines(c.bytes));
}

const CutCase CutCases[] = {
    {"EveryRecord", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME A\n0 TRLR\n", 3},
    {"MixedLineEnds", "0 HEAD\r\n\r\n0 @I1@ INDI\r1 NAME A\n\r0 @F1@ FAM\n\n\r\n0 TRLR", 4},
    {"LeadingBlanksAndTabs", "0 HEAD\n  0 @I1@ INDI\n0\tINDI\n0 \t @I2@\tINDI\n", 3},
    // Lines a reading does not take as records, or not surely: no cut before them.
    {"NoTagOrNoLevel", "0 HEAD\n0 @I1@ \n0 @I2@\n00 INDI\n0\n0 @@x\n1 NAME B\n", 1},
    {"EmptyXref", "0 HEAD\n0 @@ x\n", 2},
    {"DigitsInValues", "0 HEAD\n1 NOTE x\n2 CONT 0 not a record\n0 @I1@ INDI\n", 2},
    {"ByteOrderMark", "\xEF\xBB\xBF" "0 HEAD\n0 @I1@ INDI\n", 2},
};

INSTANTIATE_TEST_SUITE_P(Cuts, RecordPieceCuts, ::testing::ValuesIn(CutCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RecordPieces, PiecesAreAtLeastTheirSizeAndLinesCount)
{
    QByteArray bytes = "0 HEAD\n";
    for (int i = 1; i <= 500; ++i)
        bytes += "0 @I" + QByteArray::number(i) + "@ INDI\n1 NAME N" + QByteArray::number(i) + "\n";
    const std::vector<RecordPiece> pieces = recordPieces(bytes, 1000);
    ASSERT_GT(pieces.size(), 5u);
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        EXPECT_GE(pieces[i].bytes.size(), 1000);
        EXPECT_EQ(pieces[i + 1].firstLine, pieces[i].firstLine + RecordPieces::lineBreaks(pieces[i].bytes));
    }
    EXPECT_EQ(RecordPieces::lineBreaks("a\r\nb\n\rc\r\rd\n\ne"), 6);
    // Long and short lines of every kind of break, against a count byte by byte.
    const auto byteByByte = [](const QByteArray &b) {
        qint64 breaks = 0;
        for (qsizetype i = 0; i < b.size(); ++i) {
            if (b[i] != '\n' && b[i] != '\r')
                continue;
            ++breaks;
            if (i + 1 < b.size() && (b[i + 1] == '\n' || b[i + 1] == '\r') && b[i + 1] != b[i])
                ++i;
        }
        return breaks;
    };
    const char *breaks[] = {"\r\n", "\n\r", "\r", "\n", "\r\r\n", "\n\n\r"};
    QByteArray mixed;
    for (int i = 0; i < 400; ++i)
        mixed += QByteArray((i * 7) % 23, 'x') + breaks[i % 6];
    for (qsizetype start : {0, 1, 5})
        EXPECT_EQ(RecordPieces::lineBreaks(mixed.mid(start)), byteByByte(mixed.mid(start))) << start;
}

TEST(LinePieces, CutAfterWholeLineBreaks)
{
    const QByteArray bytes = "ab\r\ncd\n\ref\rgh";
    for (const qint64 size : {1, 2, 3, 5, 100}) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        LinePieces pieces(buffer, size);
        QByteArray joined, piece;
        while (pieces.next(&piece)) {
            joined += piece;
            // A piece never parts CR LF: what follows it is no line break.
            if (joined.size() < bytes.size()) {
                EXPECT_TRUE(bytes[joined.size()] != '\n' && bytes[joined.size()] != '\r') << size;
            }
        }
        EXPECT_EQ(joined, bytes);
        EXPECT_EQ(pieces.position(), bytes.size());
    }
}

// The character set found on a device read in pieces is the one found on the bytes.
TEST(GedcomEncodingPieces, SameAsWhole)
{
    const QByteArray cases[] = {
        "0 HEAD\n1 CHAR ANSEL\n0 @I1@ INDI\n1 NAME John\n",
        "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\n",
        "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME \xC8\xE2\xE0\xED\n",
        "0 HEAD\n0 @I1@ INDI\n1 NAME Jos\xE9 /Garc\xED" "a/\n",
        "0 HEAD\n1 CHAR ANSI\n0 @I1@ INDI\n1 NAME \xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2\n",
        "\xEF\xBB\xBF" "0 HEAD\n1 CHAR ANSEL\n",
        "0 HEAD\n1 CHAR ASCII\n0 @I1@ INDI\n1 NAME \xE2\x82\n",
    };
    for (const QByteArray &bytes : cases) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        GedcomEncoding::Detection d;
        ASSERT_TRUE(GedcomEncoding::detect(buffer, &d));
        EXPECT_EQ(GedcomEncoding::describe(d), GedcomEncoding::describe(GedcomEncoding::detect(bytes))) << bytes.toStdString();
    }
}

// Every table of a written file, row by row.
std::vector<Rows> allTables(const QString &path)
{
    std::vector<Rows> tables;
    for (const schema::Table &t : schema::tables())
        tables.push_back(readTable(path, t.name));
    return tables;
}

struct Imported
{
    GedcomImporter::Status status;
    QString report;
    QString error;
    std::vector<Rows> tables;
};

Imported import(const QByteArray &bytes, qint64 pieceSize, int workers)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(u"out.mdb"_s);
    GedcomImporter importer;
    importer.setPieceSize(pieceSize);
    importer.setWorkers(workers);
    const GedcomImporter::Status status = importer.importBytes(bytes, out);
    return {status, importer.report().text(), importer.errorMessage(), allTables(out)};
}

// Files with what the reader warns about and what the links report, each in small pieces.
std::vector<QByteArray> sampleFiles()
{
    std::vector<QByteArray> files = {
        "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME Ann /Bee/\r\n1 FAMS @F1@\r\n1 NOTE @N9@\r\n"
        "0 @I2@ INDI\r\n1 NAME Carl /Bee/\r\n3 DATE 1900\r\nstray text\r\n1 FAMC @F1@\r\n1 TITL King of X\r\n"
        "0 @I1@ INDI\n1 NAME Dup\n0 INDI\n1 SEX F\n0 @F1@ FAM\n1 HUSB @I2@\n1 CHIL @I2@\n1 CHIL @I7@\n"
        "1 MARR\n2 DATE ABT 1880\n0 @N1@ NOTE a\n1 CONT b\n0 TRLR",
    };
    QByteArray many = "0 HEAD\n";
    for (int i = 1; i <= 300; ++i) {
        const QByteArray n = QByteArray::number(i);
        many += "0 @I" + n + "@ INDI\n1 NAME P" + n + " /S" + QByteArray::number(i % 7) + "/\n1 SEX " + (i % 2 ? "M" : "F")
                + "\n1 BIRT\n2 DATE " + QByteArray::number(1500 + i) + "\n1 FAMC @F" + QByteArray::number(i / 3) + "@\n";
        if (i % 3 == 0)
            many += "0 @F" + QByteArray::number(i / 3) + "@ FAM\n1 HUSB @I" + QByteArray::number(i - 2) + "@\n1 WIFE @I"
                    + QByteArray::number(i - 1) + "@\n";
    }
    files.push_back(many + "0 TRLR\n");
    const QDir seeds(QStringLiteral(LINEO_SOURCE_DIR "/tests/fuzz/seeds/gedcom"));
    for (const QFileInfo &info : seeds.entryInfoList(QDir::Files)) {
        QFile f(info.filePath());
        if (f.open(QIODevice::ReadOnly))
            files.push_back(f.readAll());
    }
    return files;
}

TEST(GedcomImportPieces, SmallPiecesWriteWhatOneReadingWrites)
{
    for (const QByteArray &bytes : sampleFiles()) {
        SCOPED_TRACE(bytes.left(60).toStdString());
        const Imported whole = import(bytes, qint64(1) << 30, 1);
        for (const qint64 size : {1, 37, 500}) {
            const Imported pieces = import(bytes, size, 3);
            EXPECT_EQ(pieces.status, whole.status) << size;
            EXPECT_EQ(pieces.report, whole.report) << size;
            EXPECT_EQ(pieces.error, whole.error) << size;
            EXPECT_TRUE(pieces.tables == whole.tables) << size;
        }
    }
}

TEST(GedcomImportPieces, RealFilesInSmallPieces)
{
    LINEO_SKIP_WITHOUT_SHARED_DATA();
    for (const char *name : {"royal92.ged", "Ancient_Kingdoms.ged"}) {
        QFile f(QDir(sharedDataDir()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const Imported whole = import(bytes, qint64(1) << 30, 1);
        ASSERT_EQ(whole.status, GedcomImporter::Status::Ok);
        const Imported pieces = import(bytes, 4000, 4);
        EXPECT_EQ(pieces.report, whole.report) << name;
        EXPECT_TRUE(pieces.tables == whole.tables) << name;
    }
}

TEST(GedcomImportPieces, StoppedImportLeavesNothing)
{
    QByteArray bytes = "0 HEAD\n";
    for (int i = 1; i <= 200; ++i)
        bytes += "0 @I" + QByteArray::number(i) + "@ INDI\n1 NAME P /Q/\n";
    for (const GedcomImporter::Phase stopIn :
         {GedcomImporter::Phase::Encoding, GedcomImporter::Phase::Reading, GedcomImporter::Phase::Links,
          GedcomImporter::Phase::Writing}) {
        QTemporaryDir dir;
        GedcomImporter importer;
        importer.setPieceSize(100);
        std::vector<GedcomImporter::Phase> seen;
        importer.setProgress([&](GedcomImporter::Phase phase, qint64 done, qint64 total) {
            EXPECT_LE(done, total);
            seen.push_back(phase);
            return phase != stopIn || done == 0;
        });
        EXPECT_EQ(importer.importBytes(bytes, dir.filePath(u"out.mdb"_s)), GedcomImporter::Status::Cancelled);
        EXPECT_FALSE(importer.errorMessage().isEmpty());
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    }
}

// A file that is read more than once: its bytes change at a given reading from its start, or
// reading fails after some bytes.
class ChangingFile : public QBuffer
{
public:
    ChangingFile(const QByteArray &first, const QByteArray &later, int changeAtReading, qint64 failAfter = -1)
        : m_later(later), m_changeAt(changeAtReading), m_failAfter(failAfter)
    {
        setData(first);
    }
    bool seek(qint64 pos) override
    {
        if (pos == 0 && ++m_readings == m_changeAt) {
            close();
            setData(m_later);
            open(QIODevice::ReadOnly);
        }
        return QBuffer::seek(pos);
    }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        if (m_failAfter >= 0 && pos() >= m_failAfter) {
            setErrorString(u"сбой чтения"_s);
            return -1;
        }
        return QBuffer::readData(data, max);
    }

private:
    QByteArray m_later;
    int m_changeAt;
    qint64 m_failAfter;
    int m_readings = 0;
};

QByteArray personsFile(int persons)
{
    QByteArray bytes = "0 HEAD\n";
    for (int i = 1; i <= persons; ++i)
        bytes += "0 @I" + QByteArray::number(i) + "@ INDI\n1 NAME P /Q/\n";
    return bytes + "0 TRLR\n";
}

// Persons added or removed between the two readings, and a read that fails: refused, nothing
// left behind.
TEST(GedcomImportPieces, FileChangedOrFailingIsRefused)
{
    struct Case
    {
        const char *name;
        int later;    // persons at the change
        int at;       // the reading from the start that sees the change
        qint64 failAfter;
        const char16_t *message;
    };
    const Case cases[] = {
        {"MorePersons", 60, 3, -1, u"изменился во время импорта"},
        {"FewerPersons", 20, 3, -1, u"изменился во время импорта"},
        {"ReadFails", 40, 0, 300, u"сбой чтения"},
    };
    for (const Case &c : cases) {
        for (const qint64 pieceSize : {qint64(64), qint64(1) << 20}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(pieceSize));
            ChangingFile file(personsFile(40), personsFile(c.later), c.at, c.failAfter);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QTemporaryDir dir;
            GedcomImporter importer;
            importer.setPieceSize(pieceSize);
            EXPECT_EQ(importer.importDevice(file, dir.filePath(u"out.mdb"_s)), GedcomImporter::Status::InputUnreadable);
            EXPECT_TRUE(importer.errorMessage().contains(QStringView(c.message))) << importer.errorMessage().toStdString();
            EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
        }
    }
}

// Xrefs are held once: the same text is always the same symbol, another text another one,
// whether it is of the usual "@I123@" form or not, and however many prefixes came before.
TEST(LinkSourceSymbols, OneSymbolPerText)
{
    const QStringList texts = {u"@I1@"_s, u"@I01@"_s, u"@i1@"_s, u"@A7@"_s, u"@B7@"_s, u"@C7@"_s, u"@D7@"_s,
                               u"@E7@"_s, u"@I3000000@"_s, u"@IABC1@"_s, u"@ABC1@"_s, u"@@"_s, QString(),
                               u"@I1"_s, u"@I 1@"_s, u"@F1@"_s, u"@I2097151@"_s, u"@I2097152@"_s};
    LinkSource source;
    std::vector<int> symbols;
    for (const QString &t : texts)
        symbols.push_back(source.symbol(t));
    for (int round = 0; round < 2; ++round) {
        for (qsizetype i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(source.symbol(texts[i]), symbols[size_t(i)]) << texts[i].toStdString();
            EXPECT_EQ(source.text(symbols[size_t(i)]), texts[i]);
        }
    }
    EXPECT_EQ(source.symbolCount(), size_t(texts.size()));
}

} // namespace
