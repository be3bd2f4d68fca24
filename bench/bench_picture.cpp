// Decoding a stored picture and reading a note: the card and the search do it again on every
// move in a list, so each must take well under a frame.
#include "db/picture/imgdb.h"
#include "db/richtext/rtfreader.h"
#include "wmf/wmfwriter.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

QByteArray encoded(const char *format, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, Qt::darkRed);
    g.setColorAt(1, Qt::yellow);
    p.fillRect(image.rect(), g);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// A coat of arms as drawing programs store them: a few hundred shapes and a motto.
QByteArray coatOfArms()
{
    WmfWriter w(QRect(0, 0, 4000, 5000));
    w.setMapMode(WmfWriter::MapAnisotropic);
    w.setWindowOrg(0, 0);
    w.setWindowExt(4000, 5000);
    for (int i = 0; i < 300; ++i) {
        const int brush = w.createBrush(WmfWriter::BrushSolid, qRgb(i % 255, 80, 255 - i % 255));
        w.selectObject(brush);
        QPolygon shield;
        for (int k = 0; k < 12; ++k)
            shield << QPoint(200 + (i * 37 + k * 311) % 3600, 200 + (i * 53 + k * 197) % 4400);
        w.polygon(shield);
        w.deleteObject(brush);
    }
    const int font = w.createFont(-300, 700, false, false, WmfWriter::RussianCharset, u"Times New Roman"_s);
    w.selectObject(font);
    w.textOut(400, 4500, u"Герб Великого княжества Московского"_s);
    return w.finish();
}

QByteArray note()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Times New Roman;}}"
                     "{\\colortbl ;\\red128\\green0\\blue0;}\\viewkind4\\uc1\\pard\\f0\\fs24 ";
    for (int i = 0; i < 200; ++i)
        rtf += "\\b \\'c8\\'e2\\'e0\\'ed\\b0  \\i \\'c2\\'e0\\'f1\\'e8\\'eb\\'fc\\'e5\\'e2\\'e8\\'f7\\i0  "
               "\\cf1 \\'e2\\'e5\\'ed\\'f7\\'e0\\'eb\\'f1\\'ff \\'ed\\'e0 \\'f6\\'e0\\'f0\\'f1\\'f2\\'e2\\'ee\\cf0\\par\r\n";
    return rtf + "}";
}

void decode(benchmark::State &state, const QByteArray &bytes)
{
    ImgDB::setMessageHandler([](const QString &) {});
    for (auto _ : state) {
        Picture p;
        ImgDB::LoadImgFromField(p, QVariant(bytes));
        benchmark::DoNotOptimize(p.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_DecodeJpeg640x480(benchmark::State &state) { decode(state, encoded("JPEG", QSize(640, 480))); }
void BM_DecodeBmp640x480(benchmark::State &state) { decode(state, encoded("BMP", QSize(640, 480))); }
void BM_DecodeMetafile(benchmark::State &state) { decode(state, coatOfArms()); }

// Drawing the coat of arms at its natural size, as a preview does.
void BM_RenderMetafile(benchmark::State &state)
{
    const Picture arms = ImgDB::decode(coatOfArms());
    for (auto _ : state)
        benchmark::DoNotOptimize(arms.toImage(arms.size()));
}

void BM_ReadNote(benchmark::State &state)
{
    const QByteArray rtf = note();
    for (auto _ : state) {
        QTextDocument document;
        RtfReader::read(rtf, document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}

BENCHMARK(BM_DecodeJpeg640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBmp640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMetafile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderMetafile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNote)->Unit(benchmark::kMillisecond);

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
