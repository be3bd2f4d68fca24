#include "imgdb.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace lineo::ImgDB {

namespace {

MessageHandler &handler()
{
    static MessageHandler h;
    return h;
}

void showFormatMessage()
{
    const QString text = formatMessage();
    if (handler()) {
        handler()(text);
        return;
    }
    const QByteArray b = text.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
}

QImage decodeRaster(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(int(MaxImageBytes / (1024 * 1024)));
    const QSize claimed = reader.size();
    if (claimed.isValid() && qint64(claimed.width()) * claimed.height() * 4 > MaxImageBytes)
        return {};
    return reader.read();
}

} // namespace

QString formatMessage()
{
    return u"Неправильный формат картинки !"_s;
}

QString placeholderFileName(Placeholder placeholder)
{
    return placeholder == Placeholder::SearchPreview ? u"NoImage1.jpg"_s : u"NoImage2.bmp"_s;
}

bool LoadImgFromFile(Picture &picture, const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && LoadImgFromStream(file, picture);
}

void setMessageHandler(MessageHandler h)
{
    handler() = std::move(h);
}

Kind ImgKindOfStream(QIODevice &stream)
{
    // Peeking reads without moving, on any device, and returns fewer bytes near the end.
    const QByteArray head = stream.peek(10);
    Kind kind = Kind::Bitmap;
    if (head.size() == 10) {
        const QByteArray marker = head.mid(6, 4).toUpper();   // ASCII letters only
        if (marker == "JFIF" || marker == "EXIF")
            kind = Kind::Jpeg;
    }
    if (WmfPlayer::isPlaceable(head))
        kind = Kind::Metafile;
    return kind;
}

bool LoadImgFromStream(QIODevice &stream, Picture &picture)
{
    const Kind kind = ImgKindOfStream(stream);
    const QByteArray bytes = stream.readAll();
    Picture decoded;
    switch (kind) {
    case Kind::Metafile: {
        WmfPlayer player;
        if (player.load(bytes))
            decoded = Picture::fromMetafile(player);
        break;
    }
    case Kind::Jpeg:
        decoded = Picture::fromImage(kind, decodeRaster(bytes, "jpeg"));
        break;
    case Kind::Bitmap:
    case Kind::None:
        decoded = Picture::fromImage(Kind::Bitmap, decodeRaster(bytes, "bmp"));
        break;
    }
    if (decoded.isNull())
        return false;
    picture = decoded;
    return true;
}

Picture decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Picture p;
    LoadImgFromStream(buffer, p);
    return p;
}

bool LoadImgFromField(Picture &picture, const QVariant &field)
{
    if (field.isNull())
        return false;
    QBuffer stream;
    stream.setData(field.toByteArray());
    stream.open(QIODevice::ReadOnly);
    if (!LoadImgFromStream(stream, picture))
        showFormatMessage();
    return true;
}

} // namespace lineo::ImgDB
