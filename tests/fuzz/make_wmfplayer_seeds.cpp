// Writes small metafiles that reach each record kind the player draws: mapping, objects,
// shapes, text in two character sets, bitmaps, saved states and clipping; and one of costly
// fills, which the player must cut short.
// Usage: make_wmfplayer_seeds DIR
#include "wmf/wmfwriter.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <functional>

using namespace lineo;

namespace {

bool writeSeed(const QString &dir, const char *name, const std::function<void(WmfWriter &)> &draw,
               int unitsPerInch = 1440)
{
    WmfWriter writer(QRect(0, 0, 1000, 800), unitsPerInch);
    draw(writer);
    QFile file(dir + u'/' + QLatin1String(name) + QStringLiteral(".wmf"));
    return file.open(QIODevice::WriteOnly) && file.write(writer.finish()) > 0;
}


} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_wmfplayer_seeds DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    bool ok = true;
    ok &= writeSeed(dir, "shapes", [](WmfWriter &w) {
        w.setMapMode(WmfWriter::MapAnisotropic);
        w.setWindowOrg(0, 0);
        w.setWindowExt(1000, 800);
        w.selectObject(w.createPen(WmfWriter::PenDash, 0, qRgb(200, 0, 0)));
        w.selectObject(w.createBrush(WmfWriter::BrushHatched, qRgb(0, 0, 200), 5));
        w.setBkMode(WmfWriter::Opaque);
        w.rectangle(QRect(10, 10, 300, 200));
        w.roundRect(QRect(320, 10, 300, 200), 60, 40);
        w.ellipse(QRect(640, 10, 300, 200));
        w.arc(QRect(10, 300, 200, 200), QPoint(210, 400), QPoint(110, 300));
        w.pie(QRect(250, 300, 200, 200), QPoint(450, 400), QPoint(350, 300));
        w.chord(QRect(500, 300, 200, 200), QPoint(700, 400), QPoint(600, 300));
        w.setPolyFillMode(WmfWriter::Winding);
        w.polygon(QPolygon({QPoint(800, 300), QPoint(900, 500), QPoint(750, 380), QPoint(950, 380), QPoint(800, 500)}));
        w.polyPolygon({QPolygon(QRect(10, 600, 100, 100)), QPolygon(QRect(30, 620, 40, 40))});
        w.polyline(QPolygon({QPoint(200, 600), QPoint(300, 700), QPoint(400, 600)}));
        w.moveTo(500, 600);
        w.lineTo(600, 700);
        w.record(0x061D, WmfWriter::words({0x0021, 0x00F0, 50, 50, 700, 700})); // PatBlt
    });
    ok &= writeSeed(dir, "text", [](WmfWriter &w) {
        w.setWindowOrg(0, 800);
        w.setWindowExt(1000, -800);
        const int ru = w.createFont(-60, 700, true, true, WmfWriter::RussianCharset, QStringLiteral("Times New Roman"), 450);
        const int en = w.createFont(80, 400, false, false, WmfWriter::AnsiCharset, QStringLiteral("Courier New"));
        w.selectObject(ru);
        w.setTextColor(qRgb(10, 80, 10));
        w.setTextAlign(WmfWriter::AlignCenter | WmfWriter::AlignBaseline);
        w.textOut(500, 400, QStringLiteral("Герб Москвы"));
        w.selectObject(en);
        w.setTextAlign(WmfWriter::AlignUpdateCp | WmfWriter::AlignBottom);
        w.moveTo(10, 100);
        w.extTextOut(10, 100, QStringLiteral("Arms"), WmfWriter::AnsiCharset, 0x0006, QRect(0, 0, 400, 200));
        w.record(WmfWriter::ExtTextOut, WmfWriter::words({300, 20, 3, 0}) + QByteArray("\xc3\xe5\xf0", 3) + QByteArray(1, '\0')
                                            + WmfWriter::words({40, 40, 40}));
        w.deleteObject(ru);
        w.deleteObject(en);
    });
    ok &= writeSeed(dir, "bitmaps", [](WmfWriter &w) {
        QImage image(5, 3, QImage::Format_RGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                image.setPixel(x, y, qRgb(x * 50, y * 100, 128));
        w.stretchDib(QRect(10, 10, 500, 300), image);
        // An 8-bit palette bitmap through DibBitBlt and SetDIBitsToDevice.
        QByteArray dib = WmfWriter::words({40, 0, 4, 0, 2, 0, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0});
        dib += QByteArray::fromHex("0000ff00 00ff0000 ff000000 ffffff00") + QByteArray::fromHex("00010203 03020100");
        w.record(0x0940, WmfWriter::words({0x0020, 0x00CC, 0, 0, 2, 4, 400, 10}) + dib);
        w.record(0x0D33, WmfWriter::words({0, 2, 0, 0, 0, 2, 4, 400, 600}) + dib);
        w.record(0x0142, WmfWriter::words({5, 0}) + dib); // DibCreatePatternBrush
        w.selectObject(0);
        w.rectangle(QRect(600, 500, 300, 200));
    });
    ok &= writeSeed(dir, "states", [](WmfWriter &w) {
        const int red = w.createBrush(WmfWriter::BrushSolid, qRgb(255, 0, 0));
        w.selectObject(red);
        w.saveDC();
        w.setViewportOrg(100, 100);
        w.setViewportExt(500, 500);
        w.setWindowExt(100, 100);
        w.record(0x0416, WmfWriter::words({90, 90, 10, 10}));  // IntersectClipRect
        w.record(0x0415, WmfWriter::words({60, 60, 40, 40}));  // ExcludeClipRect
        w.record(0x020F, WmfWriter::words({5, 5}));            // OffsetWindowOrg
        w.record(0x0410, WmfWriter::words({2, 1, 2, 1}));      // ScaleWindowExt
        w.selectObject(w.createBrush(WmfWriter::BrushSolid, qRgb(0, 255, 0)));
        w.rectangle(QRect(0, 0, 100, 100));
        w.restoreDC(-1);
        w.setMapMode(7);
        w.record(0x0104, WmfWriter::words({7}));               // SetROP2 XORPEN
        w.ellipse(QRect(200, 200, 400, 300));
        w.deleteObject(red);
        w.record(0x00F7, WmfWriter::words({0x300, 1, 0, 0}));  // CreatePalette
        w.record(0x06FF, QByteArray(20, '\0'));     // CreateRegion
        w.selectObject(1);
    });
    // Costly fills at a natural size of 1000x800 pixels: a self-intersecting polygon with a
    // wide pen, stacked ellipses, glyphs on one spot and a stretched bitmap.
    ok &= writeSeed(dir, "fills", [](WmfWriter &w) {
        w.selectObject(w.createBrush(WmfWriter::BrushSolid, qRgb(0, 0, 200)));
        w.selectObject(w.createPen(WmfWriter::PenSolid, 8, qRgb(200, 0, 0)));
        QPolygon star;
        for (int i = 0; i < 1000; ++i)
            star << QPoint((i * 7919) % 1000, (i * 104729) % 800);
        w.polygon(star);
        for (int i = 0; i < 50; ++i)
            w.ellipse(QRect(0, 0, 1000, 800));
        w.selectObject(w.createFont(-600, 400, false, false, WmfWriter::AnsiCharset, QStringLiteral("Arial")));
        QByteArray text = WmfWriter::words({400, 0, 200, 0}) + QByteArray(200, 'W');
        for (int i = 0; i < 200; ++i)
            text += WmfWriter::words({0});
        w.record(WmfWriter::ExtTextOut, text);
        QImage dot(1, 1, QImage::Format_RGB32);
        dot.fill(qRgb(0, 200, 0));
        for (int i = 0; i < 20; ++i)
            w.stretchDib(QRect(0, 0, 1000, 800), dot);
    }, 96);
    return ok ? 0 : 1;
}
