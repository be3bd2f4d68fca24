#pragma once
// Stored pictures: the bytes of a whole image file in a binary column (Fotos.Foto,
// Events_Place.Foto). The kind is recognised from the first bytes: "JFIF" or "Exif" at
// offset 6 (any letter case) is a JPEG, the placeable key D7 CD C6 9A a metafile, anything
// else goes to the bitmap decoder. PNG and GIF are therefore not pictures of the database.
//
// Data that does not decode shows "Неправильный формат картинки !" once, through the
// message handler (the program's windows install a message box; the default writes the
// text to standard error), and leaves the picture as it was.

#include "picture.h"

#include <QString>
#include <QVariant>

#include <functional>

class QIODevice;

namespace lineo {

namespace ImgDB {

using Kind = Picture::Kind;

// The kind to decode the stream with, read at its current position; the position is the
// same afterwards, also when a read fails or the stream is short.
Kind ImgKindOfStream(QIODevice &stream);

// Decodes the graphic that starts at the stream's position into picture. False, with the
// picture unchanged, when it does not decode (no message: that is LoadImgFromField's).
bool LoadImgFromStream(QIODevice &stream, Picture &picture);

// Fills picture from a field value (QByteArray; a null value is NULL). False when the
// field is NULL (picture untouched); true otherwise, also when the data does not decode,
// in which case the format message is shown and the picture keeps what it had.
bool LoadImgFromField(Picture &picture, const QVariant &field);

// Decodes bytes directly: the picture, or a null picture when they do not decode.
Picture decode(const QByteArray &bytes);

QString formatMessage();   // "Неправильный формат картинки !"

// The pictures that stand in for a missing one, files of the program folder: NoImage1.jpg
// in the search preview, NoImage2.bmp everywhere else.
enum class Placeholder { SearchPreview, Elsewhere };
QString placeholderFileName(Placeholder placeholder);

// Loads a picture file (a placeholder) by its contents. False, with the picture unchanged,
// when the file cannot be read or decoded; no message (a missing placeholder is the
// installation's fault, which the caller reports).
bool LoadImgFromFile(Picture &picture, const QString &path);

using MessageHandler = std::function<void(const QString &message)>;
// Installs the handler of the format message; an empty handler restores the default.
void setMessageHandler(MessageHandler handler);

// Largest image decoded, in bytes of pixels; larger claims fail as undecodable.
constexpr qint64 MaxImageBytes = 256LL * 1024 * 1024;

} // namespace ImgDB

} // namespace lineo
