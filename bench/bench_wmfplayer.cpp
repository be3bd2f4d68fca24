// Playing metafiles: the costly pictures of the player's tests (tests/picture/
// costlypictures.h), each of which QPainter alone would fill for seconds to minutes, at the
// natural size (view 0), at four times it (1) and at four times it seen through a 250x250
// image (2); and the costliest coat of arms of the shipped database at its natural size,
// at 1024 and at 4096 pixels high. Every play should end well within 100 ms; the counters
// give the estimated fill work (millions of units of about a nanosecond) and the shapes
// left out.
#include "db/picture/wmfplayer.h"
#include "picture/costlypictures.h"

#include "armsblazon.h"
#include "armspainter.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace lineo;

namespace {

void play(benchmark::State &state, const QByteArray &bytes, const QSize &size, const QSize &device)
{
    WmfPlayer player;
    if (!player.load(bytes)) {
        state.SkipWithError("not a metafile");
        return;
    }
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    WmfPlayer::PlayStats stats;
    for (auto _ : state) {
        state.PauseTiming();
        image.fill(Qt::transparent);
        state.ResumeTiming();
        QPainter painter(&image);
        stats = player.play(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    state.counters["fillM"] = double(stats.fillWork) / 1e6;
    state.counters["skipped"] = stats.skipped;
}

void BM_CostlyPicture(benchmark::State &state)
{
    const costly::Case c = costly::cases().at(size_t(state.range(0)));
    const int view = int(state.range(1));
    const int side = view ? 4 * costly::Side : costly::Side;
    state.SetLabel(c.name);
    play(state, c.bytes, QSize(side, side), view == 2 ? QSize(250, 250) : QSize(side, side));
}

// Per bend, a bend and a bordure: the sample coat of arms that costs the most to fill, its
// long slanting edges outlined with a wide pen.
QByteArray costliestArms()
{
    mksample::ArmsBlazon arms;
    arms.field = mksample::ArmsBlazon::Tincture::Gules;
    arms.division = mksample::ArmsBlazon::Division::PerBend;
    arms.divisionTincture = mksample::ArmsBlazon::Tincture::Argent;
    arms.charge = mksample::ArmsBlazon::Charge::Bend;
    arms.chargeTincture = mksample::ArmsBlazon::Tincture::Or;
    arms.hasBordure = true;
    arms.bordureTincture = mksample::ArmsBlazon::Tincture::Azure;
    return mksample::ArmsPainter::draw(arms);
}

void BM_CoatOfArms(benchmark::State &state)
{
    const QByteArray bytes = costliestArms();
    WmfPlayer player;
    player.load(bytes);
    const int height = int(state.range(0));
    const QSize size = height ? player.sizeAt().scaled(4096, height, Qt::KeepAspectRatio) : player.sizeAt();
    play(state, bytes, size, size);
}

BENCHMARK(BM_CostlyPicture)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int64_t(costly::cases().size()) - 1, 1), {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoatOfArms)->Arg(0)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
