// Recognition and decoding of stored pictures, and pictures of all three kinds stored in a
// Jet file by our writer and read back in the card's order.
#include "support/fixturedatabase.h"
#include "support/guiapplication.h"
#include "support/oracle.h"

#include "card/personpictures.h"
#include "db/picture/imgdb.h"
#include "db/jetwriter/lineofilebuilder.h"
#include "wmf/wmfwriter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

using namespace lineo;
using namespace Qt::StringLiterals;
using Kind = Picture::Kind;

namespace {

// Returns the complete file in the given format. Quality -1 leaves the choice to Qt; it matters
// for JPEG, where the tests that compare colours ask for a high one.
QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Four coloured quadrants.
QImage quadrants(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    // The halves cover the image only when both sides are even. An odd side would leave its last
    // column or row unpainted, with undefined pixels; the callers pass 8x8, 16x16, 32x24 and
    // 64x48.
    const int w = size.width() / 2, h = size.height() / 2;
    p.fillRect(0, 0, w, h, Qt::red);
    p.fillRect(w, 0, w, h, Qt::green);
    p.fillRect(0, h, w, h, Qt::blue);
    p.fillRect(w, h, w, h, Qt::white);
    return image;
}

// Every pixel distinct, so that a flipped or shifted bitmap shows.
QImage distinctPixels()
{
    // Red gives the column and green the row, so a pixel tells where it belongs: (4, 2) is 160,
    // 160, 100.
    QImage image(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgb(40 * x, 80 * y, 200 - 10 * x - 30 * y));
    return image;
}

// A red field on the left and the Cyrillic word "Герб" on the right, 2000 x 1000 twips.
QByteArray coatOfArms()
{
    WmfWriter w(QRect(0, 0, 2000, 1000));
    w.setMapMode(WmfWriter::MapAnisotropic);
    // The window equals the box, so the units of the shapes are those of the header.
    w.setWindowOrg(0, 0);
    w.setWindowExt(2000, 1000);
    const int brush = w.createBrush(WmfWriter::BrushSolid, qRgb(200, 0, 0));
    const int pen = w.createPen(WmfWriter::PenNull, 0, 0);
    w.selectObject(brush);
    w.selectObject(pen);
    // The field ends at 900 and the word starts at 1000. The gap lets a test look for the red and
    // for the dark letters separately.
    w.rectangle(QRect(0, 0, 900, 1000));
    const int font = w.createFont(-400, 700, false, false, WmfWriter::RussianCharset, u"Times New Roman"_s);
    w.selectObject(font);
    w.setTextColor(qRgb(0, 0, 0));
    w.setBkMode(WmfWriter::Transparent);
    w.setTextAlign(WmfWriter::AlignLeft | WmfWriter::AlignTop);
    w.textOut(1000, 250, u"Герб"_s);
    return w.finish();
}

// Each channel may differ by the tolerance, which absorbs JPEG losses and smoothing. Alpha is not
// compared.
bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Counts the format messages instead of showing them.
class MessageCounter
{
public:
    MessageCounter()
    {
        // The handler captures this object's address and belongs to ImgDB as a whole, so the
        // counter must live as long as messages can arrive.
        ImgDB::setMessageHandler([this](const QString &m) {
            ++count;
            last = m;
        });
    }
    // Sets an empty handler rather than the earlier one, so two counters must not overlap in time:
    // the end of the inner one would silence the outer.
    ~MessageCounter() { ImgDB::setMessageHandler({}); }
    int count = 0;
    QString last;
};

// The tag of a JPEG is looked for at byte 6 and in any mix of case, and the metafile key at byte 0
// goes before it. Whatever matches neither is called a Bitmap, even a PNG or an empty stream;
// whether it can be decoded is settled later.
TEST(ImgKindOfStream, RecognisesBySignatureAndKeepsThePosition)
{
    // The length is given because the head holds a zero byte, at which a plain C string would end.
    const QByteArray jfifHead("\xFF\xD8\xFF\xE0\x00\x10", 6);
    const struct
    {
        QByteArray bytes;
        Kind kind;
    } cases[] = {
        {jfifHead + "JFIF\0", Kind::Jpeg},
        {jfifHead + "jfif", Kind::Jpeg},
        {jfifHead + "Exif\0\0", Kind::Jpeg},
        {jfifHead + "eXiF", Kind::Jpeg},
        {jfifHead + "JFIX", Kind::Bitmap},            // a JPEG without its marker
        {jfifHead + "JFI", Kind::Bitmap},             // fewer than four bytes match nothing
        {QByteArray("\xD7\xCD\xC6\x9A\0\0JFIF", 10), Kind::Metafile},   // the key wins
        {QByteArray("\xD7\xCD\xC6\x9A", 4), Kind::Metafile},
        {QByteArray("\xD7\xCD\xC6", 3), Kind::Bitmap},
        {QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), Kind::Bitmap},
        {QByteArray("GIF89a\x01\0\x01\0", 10), Kind::Bitmap},
        {QByteArray("BM"), Kind::Bitmap},
        {QByteArray(), Kind::Bitmap},
    };
    for (const auto &c : cases) {
        // With the prefix the picture starts at position 3, which shows that the signature is
        // looked for from the current position and not from the start of the device.
        for (const QByteArray &prefix : {QByteArray(), QByteArray("xyz")}) {
            SCOPED_TRACE(QByteArray(prefix + c.bytes).toHex().toStdString());
            QBuffer stream;
            stream.setData(prefix + c.bytes);
            stream.open(QIODevice::ReadOnly);
            stream.seek(prefix.size());
            EXPECT_EQ(ImgDB::ImgKindOfStream(stream), c.kind);
            // The position has to be back where it was, or decoding would start in the middle of
            // the picture.
            EXPECT_EQ(stream.pos(), prefix.size());
        }
    }
}

