// lineo-cli picture and note over a written Jet file.
#include "support/fixturedatabase.h"
#include "support/oracle.h"

#include "db/jetwriter/lineofilebuilder.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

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

class CliMaterialTest : public test::FixtureDatabaseTest<CliMaterialTest>
{
public:
    static void build(LineoFileBuilder &file)
    {
        file.addRow(u"Names01"_s, QVariantMap{{u"Name_ID"_s, 1}, {u"Name1"_s, u"Иван"_s}});
        file.addRow(u"Fotos"_s, QVariantMap{{u"Name_id"_s, 1}, {u"Place"_s, 1}, {u"Foto"_s, bmp(QSize(3, 2), qRgb(0, 0, 255))}});
        file.addRow(u"Fotos"_s, QVariantMap{{u"Name_id"_s, 1}, {u"Place"_s, 2}, {u"Foto"_s, bmp(QSize(7, 5), qRgb(255, 0, 0))}});
        file.addRow(u"Fotos"_s, QVariantMap{{u"Name_id"_s, 1}, {u"Place"_s, 0}, {u"Foto"_s, QByteArray("\x89PNG\r\n\x1a\n")}});
        // "Грозный" in cp1251 escapes, bold, then a second paragraph.
        file.addRow(u"Names_AddInfo"_s, QVariantMap{{u"Name_ID"_s, 1}, {u"Add_Info"_s, QByteArray(
            "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}\r\n"
            "\\viewkind4\\uc1\\pard\\f0\\fs20 \\b \\'c3\\'f0\\'ee\\'e7\\'ed\\'fb\\'e9\\b0  \\'f6\\'e0\\'f0\\'fc\\par\r\n"
            "\\'c2\\'f2\\'ee\\'f0\\'ee\\'e9\\par\r\n}\r\n")}});
    }

protected:
    static QString outPath() { return QDir(folder()).filePath(u"out.png"_s); }

    static int cli(const QStringList &args, QByteArray *out, QByteArray *err)
    {
        return runProgram(cliPath(), QStringList{args.first(), u"--db"_s, path()} + args.mid(1), out, err);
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
        QFile::remove(outPath());
        QByteArray out, err;
        ASSERT_EQ(cli(QStringList{u"picture"_s} + c.args + QStringList{outPath()}, &out, &err), 0) << err.toStdString();
        const QImage image(outPath(), "PNG");
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.pixel(0, 0), c.color);
    }
}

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
    };
    for (const auto &c : cases) {
        QFile::remove(outPath());
        QByteArray out, err;
        EXPECT_EQ(cli(QStringList{u"picture"_s} + c.args + QStringList{outPath()}, &out, &err), c.code);
        EXPECT_TRUE(QString::fromUtf8(err).contains(c.message)) << err.toStdString();
        EXPECT_FALSE(QFile::exists(outPath()));
    }
}

TEST_F(CliMaterialTest, NoteAsPlainTextAndHtml)
{
    QByteArray out, err;
    ASSERT_EQ(cli({u"note"_s, u"--person"_s, u"1"_s}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(out), u"Грозный царь\nВторой\n"_s);

    ASSERT_EQ(cli({u"note"_s, u"--person"_s, u"1"_s, u"--html"_s}, &out, &err), 0) << err.toStdString();
    const QString html = QString::fromUtf8(out);
    EXPECT_TRUE(html.contains(u"font-weight:700"_s) || html.contains(u"font-weight:600"_s)) << out.toStdString();
    EXPECT_TRUE(html.contains(u"Грозный"_s));

    // A person without a note prints nothing.
    ASSERT_EQ(cli({u"note"_s, u"--person"_s, u"5"_s}, &out, &err), 0);
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
