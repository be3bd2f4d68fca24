// The photo viewer showing a camera-sized JPEG of about 5 MB: from the card's request to the
// picture painted on the screen, and from a click on the navigator to the next one painted.
#include "db/picture/imgdb.h"
#include "viewer/picturebrowser.h"
#include "viewer/ui/tffotoview.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QToolBar>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

// A 4000 x 3000 picture with the fine detail of a photograph: smooth shapes under grain. The
// grain is raised until the file reaches 5 MB.
QByteArray cameraJpeg(qsizetype wanted = 5 * 1024 * 1024)
{
    const QSize size(4000, 3000);
    QImage base(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(base.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double s = std::sin(x * 0.004) * std::cos(y * 0.006);
            line[x] = qRgb(int(120 + 90 * s), int(100 + 60 * std::sin(x * 0.01 + y * 0.002)), int(90 + 80 * (y / 3000.0)));
        }
    }
    QByteArray bytes;
    quint32 seed = 7;
    for (int grain = 4; grain <= 128; grain += 4) {
        QImage image = base;
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int d = int(seed >> 24) % grain - grain / 2;
                const QRgb c = line[x];
                line[x] = qRgb(qBound(0, qRed(c) + d, 255), qBound(0, qGreen(c) + d, 255), qBound(0, qBlue(c) + d, 255));
            }
        }
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 92);
        if (bytes.size() >= wanted)
            break;
    }
    return bytes;
}

class Card : public PictureBrowser
{
public:
    explicit Card(std::vector<QByteArray> pictures) : m_pictures(std::move(pictures)) {}
    QString caption() const override { return u"Иван Васильевич Грозный"_s; }
    int count() const override { return int(m_pictures.size()); }
    int position() const override { return m_position; }
    void setPosition(int k) override { m_position = k; }
    QVariant foto() const override { return m_pictures[size_t(m_position - 1)]; }
    QString memos() const override { return u"Портрет"_s; }
    void PrevImgFromBase() override {}

private:
    std::vector<QByteArray> m_pictures;
    int m_position = 1;
};

// Counts the paintings of the picture area.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

const QByteArray &picture()
{
    static const QByteArray bytes = cameraJpeg();
    return bytes;
}

struct Viewer
{
    Viewer()
    {
        view.setPictureFolder(folder.path());
        view.findChild<QWidget *>(u"FotoImage"_s)->installEventFilter(&counter);
    }
    int paints() const { return counter.paints; }
    // Until the picture area has been painted after the count `since` (at most 10 s).
    bool waitForPaint(int since)
    {
        QElapsedTimer timer;
        timer.start();
        while (counter.paints == since && timer.elapsed() < 10000)
            QCoreApplication::processEvents();
        return counter.paints > since;
    }
    QTemporaryDir folder;
    TFFotoView view;
    PaintCounter counter;
};

// The card asks for the viewer: bound, filled, shown, painted.
void BM_ShowFiveMegabyteJpeg(benchmark::State &state)
{
    Viewer viewer;
    Card card({picture()});
    for (auto _ : state) {
        const int since = viewer.paints();
        viewer.view.bind(&card);
        viewer.view.show();
        if (!viewer.waitForPaint(since))
            state.SkipWithError("the picture was not painted");
        state.PauseTiming();
        viewer.view.close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["MB"] = double(picture().size()) / (1024 * 1024);
}

// A click on "Следующая" between two such pictures.
void BM_NextFiveMegabyteJpeg(benchmark::State &state)
{
    Viewer viewer;
    Card card({picture(), picture()});
    viewer.view.bind(&card);
    viewer.view.show();
    viewer.waitForPaint(0);
    auto *next = viewer.view.findChild<QAction *>(u"nbNext"_s);
    auto *first = viewer.view.findChild<QAction *>(u"nbFirst"_s);
    for (auto _ : state) {
        const int since = viewer.paints();
        (card.position() == 1 ? next : first)->trigger();
        if (!viewer.waitForPaint(since))
            state.SkipWithError("the picture was not painted");
    }
    viewer.view.close();
}

// Resizing the window with the picture scaled to it: each size scales the picture again.
void BM_ResizeScaledFiveMegabyteJpeg(benchmark::State &state)
{
    Viewer viewer;
    Card card({picture()});
    viewer.view.bind(&card);
    viewer.view.show();
    viewer.waitForPaint(0);
    viewer.view.findChild<QCheckBox *>(u"StretchChkBox"_s)->click();
    int step = 0;
    for (auto _ : state) {
        const int since = viewer.paints();
        viewer.view.resize(800 + (step++ % 2) * 40, 600);
        if (!viewer.waitForPaint(since))
            state.SkipWithError("the picture was not painted");
    }
    viewer.view.close();
}

BENCHMARK(BM_ShowFiveMegabyteJpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NextFiveMegabyteJpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ResizeScaledFiveMegabyteJpeg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ImgDB::setMessageHandler([](const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