TEST(LoadImgFromField, NullLeavesThePictureAndSaysNothing)
{
    MessageCounter messages;
    Picture picture = ImgDB::decode(encoded(distinctPixels(), "BMP"));
    ASSERT_EQ(picture.kind(), Kind::Bitmap);
    // False means that the field was NULL. Data that cannot be decoded gives true in the next
    // test, so the result tells whether there was data and not whether a picture came out.
    EXPECT_FALSE(ImgDB::LoadImgFromField(picture, QVariant()));
    EXPECT_EQ(picture.kind(), Kind::Bitmap);
    EXPECT_EQ(picture.image(), distinctPixels());
    EXPECT_EQ(messages.count, 0);
}

TEST(LoadImgFromField, UndecodableDataShowsTheMessageOnceAndKeepsThePicture)
{
    const QByteArray jpeg = encoded(quadrants(QSize(16, 16)), "JPEG");
    QByteArray markerless = jpeg;
    // Bytes 6 to 9 hold the tag that marks the JPEG. The rest of the file stays whole, so it is
    // refused for the missing tag alone.
    markerless.replace(6, 4, "ABCD");
    QByteArray hugeBitmap = encoded(distinctPixels(), "BMP");
    // BITMAPINFOHEADER width and height at 18 and 22: 100000 x 100000.
    const char huge[4] = {char(0xA0), char(0x86), 0x01, 0x00};
    // The four bytes are little-endian 0x000186A0, which is 100000. The file still carries the
    // data of 5 x 3 pixels only, so the claimed size has nothing behind it.
    hugeBitmap.replace(18, 4, QByteArray(huge, 4));
    hugeBitmap.replace(22, 4, QByteArray(huge, 4));
    // The PNG is a whole and valid file; it is refused because it is none of the three stored
    // kinds.
    const QByteArray bad[] = {
        encoded(quadrants(QSize(8, 8)), "PNG"),
        QByteArray("GIF89a\x01\0\x01\0\x80\0\0", 13),
        jpeg.left(jpeg.size() / 3),
        markerless,
        QByteArray(""),
        QByteArray("\xD7\xCD\xC6\x9A garbage", 12),
        hugeBitmap,
    };
    for (const QByteArray &bytes : bad) {
        SCOPED_TRACE(bytes.left(16).toHex().toStdString());
        MessageCounter messages;
        // A good picture is loaded first, so that the checks below can show that the failed load
        // has not replaced it.
        Picture picture = ImgDB::decode(encoded(distinctPixels(), "BMP"));
        EXPECT_TRUE(ImgDB::LoadImgFromField(picture, QVariant(bytes)));
        EXPECT_EQ(messages.count, 1);
        EXPECT_EQ(messages.last, u"Неправильный формат картинки !"_s);
        EXPECT_EQ(picture.kind(), Kind::Bitmap);
        EXPECT_EQ(picture.image(), distinctPixels());
    }
}

