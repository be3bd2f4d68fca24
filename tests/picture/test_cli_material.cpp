// lineo-cli picture and note over a written Jet file, run in this process; the picture is
// never written over the database it was read from or another Jet file.
#include "support/fixturedatabase.h"
#include "support/guiapplication.h"
#include "support/oracle.h"

#include "cli/commandtable.h"

#include "db/jetwriter/lineofilebuilder.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

// Encodes a picture of one colour as a BMP file in memory. The caller gives each stored picture
// its own size and colour, so a test can tell from the written file which row it came from.
QByteArray bmp(const QSize &size, QRgb color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The helpers keep no state between runs, and the tests of one fixture share the same output name,
// so a test that looks at outPath() has to remove the old file itself.
class CliMaterialTest : public test::FixtureDatabaseTest<CliMaterialTest>
{
public:
    // One person with three picture rows and a bold note. The rows are stored as Place 1, 2, 0,
    // while the tests expect them by falling Place: index 1 is the red 7x5, index 2 the blue 3x2,
    // index 3 the row with Place 0.
    static void build(LineoFileBuilder &file)
    {
        file.addRow(u"Names01"_s, QVariantMap{{u"Name_ID"_s, 1}, {u"Name1"_s, u"Иван"_s}});
        file.addRow(u"Fotos"_s, QVariantMap{{u"Name_id"_s, 1}, {u"Place"_s, 1}, {u"Foto"_s, bmp(QSize(3, 2), qRgb(0, 0, 255))}});
        file.addRow(u"Fotos"_s, QVariantMap{{u"Name_id"_s, 1}, {u"Place"_s, 2}, {u"Foto"_s, bmp(QSize(7, 5), qRgb(255, 0, 0))}});
        // Only the eight signature bytes of a PNG, which cannot be decoded. Place 0 puts the row
        // last, so --index 3 finds a row and still has to fail.
        file.addRow(u"Fotos"_s, QVariantMap{{u"Name_id"_s, 1}, {u"Place"_s, 0}, {u"Foto"_s, QByteArray("\x89PNG\r\n\x1a\n")}});
        // "Грозный" in cp1251 escapes, bold, then a second paragraph.
        file.addRow(u"Names_AddInfo"_s, QVariantMap{{u"Name_ID"_s, 1}, {u"Add_Info"_s, QByteArray(
            "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}\r\n"
            "\\viewkind4\\uc1\\pard\\f0\\fs20 \\b \\'c3\\'f0\\'ee\\'e7\\'ed\\'fb\\'e9\\b0  \\'f6\\'e0\\'f0\\'fc\\par\r\n"
            "\\'c2\\'f2\\'ee\\'f0\\'ee\\'e9\\par\r\n}\r\n")}});
    }

protected:
    static QString outPath() { return QDir(folder()).filePath(u"out.png"_s); }

    // Puts --db and the fixture's path straight after the subcommand, so {"note", "--person", "1"}
    // runs as note --db <path> --person 1. The list must not be empty. Both buffers are replaced
    // on each call, so a test can reuse them without clearing.
    static int cli(const QStringList &args, QByteArray *out, QByteArray *err)
    {
        const cli::CapturedRun r = cli::runCaptured(QStringList{args.first(), u"--db"_s, path()} + args.mid(1));
        *out = r.out;
        *err = r.err;
        return r.exitCode;
    }
    // A file that cannot be opened reads as empty, so comparing it with the saved bytes of a
    // database fails as well.
    static QByteArray bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(CliMaterialTest, PictureWritesTheKthPictureInTheCardsOrder)
{
    const struct
    {
        QStringList args;
        QSize size;
        QRgb color;
    } cases[] = {
        {{u"--person"_s, u"1"_s}, QSize(7, 5), qRgb(255, 0, 0)},
        {{u"--person"_s, u"1"_s, u"--index"_s, u"2"_s}, QSize(3, 2), qRgb(0, 0, 255)},
    };
    for (const auto &c : cases) {
        // Without this a picture left by the case before could pass for the one just written.
        QFile::remove(outPath());
        QByteArray out, err;
        ASSERT_EQ(cli(QStringList{u"picture"_s} + c.args + QStringList{outPath()}, &out, &err), 0) << err.toStdString();
        const QImage image(outPath(), "PNG");
        EXPECT_EQ(image.size(), c.size);
        // One pixel is enough, since each stored picture has a single colour.
        EXPECT_EQ(image.pixel(0, 0), c.color);
    }
}

// Exit code 3 stands for what the database cannot give: a row that does not decode, an index past
// the last of three, a person without pictures. Code 1 stands for a missing or malformed argument.
// Neither may leave an output file behind.
TEST_F(CliMaterialTest, PictureFailuresAreReported)
{
    const struct
    {
        QStringList args;
        int code;
        QString message;
    } cases[] = {
        {{u"--person"_s, u"1"_s, u"--index"_s, u"3"_s}, 3, u"Неправильный формат картинки !"_s},
        {{u"--person"_s, u"1"_s, u"--index"_s, u"4"_s}, 3, u"картинки 4 нет"_s},
        {{u"--person"_s, u"2"_s}, 3, u"нет картинок"_s},
        {{u"--index"_s, u"1"_s}, 1, u"--person"_s},
        {{u"--person"_s, u"1"_s, u"--index"_s, u"0"_s}, 1, u"Номер картинки должен быть от 1: 0"_s},
        {{u"--person"_s, u"один"_s}, 1, u"После --person нужно целое число"_s},
    };
    for (const auto &c : cases) {
        QFile::remove(outPath());
        QByteArray out, err;
        EXPECT_EQ(cli(QStringList{u"picture"_s} + c.args + QStringList{outPath()}, &out, &err), c.code);
        // Only a part of the message is compared here, so the program may print more around it.
        EXPECT_TRUE(QString::fromUtf8(err).contains(c.message)) << err.toStdString();
        EXPECT_FALSE(QFile::exists(outPath()));
    }
}

TEST_F(CliMaterialTest, NoteAsPlainTextAndHtml)
{
    QByteArray out, err;
    ASSERT_EQ(cli({u"note"_s, u"--person"_s, u"1"_s}, &out, &err), 0) << err.toStdString();
    // Two spaces follow \b0 in the RTF: the first only ends the control word, the second is the
    // one between the words. Each \par gives a line end, so two paragraphs print as two lines.
    EXPECT_EQ(QString::fromUtf8(out), u"Грозный царь\nВторой\n"_s);

    ASSERT_EQ(cli({u"note"_s, u"--person"_s, u"1"_s, u"--html"_s}, &out, &err), 0) << err.toStdString();
    const QString html = QString::fromUtf8(out);
    // Either numeric weight counts as bold.
    EXPECT_TRUE(html.contains(u"font-weight:700"_s) || html.contains(u"font-weight:600"_s)) << out.toStdString();
    EXPECT_TRUE(html.contains(u"Грозный"_s));

    // A person without a note prints nothing.
    ASSERT_EQ(cli({u"note"_s, u"--person"_s, u"5"_s}, &out, &err), 0);
    // cli() has replaced the buffer, so this looks at the last run and not at the HTML before it.
    EXPECT_TRUE(out.isEmpty());
}

// %1 takes the output path just as it was typed; the tests compare the whole line, with its
// newline.
const QString DatabaseRefused =
    u"Файл %1 - читаемая база данных, запись в него отменена (чтобы всё же записать, укажите --force)"_s;
// For a Jet file other than the one being read. A byte for byte copy gets this message too, so it
// is the file's identity and not its content that picks the message.
const QString JetRefused = u"Файл %1 - база данных Access, запись в него отменена (чтобы всё же записать, укажите --force)"_s;

// The output named like the database, a link to it, or another Jet file is left whole.
TEST_F(CliMaterialTest, PictureNeverOverwritesADatabase)
{
    const QString other = QDir(folder()).filePath(u"other.mdb"_s);
    const QString hardLink = QDir(folder()).filePath(u"hard.mdb"_s);
    const QString symlink = QDir(folder()).filePath(u"link.png"_s);
    ASSERT_TRUE(QFile::copy(path(), other));
    ASSERT_TRUE(QFile::link(path(), symlink));
    // QFile::link makes a symbolic link on Unix, so the hard link needs the POSIX call. A hard
    // link has a path of its own that leads nowhere else, so comparing resolved paths would not
    // find it out.
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(hardLink).constData()), 0);
    const QByteArray database = bytes(path());
    const struct
    {
        QString out;
        QString message;
    } cases[] = {
        {path(), DatabaseRefused},
        {QDir(folder()).filePath(u"../"_s + QDir(folder()).dirName() + u"/fixture.mdb"_s), DatabaseRefused},
        {symlink, DatabaseRefused},
        {hardLink, DatabaseRefused},
        {other, JetRefused},
    };
    for (const auto &c : cases) {
        QByteArray out, err;
        EXPECT_EQ(cli({u"picture"_s, u"--person"_s, u"1"_s, c.out}, &out, &err), 1) << c.out.toStdString();
        EXPECT_EQ(QString::fromUtf8(err).toStdString(), QString(c.message.arg(c.out) + u'\n').toStdString());
        // Both files are compared after each case, because a write through a link would change the
        // database under another name.
        EXPECT_EQ(bytes(path()), database);
        EXPECT_EQ(bytes(other), database);
    }

    // --force writes all the same; any other existing file is simply replaced.
    QByteArray out, err;
    // This run turns other.mdb into a PNG, which the next run depends on: the file is no longer a
    // Jet file, so it may be replaced without --force.
    ASSERT_EQ(cli({u"picture"_s, u"--person"_s, u"1"_s, u"--force"_s, other}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(QImage(other, "PNG").size(), QSize(7, 5));
    ASSERT_EQ(cli({u"picture"_s, u"--person"_s, u"1"_s, u"--index"_s, u"2"_s, other}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(QImage(other, "PNG").size(), QSize(3, 2));
    EXPECT_EQ(bytes(path()), database);
}

// The slip itself, as typed in the program folder: the database is the default and the
// output names it.
TEST_F(CliMaterialTest, AForgottenDbOptionLeavesTheDatabaseWhole)
{
    QTemporaryDir program;
    const QString database = QDir(program.path()).filePath(u"Lineo.mdb"_s);
    ASSERT_TRUE(QFile::copy(path(), database));
    const QByteArray before = bytes(database);
    QByteArray out, err;
    // Starts the real program in the folder of the copy, without --db, so that both the default
    // database and the relative output name lead to the same file.
    EXPECT_EQ(runProgram(cliPath(), {u"picture"_s, u"--person"_s, u"1"_s, u"Lineo.mdb"_s}, &out, &err, program.path()), 1);
    // The message repeats the relative name from the command line, not a resolved path.
    EXPECT_EQ(QString::fromUtf8(err).toStdString(), QString(DatabaseRefused.arg(u"Lineo.mdb"_s) + u'\n').toStdString());
    EXPECT_EQ(bytes(database), before);
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
