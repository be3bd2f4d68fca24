// libFuzzer harness: loads arbitrary bytes as a placeable metafile and plays it onto a
// small image, text included (hence the offscreen application).
#include "db/picture/wmfplayer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Qt keeps the fontconfig patterns of every font it looked up until exit; only those are
// let off the leak check.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_wmfplayer";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    lineo::WmfPlayer player;
    if (!player.load(bytes))
        return 0;
    (void)player.sizeAt(96);
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    player.play(painter, QRectF(0, 0, 64, 48));
    return 0;
}