TEST(LoadImgFromField, TruncatedAndDamagedPicturesOfEveryKindAreHandled)
{
    const QByteArray originals[] = {
        encoded(quadrants(QSize(32, 24)), "JPEG", 90),
        encoded(distinctPixels(), "BMP"),
        coatOfArms(),
    };
    quint32 seed = 12345;
    // A small generator with a fixed seed, so a failure comes back on each run. The arithmetic is
    // unsigned and wraps by definition.
    auto random = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (const QByteArray &original : originals) {
        std::vector<QByteArray> inputs;
        // Cuts at each length up to 128, where the headers lie, then in steps of 37: 127, 128,
        // 165, 202 and so on.
        for (qsizetype n = 0; n < original.size(); n += n < 128 ? 1 : 37)
            inputs.push_back(original.left(n));
        // Each of the 200 copies gets four random bytes at random places, of which some may
        // coincide or change nothing.
        for (int i = 0; i < 200; ++i) {
            QByteArray damaged = original;
            for (int k = 0; k < 4; ++k)
                damaged[random() % damaged.size()] = char(random());
            inputs.push_back(damaged);
        }
        for (const QByteArray &bytes : inputs) {
            MessageCounter messages;
            Picture picture;
            ASSERT_TRUE(ImgDB::LoadImgFromField(picture, QVariant(bytes)));
            // Either it decodes or the one message is shown and nothing is kept.
            EXPECT_EQ(messages.count, picture.isNull() ? 1 : 0);
            // A picture that still decodes is drawn too, so that damage which matters only while
            // drawing is met. How it looks is not checked.
            if (!picture.isNull())
                (void)picture.toImage(QSize(40, 30));
        }
    }
}

TEST(Placeholders, TheBuildPutsBothIntoTheProgramFolder)
{
    // The pictures are looked for beside the command line program.
    const QString folder = QFileInfo(test::cliPath()).absolutePath();
    const struct
    {
        ImgDB::Placeholder placeholder;
        QString name;
        Kind kind;
    } cases[] = {
        {ImgDB::Placeholder::SearchPreview, u"NoImage1.jpg"_s, Kind::Jpeg},
        {ImgDB::Placeholder::Elsewhere, u"NoImage2.bmp"_s, Kind::Bitmap},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ImgDB::placeholderFileName(c.placeholder), c.name);
        Picture picture;
        ASSERT_TRUE(ImgDB::LoadImgFromFile(picture, QDir(folder).filePath(c.name))) << c.name.toStdString();
        EXPECT_EQ(picture.kind(), c.kind);
        EXPECT_GE(picture.size().width(), 100);
    }
    // A file that does not exist gives false and, like a NULL field, leaves the picture as it was.
    Picture untouched = ImgDB::decode(encoded(distinctPixels(), "BMP"));
    EXPECT_FALSE(ImgDB::LoadImgFromFile(untouched, QDir(folder).filePath(u"NoSuchImage.bmp"_s)));
    EXPECT_EQ(untouched.image(), distinctPixels());
}

class StoredPicturesTest : public test::FixtureDatabaseTest<StoredPicturesTest>
{
public:
    // Pr_Foto agrees with the number of picture rows of each person: three for 7, one for 8, none
    // for 9. Between them they cover an ordinary list, a row without data and an empty list.
    static void build(LineoFileBuilder &file)
    {
        file.addRow(u"Names01"_s, QVariantMap{{u"Name_ID"_s, 7}, {u"Name1"_s, u"Иван"_s}, {u"Pr_Foto"_s, 3}});
        file.addRow(u"Names01"_s, QVariantMap{{u"Name_ID"_s, 8}, {u"Name1"_s, u"Пётр"_s}, {u"Pr_Foto"_s, 1}});
        file.addRow(u"Names01"_s, QVariantMap{{u"Name_ID"_s, 9}, {u"Name1"_s, u"Олег"_s}, {u"Pr_Foto"_s, 0}});
        // Stored in the order Place 1, 5, 3: the card shows 5, 3, 1.
        file.addRow(u"Fotos"_s, QVariantMap{{u"Name_id"_s, 7}, {u"Place"_s, 1}, {u"Memos"_s, u"Точки"_s},
                                         {u"Foto"_s, encoded(distinctPixels(), "BMP")}});
        file.addRow(u"Fotos"_s, QVariantMap{{u"Name_id"_s, 7}, {u"Place"_s, 5}, {u"Memos"_s, u"Четверти"_s},
                                         {u"Foto"_s, encoded(quadrants(QSize(64, 48)), "JPEG", 95)}});
        file.addRow(u"Fotos"_s, QVariantMap{{u"Name_id"_s, 7}, {u"Place"_s, 3}, {u"Memos"_s, u"Герб"_s},
                                         {u"Foto"_s, coatOfArms()}});
        file.addRow(u"Fotos"_s, QVariantMap{{u"Name_id"_s, 8}, {u"Place"_s, 9}, {u"Foto"_s, QVariant()}});
    }
};

