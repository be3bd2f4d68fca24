// libFuzzer harness: loads arbitrary bytes as a placeable metafile and plays it onto a
// small image, text included (hence the offscreen application), and again at its natural
// size up to 1024 pixels a side, where the fills of a hostile picture cost the most. A play
// that takes longer than the limit aborts, so the input is kept as a crash: the player must
// hold any picture to a fraction of a second (LINEO_FUZZ_PLAY_MS, 1000 by default, leaves
// room for the sanitizers).
#include "db/picture/wmfplayer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Qt keeps the fontconfig patterns of every font it looked up until exit; only those are
// let off the leak check.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

long long g_limitMs = 1000;

void playTimed(const lineo::WmfPlayer &player, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const auto start = std::chrono::steady_clock::now();
    player.play(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (ms > g_limitMs) {
        std::fprintf(stderr, "play at %dx%d took %lld ms, over the limit of %lld ms\n", size.width(), size.height(),
                     static_cast<long long>(ms), g_limitMs);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (const char *limit = std::getenv("LINEO_FUZZ_PLAY_MS"); limit && std::atoll(limit) > 0)
        g_limitMs = std::atoll(limit);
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
    playTimed(player, QSize(64, 48));
    QSize natural = player.sizeAt(96);
    if (natural.width() > 1024 || natural.height() > 1024)
        natural.scale(1024, 1024, Qt::KeepAspectRatio);
    playTimed(player, natural.expandedTo(QSize(1, 1)));
    return 0;
}