TEST_F(StoredPicturesTest, AllThreeKindsDecodeInTheCardsOrder)
{
    MessageCounter messages;
    PersonPictures pictures(&m_db);
    pictures.open(7);
    ASSERT_EQ(pictures.count(), 3);
    // The index starts at 1 and the rows come by falling Place, so the captions follow 5, 3, 1.
    EXPECT_EQ(pictures.caption(1), u"Четверти"_s);
    EXPECT_EQ(pictures.caption(2), u"Герб"_s);
    EXPECT_EQ(pictures.caption(3), u"Точки"_s);

    Picture jpeg;
    ASSERT_TRUE(ImgDB::LoadImgFromField(jpeg, pictures.foto(1)));
    ASSERT_EQ(jpeg.kind(), Kind::Jpeg);
    ASSERT_EQ(jpeg.size(), QSize(64, 48));
    const QImage q = jpeg.image();
    // The probes lie 8 pixels in from the corners, far from the borders at x 32 and y 24, where
    // JPEG mixes the colours.
    EXPECT_TRUE(near(q.pixel(8, 8), qRgb(255, 0, 0)));
    EXPECT_TRUE(near(q.pixel(56, 8), qRgb(0, 255, 0)));
    EXPECT_TRUE(near(q.pixel(8, 40), qRgb(0, 0, 255)));
    EXPECT_TRUE(near(q.pixel(56, 40), qRgb(255, 255, 255)));

    Picture metafile;
    ASSERT_TRUE(ImgDB::LoadImgFromField(metafile, pictures.foto(2)));
    ASSERT_EQ(metafile.kind(), Kind::Metafile);
    // 2000 x 1000 twips at 96 dpi.
    EXPECT_EQ(metafile.size(), QSize(133, 67));
    // One pixel is 5 units here, so the red field ends at x 180 and the word starts at x 200.
    const QImage arms = metafile.toImage(QSize(400, 200));
    EXPECT_TRUE(near(arms.pixel(90, 100), qRgb(200, 0, 0)));
    // A pixel counts as ink only when it is both dark and opaque; an untouched transparent pixel
    // has a grey value of 0 and would count otherwise.
    int ink = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            ink += qAlpha(arms.pixel(x, y)) > 128 && qGray(arms.pixel(x, y)) < 100;
    EXPECT_GT(ink, 400) << "the Cyrillic word is drawn";
    // Kept for looking at by eye; whether the save succeeds is not checked.
    arms.save(QDir::temp().filePath(u"lineo-test-coat-of-arms.png"_s));

    Picture bitmap;
    ASSERT_TRUE(ImgDB::LoadImgFromField(bitmap, pictures.foto(3)));
    ASSERT_EQ(bitmap.kind(), Kind::Bitmap);
    // QImage's comparison takes the pixel format into account, so the decoded image is brought to
    // that of the expected one.
    EXPECT_EQ(bitmap.image().convertToFormat(QImage::Format_RGB32), distinctPixels());
    EXPECT_EQ(messages.count, 0);

    // A picture row whose Foto is NULL.
    pictures.open(8);
    // A row with a NULL Foto still counts as a picture; only its data is null.
    ASSERT_EQ(pictures.count(), 1);
    EXPECT_TRUE(pictures.foto(1).isNull());
}

// The search's preview follows its result with the same list the card opens for one person.
TEST_F(StoredPicturesTest, TheListFollowingAResultIsTheCardsListOfEachPerson)
{
    Dataset persons(&m_db);
    persons.openTable(u"Names01"_s);
    Dataset preview(&m_db);
    // From here on preview is never opened or moved by hand: it has to follow persons through this
    // link on Name_ID.
    PersonPictures::openFollowing(preview, persons, u"Name_ID"_s);
    PersonPictures card(&m_db);
    const int captions = preview.fieldIndex(u"Memos"_s);
    ASSERT_GE(captions, 0);
    std::vector<int> counts;
    for (persons.first(); !persons.eof(); persons.next()) {
        const qint64 code = persons.asInteger(u"Name_ID"_s);
        card.open(code);
        counts.push_back(preview.recordCount());
        ASSERT_EQ(preview.recordCount(), card.count()) << code;
        // Captions count from 1 and records from 0, hence k - 1 on one side only.
        for (int k = 1; k <= card.count(); ++k)
            EXPECT_EQ(preview.textAt(k - 1, captions), card.caption(k)) << code << " " << k;
    }
    // The exact counts show that all three persons were visited and that the list also becomes
    // empty; the loop alone would pass over an empty table.
    EXPECT_EQ(counts, (std::vector<int>{3, 1, 0}));
    // The loop has left persons at its end, so this shows that the list follows a jump as well as
    // a step.
    ASSERT_TRUE(persons.locate(u"Name_ID"_s, 7));
    EXPECT_EQ(preview.textAt(0, captions), u"Четверти"_s);
}

} // namespace
