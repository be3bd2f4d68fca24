// Metafiles written by WmfWriter and played back by WmfPlayer: pixels at known places for
// each primitive, the mapping, saved states and object slots; the text handed to the
// painter; the writer's bytes; damaged, random and costly input; the sample coats of arms.
#include "support/guiapplication.h"

#include "costlypictures.h"
#include "db/picture/wmfplayer.h"
#include "wmf/wmfwriter.h"

#include "armsblazon.h"
#include "armspainter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTextItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace lineo;

namespace {

// Written as alpha, red, green, blue. None is fully transparent and stands for a place where
// nothing was drawn.
constexpr QRgb Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, Black = 0xFF000000,
               White = 0xFFFFFFFF, None = 0x00000000;

// The picture drawn whole: nothing left out for the fill budget.
QImage render(const QByteArray &bytes, QSize size = {100, 100})
{
    WmfPlayer player;
    QString error;
    EXPECT_TRUE(player.load(bytes, &error)) << error.toStdString();
    WmfPlayer::PlayStats stats;
    // One fixed format for all callers, whatever format toImage() draws in.
    const QImage image = player.toImage(size, &stats).convertToFormat(QImage::Format_ARGB32);
    // Because of this check a probe that finds nothing cannot be explained by a shape left out for
    // the budget.
    EXPECT_EQ(stats.skipped, 0);
    return image;
}

// The second colour is the expected one and decides the rule, so the order of the arguments
// matters. If it is transparent, only a low alpha is asked for and the colour is ignored;
// otherwise each channel must be within 48 and the pixel nearly opaque, so an empty pixel does not
// pass for Black.
bool near(QRgb a, QRgb b)
{
    if (qAlpha(b) == 0)
        return qAlpha(a) < 40;
    return std::abs(qRed(a) - qRed(b)) < 48 && std::abs(qGreen(a) - qGreen(b)) < 48
           && std::abs(qBlue(a) - qBlue(b)) < 48 && qAlpha(a) > 200;
}


// Padded to eight digits so that the alpha is visible: None prints as 00000000 and Blue as
// ff0000ff.
std::string hex(QRgb c) { return QString::number(c, 16).rightJustified(8, u'0').toStdString(); }

struct Probe
{
    QPoint at;
    QRgb expected;
};

struct PixelCase
{
    const char *name;
    std::function<void(WmfWriter &)> draw;
    // Pixel positions in the 100x100 image. With an empty list the case is only drawn, not looked
    // at.
    std::vector<Probe> probes;
};

// Fill and outline used by most shapes: a blue brush and a null pen unless a case sets its own.
void blueFill(WmfWriter &w)
{
    // On a fresh writer the brush takes slot 0 and the pen slot 1. Cases that add objects after
    // this start from slot 2.
    w.selectObject(w.createBrush(WmfWriter::BrushSolid, Blue));
    w.selectObject(w.createPen(WmfWriter::PenNull, 0, Black));
}

// The points are joined by skipping neighbours, so the edges cross and wind twice around the
// middle. Alternate leaves the middle empty and Winding fills it, which the probe at (50, 50)
// tells apart; the tips are filled in both modes.
const QPolygon star = QPolygon({QPoint(50, 5), QPoint(76, 85), QPoint(8, 35), QPoint(92, 35), QPoint(24, 85)});

// Each case gets a writer with a 100x100 box and is rendered at 100x100, so one unit is one pixel
// until the case changes the mapping.
const PixelCase pixelCases[] = {
    {"RectangleFillAndPen",
     [](WmfWriter &w) {
         w.selectObject(w.createBrush(WmfWriter::BrushSolid, Blue));
         w.selectObject(w.createPen(WmfWriter::PenSolid, 4, Red));
         // The corners are inclusive, 50 by 30 units. The record stores x + width, so the right
         // edge runs along x 60, and the 4 unit pen centred on it makes the probe at (60, 25) red.
         w.rectangle(QRect(QPoint(10, 10), QPoint(59, 39)));
     },
     {{{30, 25}, Blue}, {{10, 25}, Red}, {{60, 25}, Red}, {{30, 10}, Red}, {{70, 70}, None}, {{5, 5}, None}}},
    {"Ellipse",
     [](WmfWriter &w) { blueFill(w); w.ellipse(QRect(10, 20, 80, 60)); },
     {{{50, 50}, Blue}, {{12, 50}, Blue}, {{14, 24}, None}, {{86, 76}, None}, {{50, 15}, None}}},
    {"StarAlternate",
     [](WmfWriter &w) { blueFill(w); w.setPolyFillMode(WmfWriter::Alternate); w.polygon(star); },
     {{{50, 50}, None}, {{50, 15}, Blue}, {{15, 37}, Blue}, {{5, 90}, None}}},
    {"StarWinding",
     [](WmfWriter &w) { blueFill(w); w.setPolyFillMode(WmfWriter::Winding); w.polygon(star); },
     {{{50, 50}, Blue}, {{50, 15}, Blue}, {{15, 37}, Blue}, {{5, 90}, None}}},
    // Counter-clockwise on the device from three o'clock to twelve: the upper right quarter.
    {"PieCounterClockwise",
     [](WmfWriter &w) { blueFill(w); w.pie(QRect(0, 0, 100, 100), QPoint(100, 50), QPoint(50, 0)); },
     {{{75, 25}, Blue}, {{25, 25}, None}, {{25, 75}, None}, {{75, 75}, None}}},
    {"PieSwappedEndsTakesTheRest",
     [](WmfWriter &w) { blueFill(w); w.pie(QRect(0, 0, 100, 100), QPoint(50, 0), QPoint(100, 50)); },
     {{{75, 25}, None}, {{25, 25}, Blue}, {{25, 75}, Blue}, {{75, 75}, Blue}}},
    {"Chord",
     [](WmfWriter &w) { blueFill(w); w.chord(QRect(0, 0, 100, 100), QPoint(100, 50), QPoint(50, 0)); },
     {{{80, 20}, Blue}, {{65, 35}, None}, {{25, 75}, None}}},
    {"Arc",
     [](WmfWriter &w) {
         w.selectObject(w.createPen(WmfWriter::PenSolid, 5, Red));
         // The same ends as the pie, so only the upper right quarter is drawn. Its middle is at 50
         // + 50 * 0.707 = 85 and 15; the centre stays empty because an arc has no fill.
         w.arc(QRect(0, 0, 100, 100), QPoint(100, 50), QPoint(50, 0));
     },
     {{{85, 15}, Red}, {{15, 85}, None}, {{15, 15}, None}, {{50, 50}, None}}},
    {"RoundRect",
     [](WmfWriter &w) { blueFill(w); w.roundRect(QRect(10, 10, 80, 80), 40, 40); },
     {{{50, 50}, Blue}, {{50, 12}, Blue}, {{12, 50}, Blue}, {{12, 12}, None}, {{88, 88}, None}}},
    {"PolylineAndLineTo",
     [](WmfWriter &w) {
         w.selectObject(w.createPen(WmfWriter::PenSolid, 4, Red));
         w.polyline(QPolygon({QPoint(10, 30), QPoint(90, 30)}));
         // Only sets where lineTo starts. The line must not be joined to the polyline above, so
         // (50, 40) and (50, 45) stay empty.
         w.moveTo(50, 50);
         w.lineTo(50, 90);
     },
     {{{50, 30}, Red}, {{50, 40}, None}, {{50, 70}, Red}, {{60, 70}, None}, {{50, 45}, None}}},
    {"PolyPolygonHole",
     [](WmfWriter &w) {
         blueFill(w);
         // Both rings go into one record and run the same way round. The hole therefore depends on
         // the alternate fill that applies when no mode is set; a winding fill would cover it.
         w.polyPolygon({QPolygon(QRect(10, 10, 80, 80)), QPolygon(QRect(40, 40, 20, 20))});
     },
     {{{20, 20}, Blue}, {{50, 50}, None}, {{95, 95}, None}}},
    {"NullPenAndBrushDrawNothing",
     [](WmfWriter &w) {
         // Blue and Red are given to the null brush and pen on purpose: if the style were
         // overlooked, the probes would show the colour.
         w.selectObject(w.createBrush(WmfWriter::BrushNull, Blue));
         w.selectObject(w.createPen(WmfWriter::PenNull, 3, Red));
         w.rectangle(QRect(10, 10, 80, 80));
     },
     {{{50, 50}, None}, {{10, 50}, None}}},
    {"WindowExtScales",
     [](WmfWriter &w) {
         w.setMapMode(WmfWriter::MapAnisotropic);
         w.setWindowOrg(0, 0);
         // 1000 units now span 100 pixels, so the rectangle from 100 to 500 lands on pixels 10 to
         // 50.
         w.setWindowExt(1000, 1000);
         blueFill(w);
         w.rectangle(QRect(100, 100, 400, 400));
     },
     {{{30, 30}, Blue}, {{55, 55}, None}, {{5, 5}, None}}},
    {"WindowOrgShifts",
     [](WmfWriter &w) {
         w.setWindowOrg(500, 500);
         // The extent equals the box and keeps the scale at 1, so only the origin is at work: 500
         // becomes 0 and the rectangle covers pixels 0 to 20.
         w.setWindowExt(100, 100);
         blueFill(w);
         w.rectangle(QRect(500, 500, 20, 20));
     },
     {{{10, 10}, Blue}, {{30, 30}, None}}},
    // y up: logical (10, 10)-(30, 30) lands at the bottom left of the picture.
    {"NegativeWindowExtFlipsY",
     [](WmfWriter &w) {
         w.setWindowOrg(0, 100);
         // With origin 100 and extent -100 a logical y becomes 100 - y, so 10 to 30 lands on
         // pixels 70 to 90.
         w.setWindowExt(100, -100);
         blueFill(w);
         w.rectangle(QRect(10, 10, 20, 20));
     },
     {{{20, 80}, Blue}, {{20, 20}, None}}},
    // Still counter-clockwise on the device when the mapping flips y.
    {"PieDirectionUnderFlip",
     [](WmfWriter &w) {
         w.setWindowOrg(0, 100);
         w.setWindowExt(100, -100);
         blueFill(w);
         // The end point (50, 100) is flipped to (50, 0) on the device, so the same upper right
         // quarter is expected as in the case without a flip.
         w.pie(QRect(0, 0, 100, 100), QPoint(100, 50), QPoint(50, 100));
     },
     {{{75, 25}, Blue}, {{25, 25}, None}, {{25, 75}, None}, {{75, 75}, None}}},
    {"SaveRestoreBrush",
     [](WmfWriter &w) {
         w.selectObject(w.createPen(WmfWriter::PenNull, 0, Black));
         w.selectObject(w.createBrush(WmfWriter::BrushSolid, Red));
         w.saveDC();
         w.selectObject(w.createBrush(WmfWriter::BrushSolid, Blue));
         w.rectangle(QRect(0, 0, 50, 100));
         // A negative number counts back from the latest save, so -1 takes the state saved just
         // before. The left half was painted blue in between, the right half must be red again.
         w.restoreDC(-1);
         w.rectangle(QRect(50, 0, 50, 100));
     },
     {{{25, 50}, Blue}, {{75, 50}, Red}}},
    {"RestoreAbsoluteLevel",
     [](WmfWriter &w) {
         w.selectObject(w.createPen(WmfWriter::PenNull, 0, Black));
         w.selectObject(w.createBrush(WmfWriter::BrushSolid, Red));
         w.saveDC(); // level 1: red
         w.selectObject(w.createBrush(WmfWriter::BrushSolid, Green));
         w.saveDC(); // level 2: green
         w.selectObject(w.createBrush(WmfWriter::BrushSolid, Blue));
         // A positive number names a level from the bottom. Level 1 skips over the green state of
         // level 2, so a player that restored only the latest save would paint green.
         w.restoreDC(1);
         w.rectangle(QRect(0, 0, 100, 100));
     },
     {{{50, 50}, Red}}},
    {"SaveRestorePenAndMapping",
     [](WmfWriter &w) {
         w.selectObject(w.createBrush(WmfWriter::BrushNull, Black));
         w.selectObject(w.createPen(WmfWriter::PenSolid, 4, Red));
         w.saveDC();
         w.selectObject(w.createPen(WmfWriter::PenNull, 0, Black));
         // If this extent outlived the restore, the line would shrink to run from (1, 5) to (9,
         // 5), which the probe at (5, 5) watches for.
         w.setWindowExt(1000, 1000);
         w.restoreDC(-1);
         w.moveTo(10, 50);
         w.lineTo(90, 50);
     },
     {{{50, 50}, Red}, {{5, 5}, None}}},
    // The deleted pen's slot 0 goes to the green brush, so selecting 0 selects green.
    {"SlotReuseAfterDelete",
     [](WmfWriter &w) {
         const int pen = w.createPen(WmfWriter::PenNull, 0, Black);
         const int red = w.createBrush(WmfWriter::BrushSolid, Red);
         w.selectObject(pen);
         w.selectObject(red);
         // Deleted while it is still selected. That frees slot 0, and the brush created next has
         // to get it in the writer and in the player alike.
         w.deleteObject(pen);
         const int green = w.createBrush(WmfWriter::BrushSolid, Green);
         EXPECT_EQ(green, pen);
         w.selectObject(w.createPen(WmfWriter::PenNull, 0, Black));
         // Selects by the bare number. A player that kept the old pen in slot 0, or put the green
         // brush elsewhere, would leave another brush selected and miss the green.
         w.selectObject(0);
         w.rectangle(QRect(0, 0, 100, 100));
     },
     {{{50, 50}, Green}}},
    {"PlaceholdersTakeSlots",
     [](WmfWriter &w) {
         // The palette itself has no part in the drawing, but it must use up a slot, or the
         // numbers of all later objects would be off by one.
         w.record(0x00F7, QByteArray::fromHex("0003 0100 00000000")); // CreatePalette: slot 0
         w.selectObject(w.createPen(WmfWriter::PenNull, 0, Black));  // slot 1
         w.createBrush(WmfWriter::BrushSolid, Green);                 // slot 2
         // Slot 2 is the green brush only if the palette has been counted; without it the brush
         // would sit in slot 1.
         w.record(WmfWriter::SelectObject, QByteArray::fromHex("0200"));
         w.rectangle(QRect(0, 0, 100, 100));
     },
     {{{50, 50}, Green}}},
    {"ClipRectangles",
     [](WmfWriter &w) {
         blueFill(w);
         // Metafile records store their parameters last first: bottom 90, right 90, top 10, left
         // 10.
         w.record(0x0416, QByteArray::fromHex("5a005a000a000a00")); // IntersectClipRect 10,10,90,90
         // Cuts a hole into the clip left by the record before, so a square ring remains: (20, 20)
         // is painted and (50, 50) is not.
         w.record(0x0415, QByteArray::fromHex("3c003c0028002800")); // ExcludeClipRect 40,40,60,60
         w.rectangle(QRect(0, 0, 100, 100));
     },
     {{{5, 5}, None}, {{20, 20}, Blue}, {{50, 50}, None}, {{95, 50}, None}}},
    // Logical (30, 30)-(60, 60) scaled by 1e9 lies far beyond int: held at the edge, the clip
    // still lies off the picture.
    {"ClipUnderAHugeMapping",
     [](WmfWriter &w) {
         blueFill(w);
         w.setWindowExt(1, 1);
         w.record(0x0412, WmfWriter::words({1, 32767, 1, 32767})); // ScaleViewportExt
         // A parameter is a 16-bit word, so the scale is reached in two records: 32767 * 300 is
         // about 9.8 million, and the window of one unit across 100 pixels brings it to about 1e9
         // pixels per unit.
         w.record(0x0412, WmfWriter::words({1, 300, 1, 300}));
         w.record(0x0416, WmfWriter::words({60, 60, 30, 30}));     // IntersectClipRect 30,30,60,60
         // The mapping returns to one pixel per unit, so the rectangle would fill the picture. The
         // clip was placed on the device under the old mapping and does not move back with it.
         w.setWindowExt(100, 100);
         w.setViewportExt(100, 100);
         w.rectangle(QRect(0, 0, 100, 100));
     },
     {{{50, 50}, None}, {{2, 2}, None}}},
    {"PatBltWithBrush",
     [](WmfWriter &w) {
         w.selectObject(w.createBrush(WmfWriter::BrushSolid, Green));
         // The raster operation 0x00F00021, PATCOPY, is stored low word first; height, width, y
         // and x follow.
         w.record(0x061D, QByteArray::fromHex("2100f000" "1400" "1400" "0a00" "0a00")); // 20x20 at 10,10
     },
     {{{20, 20}, Green}, {{35, 35}, None}}},
    {"ExtTextOutOpaqueRectangle",
     [](WmfWriter &w) {
         w.setBkColor(Green);
         // With no text and the opaque option, 0x0002, only the rectangle is painted, in the
         // background colour and without a brush.
         w.extTextOut(0, 0, QString(), WmfWriter::RussianCharset, 0x0002, QRect(10, 10, 30, 30));
     },
     {{{20, 20}, Green}, {{45, 45}, None}}},
    {"HatchOpaqueBackground",
     [](WmfWriter &w) {
         w.selectObject(w.createPen(WmfWriter::PenNull, 0, Black));
         // In opaque mode the gaps between the hatch lines take the background colour, so both
         // colours have to appear.
         w.setBkMode(WmfWriter::Opaque);
         w.setBkColor(Green);
         w.selectObject(w.createBrush(WmfWriter::BrushHatched, Red, 4));
         w.rectangle(QRect(0, 0, 100, 100));
     },
     {}}, // checked by HatchCoversWithBothColours below
};

// Found by GoogleTest through the argument's type; it prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const PixelCase &c, std::ostream *os) { *os << c.name; }

class PixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelTest, ColoursAtProbes)
{
    WmfWriter writer(QRect(0, 0, 100, 100));
    GetParam().draw(writer);
    const QImage image = render(writer.finish());
    // All probes are checked even after one has failed, and each failure prints its own place and
    // colours.
    for (const Probe &probe : GetParam().probes) {
        const QRgb got = image.pixel(probe.at);
        EXPECT_TRUE(near(got, probe.expected)) << "at " << probe.at.x() << "," << probe.at.y() << ": got "
                                               << hex(got) << ", expected " << hex(probe.expected);
    }
}

// Each instance is called after its case, as in Primitives/PixelTest.ColoursAtProbes/RoundRect.
// The names must therefore be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Primitives, PixelTest, ::testing::ValuesIn(pixelCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WmfPlayer, HatchCoversWithBothColours)
{
    WmfWriter writer(QRect(0, 0, 100, 100));
    // Takes the drawing from the table by its name. If the case were renamed there, nothing would
    // be drawn and the counts below would fail.
    for (const PixelCase &c : pixelCases)
        if (QLatin1String(c.name) == QLatin1String("HatchOpaqueBackground"))
            c.draw(writer);
    const QImage image = render(writer.finish());
    int red = 0, green = 0, other = 0;
    // Looks at 80 x 80 = 6400 pixels and leaves out a border of 10.
    for (int y = 10; y < 90; ++y)
        for (int x = 10; x < 90; ++x) {
            const QRgb c = image.pixel(x, y);
            (near(c, Red) ? red : near(c, Green) ? green : other)++;
        }
    // Pixels where the colours blend are counted as other, which has no limit of its own; the
    // lines and the ground only have to reach their least counts.
    EXPECT_GT(red, 300);
    EXPECT_GT(green, 3000);
}

// Along a horizontal line: ink with gaps for the dash styles, none without a pen.
TEST(WmfPlayer, PenStyles)
{
    struct StyleCase { int style; bool ink; bool gaps; } cases[] = {
        {WmfWriter::PenSolid, true, false}, {WmfWriter::PenDash, true, true}, {WmfWriter::PenDot, true, true},
        {WmfWriter::PenDashDot, true, true}, {WmfWriter::PenDashDotDot, true, true}, {WmfWriter::PenNull, false, false},
    };
    for (const StyleCase &c : cases) {
        SCOPED_TRACE(c.style);
        WmfWriter writer(QRect(0, 0, 100, 100));
        // Opaque mode would paint the gaps of a dashed line with the background colour, and the
        // alpha could no longer tell ink from gap.
        writer.setBkMode(WmfWriter::Transparent);
        writer.selectObject(writer.createPen(c.style, 0, Black));
        writer.moveTo(0, 50);
        writer.lineTo(100, 50);
        const QImage image = render(writer.finish());
        int inked = 0;
        // Samples 90 pixels and keeps 5 away from either end, where the line may begin or stop
        // within a pixel.
        for (int x = 5; x < 95; ++x)
            inked += qAlpha(image.pixel(x, 50)) > 100 ? 1 : 0;
        EXPECT_EQ(inked > 0, c.ink);
        // A solid line may miss up to 2 of the 90 pixels. Fewer than 88 means gaps, while no ink
        // at all counts as no pen and not as gaps.
        EXPECT_EQ(inked > 0 && inked < 88, c.gaps) << inked;
    }
}

// A 2x2 bitmap stretched over 40x40 units: each quarter in its colour, upright.
TEST(WmfPlayer, StretchedBitmapUpright)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, Red);
    image.setPixel(1, 0, Green);
    image.setPixel(0, 1, Blue);
    image.setPixel(1, 1, White);
    // Both mappings aim at the same device square from 20 to 60: in the scaled window 40 to 120
    // units are halved. The same probes can therefore serve for both.
    struct Mapping { const char *name; std::function<void(WmfWriter &)> set; QRect dest; } mappings[] = {
        {"identity", [](WmfWriter &) {}, QRect(20, 20, 40, 40)},
        {"scaled window", [](WmfWriter &w) { w.setWindowExt(200, 200); }, QRect(40, 40, 80, 80)},
    };
    for (const Mapping &m : mappings) {
        SCOPED_TRACE(m.name);
        WmfWriter writer(QRect(0, 0, 100, 100));
        m.set(writer);
        writer.stretchDib(m.dest, image);
        const QImage out = render(writer.finish());
        // The probes are the centres of the four quarters, which are 20 pixels wide, so smoothing
        // along their borders does not reach them. A flip in either direction would swap two of
        // the colours.
        EXPECT_TRUE(near(out.pixel(30, 30), Red)) << hex(out.pixel(30, 30));
        EXPECT_TRUE(near(out.pixel(50, 30), Green)) << hex(out.pixel(50, 30));
        EXPECT_TRUE(near(out.pixel(30, 50), Blue)) << hex(out.pixel(30, 50));
        EXPECT_TRUE(near(out.pixel(50, 50), White)) << hex(out.pixel(50, 50));
        EXPECT_TRUE(near(out.pixel(10, 10), None));
        EXPECT_TRUE(near(out.pixel(70, 70), None));
    }
}

// A 2x2 bitmap, top row red and bottom row blue, by depth, row order, header kind and
// colour table, through each bitmap record, onto logical (1, 1)-(3, 3) of a 5x5 window:
// the top row's pixels at y 30, the bottom row's at y 50.
struct BitmapCase
{
    const char *name;
    int bpp;
    // Written as a negative height in the header, with the top row stored first.
    bool topDown = false;
    bool coreHeader = false; // BITMAPCOREHEADER: 12 bytes, RGB triples
    int colorsUsed = 0;      // above 8 bpp: an optional colour table before the bits
    quint16 record = 0x0B41; // DibStretchBlt
    // On a bottom-up bitmap StretchDIB counts the source y from the bottom, so srcY 1 with srcH 1
    // is the red top row; on a top-down bitmap that row is srcY 0.
    int srcY = 0, srcH = 2;  // in the record's sense of the source y
    // What the probes at y 30 and y 50 have to show; a record that copies a single row gives the
    // same colour twice, or None below it.
    QRgb top = Red, bottom = Blue;
};

// Builds a whole bitmap in memory order: header, colour table if there is one, then the rows. Two
// pixels are the width throughout.
QByteArray twoRowDib(const BitmapCase &c)
{
    // Rows are padded to 4 bytes: two pixels take 4 bytes at 1, 4 and 8 bits, and 8 bytes at 24
    // bits, where 6 are used.
    const int stride = ((2 * c.bpp + 31) / 32) * 4;
    QByteArray dib;
    auto u16 = [&](int v) { dib.append(char(v & 0xFF)); dib.append(char((v >> 8) & 0xFF)); };
    // Takes a signed 64-bit value so that a negative height splits correctly: -2 becomes the words
    // FFFE and FFFF.
    auto u32 = [&](qint64 v) { u16(int(v & 0xFFFF)); u16(int((v >> 16) & 0xFFFF)); };
    const int rows = c.topDown ? -2 : 2;
    if (c.coreHeader) {
        // The core header has 16-bit sizes and no sign for the row order, so the cases do not
        // combine it with topDown.
        u32(12); u16(2); u16(rows); u16(1); u16(c.bpp);
    } else {
        // For 8 bits and fewer colorsUsed stays 0 in the cases, which means a full table of 2^bpp
        // entries; the loop below writes just that many.
        u32(40); u32(2); u32(rows); u16(1); u16(c.bpp); u32(0); u32(0); u32(0); u32(0); u32(c.colorsUsed); u32(0);
    }
    auto entry = [&](QRgb rgb) {
        dib.append(char(qBlue(rgb))); dib.append(char(qGreen(rgb))); dib.append(char(qRed(rgb)));
        // The fourth byte belongs only to the table of the longer header. With a wrong entry size
        // each colour after the first would be read from the wrong place.
        if (!c.coreHeader)
            dib.append('\0');
    };
    if (c.bpp <= 8) {
        // Index 0 is blue, so a row of zero bytes is already a blue row and only the red one has
        // to be written.
        for (int i = 0; i < (1 << c.bpp); ++i)
            entry(i == 1 ? Red : i == 0 ? Blue : Black);
    } else {
        // Above 8 bits the table is optional and must be skipped. Its entries are green, so a
        // player that took them for pixels would show a colour that belongs to neither row.
        for (int i = 0; i < c.colorsUsed; ++i)
            entry(Green);
    }
    auto row = [&](bool red) {
        QByteArray r(stride, '\0');
        for (int x = 0; x < 2; ++x) {
            // The leftmost pixel is the highest bit, so two red pixels give 0x80 | 0x40 = 0xC0.
            if (c.bpp == 1 && red) r[0] = char(uchar(r[0]) | (0x80 >> x));
            // Two pixels share one byte, 4 bits each, both with index 1.
            if (c.bpp == 4 && red) r[0] = char(0x11);
            if (c.bpp == 8 && red) r[x] = 1;
            // Pixels are stored blue, green, red, so byte 0 or byte 2 is set to 255. At 32 bits
            // the fourth byte stays 0.
            if (c.bpp >= 24) { const int b = c.bpp / 8; r[b * x] = char(red ? 0 : 255); r[b * x + 2] = char(red ? 255 : 0); }
        }
        return r;
    };
    // A bottom-up bitmap starts with its lowest row, so the blue row comes first.
    dib += c.topDown ? row(true) + row(false) : row(false) + row(true);
    return dib;
}

TEST(WmfPlayer, BitmapRecords)
{
    constexpr quint16 StretchDib = WmfWriter::StretchDib, SetDibToDev = 0x0D33, DibBitBlt = 0x0940;
    const BitmapCase cases[] = {
        {"1 bpp", 1},
        {"4 bpp", 4},
        {"8 bpp", 8},
        {"8 bpp top-down", 8, true},
        {"24 bpp", 24},
        {"32 bpp", 32},
        {"32 bpp top-down", 32, true},
        {"24 bpp with a colour table", 24, false, false, 2},
        {"core header through DibBitBlt", 24, false, true, 0, DibBitBlt},
        {"core header 1 bpp", 1, false, true},
        {"StretchDIB whole", 8, false, false, 0, StretchDib},
        {"StretchDIB top row of bottom-up", 8, false, false, 0, StretchDib, 1, 1, Red, Red},
        {"StretchDIB top row of top-down", 8, true, false, 0, StretchDib, 0, 1, Red, Red},
        {"StretchDIB bottom row of top-down", 8, true, false, 0, StretchDib, 1, 1, Blue, Blue},
        {"SetDIBitsToDevice top row of bottom-up", 8, false, false, 0, SetDibToDev, 1, 1, Red, None},
        {"SetDIBitsToDevice top row of top-down", 8, true, false, 0, SetDibToDev, 0, 1, Red, None},
        {"DibBitBlt top-down", 8, true, false, 0, DibBitBlt},
    };
    for (const BitmapCase &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray params;
        auto p16 = [&](int v) { params.append(char(v & 0xFF)); params.append(char((v >> 8) & 0xFF)); };
        // The low word comes first: 0x0020 and 0x00CC make up 0x00CC0020.
        auto rop = [&] { p16(0x0020); p16(0x00CC); }; // SRCCOPY
        // Each record has its own set of parameters, stored last first, so each list ends with the
        // destination y and x, both 1. Only the StretchDIB and SetDIBitsToDevice records carry a
        // word for the use of the colour table.
        switch (c.record) {
        case StretchDib: rop(); p16(0); p16(c.srcH); p16(2); p16(c.srcY); p16(0); p16(2); p16(2); p16(1); p16(1); break;
        // This record has no destination size; the size of the source serves for it. With srcH 1
        // only y 20 to 40 is covered, which is why two cases expect None at the lower probe.
        case SetDibToDev: p16(0); p16(2); p16(0); p16(c.srcY); p16(0); p16(c.srcH); p16(2); p16(1); p16(1); break;
        case DibBitBlt: rop(); p16(c.srcY); p16(0); p16(c.srcH); p16(2); p16(1); p16(1); break;
        default: rop(); p16(c.srcH); p16(2); p16(c.srcY); p16(0); p16(2); p16(2); p16(1); p16(1); break;
        }
        params += twoRowDib(c);
        WmfWriter writer(QRect(0, 0, 100, 100));
        // 5 units across 100 pixels make 20 pixels per unit, so each bitmap pixel becomes a 20x20
        // square.
        writer.setWindowExt(5, 5);
        writer.record(c.record, params);
        const QImage out = render(writer.finish());
        // x 40 is the border between the two pixels of a row. They have the same colour, so
        // smoothing between them does no harm.
        EXPECT_TRUE(near(out.pixel(40, 30), c.top)) << hex(out.pixel(40, 30));
        EXPECT_TRUE(near(out.pixel(40, 50), c.bottom)) << hex(out.pixel(40, 50));
        EXPECT_TRUE(near(out.pixel(10, 10), None)) << hex(out.pixel(10, 10));
    }
}

// A blit record of (function >> 8) + 3 words has no bitmap and fills with the brush.
TEST(WmfPlayer, BlitWithoutBitmapFillsWithTheBrush)
{
    // The raw parameters put 20x20 units at (10, 10). DibBitBlt, 0x0940, has to be 9 + 3 = 12
    // words long: 3 for the record's head and 9 of parameters. The stretching records, 0x0B..,
    // need 14, which is why they carry two more zero words.
    struct FillCase { const char *name; quint16 record; const char *hex; } cases[] = {
        {"DibBitBlt", 0x0940, "2100f000 0000 0000 0000 1400 1400 0a00 0a00"},
        {"DibStretchBlt", 0x0B41, "2100f000 0000 0000 0000 0000 0000 1400 1400 0a00 0a00"},
        {"BitBlt", 0x0922, "2100f000 0000 0000 0000 1400 1400 0a00 0a00"},
        {"StretchBlt", 0x0B23, "2100f000 0000 0000 0000 0000 0000 1400 1400 0a00 0a00"},
    };
    for (const FillCase &c : cases) {
        SCOPED_TRACE(c.name);
        WmfWriter writer(QRect(0, 0, 100, 100));
        writer.selectObject(writer.createBrush(WmfWriter::BrushSolid, Green));
        writer.record(c.record, QByteArray::fromHex(QByteArray(c.hex).replace(' ', "")));
        const QImage out = render(writer.finish());
        // The square ends at 30, so (20, 20) is its middle and (35, 35) is outside. The brush
        // colour at the first shows that the missing bitmap is not taken for an error.
        EXPECT_TRUE(near(out.pixel(20, 20), Green)) << hex(out.pixel(20, 20));
        EXPECT_TRUE(near(out.pixel(35, 35), None)) << hex(out.pixel(35, 35));
    }
}

// A paint device that keeps the text runs and their positions QPainter hands its engine.
class TextRecorder : public QPaintDevice
{
public:
    struct Run
    {
        QString text;
        QPointF at;
        QStringList families;
    };

    class Engine : public QPaintEngine
    {
    public:
        // Claims all features, so that QPainter hands over the text as it is and does not replace
        // some drawing by its own emulation.
        explicit Engine(std::vector<Run> *runs) : QPaintEngine(AllFeatures), m_runs(runs) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            // The point arrives in the painter's own coordinates, so it is taken through the world
            // transform to get a place on the device. The families are those asked for in the
            // painter's font, not the font that was found for them.
            m_runs->push_back({item.text(), painter()->worldTransform().map(p), painter()->font().families()});
        }
        Type type() const override { return User; }

    private:
        std::vector<Run> *m_runs;
    };

    TextRecorder() : m_engine(&m_runs) {}
    // QPaintDevice declares this method const and still wants a changeable engine back, hence the
    // cast.
    QPaintEngine *paintEngine() const override { return const_cast<Engine *>(&m_engine); }
    // Joins the runs in the order of drawing, because one string may arrive in several pieces.
    QString joined() const
    {
        QString all;
        for (const Run &r : m_runs)
            all += r.text;
        return all;
    }
    std::vector<Run> m_runs;

protected:
    // QPainter asks the device for its size and resolution through this. At 96 dpi a font gets the
    // same size as on an ordinary screen image.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: case PdmHeight: return 200;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this value by the same scale to get the ratio, so returning the scale gives
        // 1.0. The 1 of the default branch would give a ratio close to zero.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    Engine m_engine;
};

struct CharsetCase
{
    int charset;
    QString text;
};

TEST(WmfPlayer, TextDecodedWithTheFontsCharset)
{
    const CharsetCase cases[] = {
        {WmfWriter::RussianCharset, QStringLiteral("Герб Москвы")},
        {1 /* DEFAULT_CHARSET: cp1251 */, QStringLiteral("Ёлка")},
        {WmfWriter::AnsiCharset, QStringLiteral("Café")},
    };
    for (const CharsetCase &c : cases) {
        SCOPED_TRACE(c.charset);
        // Both text records are tried with the same string, since each has its own layout around
        // the characters.
        for (const bool ext : {false, true}) {
            WmfWriter writer(QRect(0, 0, 200, 200));
            writer.selectObject(writer.createFont(-30, 400, false, false, c.charset, QStringLiteral("Arial")));
            if (ext)
                writer.extTextOut(10, 10, c.text, c.charset);
            else
                writer.textOut(10, 10, c.text, c.charset);
            WmfPlayer player;
            ASSERT_TRUE(player.load(writer.finish()));
            TextRecorder recorder;
            QPainter painter(&recorder);
            player.play(painter, QRectF(0, 0, 200, 200));
            painter.end();
            // Compared as UTF-8, so a failure prints readable text.
            EXPECT_EQ(recorder.joined().toStdString(), c.text.toStdString());
        }
    }
}

// The face name is read as a name whatever the character set: a symbol font's too.
TEST(WmfPlayer, FaceNameIsNoTextInTheCharset)
{
    const CharsetCase cases[] = {
        {2 /* SYMBOL_CHARSET */, QStringLiteral("Symbol")},
        {WmfWriter::RussianCharset, QStringLiteral("Wingdings")},
        {WmfWriter::AnsiCharset, QStringLiteral("Wingdings")},
    };
    for (const CharsetCase &c : cases) {
        SCOPED_TRACE(c.charset);
        WmfWriter writer(QRect(0, 0, 200, 200));
        writer.selectObject(writer.createFont(-30, 400, false, false, c.charset, c.text));
        // The text only has to cause a run; what is looked at is the font family that comes with
        // it.
        writer.textOut(10, 10, QStringLiteral("ab"), c.charset);
        WmfPlayer player;
        ASSERT_TRUE(player.load(writer.finish()));
        TextRecorder recorder;
        QPainter painter(&recorder);
        player.play(painter, QRectF(0, 0, 200, 200));
        painter.end();
        // Has to stop the test here, because the next line reads the first run.
        ASSERT_FALSE(recorder.m_runs.empty());
        // value(0) gives an empty string when there are no families, so the comparison fails
        // instead of reading past the list.
        EXPECT_EQ(recorder.m_runs[0].families.value(0).toStdString(), c.text.toStdString());
    }
}

// ExtTextOut's dx array places each character.
TEST(WmfPlayer, ExtTextOutDxPlacesCharacters)
{
    WmfWriter writer(QRect(0, 0, 200, 200));
    writer.selectObject(writer.createFont(-20, 400, false, false, WmfWriter::RussianCharset, QStringLiteral("Arial")));
    // With the baseline as reference, the y of the record, 100, is the y the painter is given, and
    // no font metrics enter the check below.
    writer.setTextAlign(WmfWriter::AlignBaseline);
    const QByteArray text = QByteArray::fromHex("c4e0"); // "Да" in cp1251
    // Parameters of the record: y 100, x 10, 2 characters, no options, then the two bytes of text
    // and two advances of 30 units.
    QByteArray p = QByteArray::fromHex("6400" "0a00" "0200" "0000") + text + QByteArray::fromHex("1e00" "1e00");
    writer.record(WmfWriter::ExtTextOut, p);
    WmfPlayer player;
    ASSERT_TRUE(player.load(writer.finish()));
    TextRecorder recorder;
    QPainter painter(&recorder);
    player.play(painter, QRectF(0, 0, 200, 200));
    painter.end();
    // Each character must come as a run of its own, since its place is set by the record and not
    // by the font.
    ASSERT_EQ(recorder.m_runs.size(), 2u);
    EXPECT_EQ(recorder.joined(), QStringLiteral("Да"));
    EXPECT_NEAR(recorder.m_runs[0].at.x(), 10, 0.5);
    // The start, 10, plus the first advance of 30. The natural width of the letter must have no
    // say.
    EXPECT_NEAR(recorder.m_runs[1].at.x(), 40, 0.5);
    EXPECT_NEAR(recorder.m_runs[0].at.y(), 100, 0.5);
}

// Counts the pixels that are more than half opaque. The bounds of a QRect are inclusive, hence <=:
// {10, 10, 180, 35} covers x 10 to 189 and y 10 to 44. The area must lie inside the image.
int inkIn(const QImage &image, const QRect &area)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                ++ink;
    return ink;
}

struct AlignCase
{
    const char *name;
    quint16 align;
    QPoint ref;
    QRect inked;    // where the text must be
    QRect blank;    // where it must not be
    bool flipY = false; // logical y up: the text still reads upright
};

// "Герб Москвы" at 30 units, against the reference point by alignment.
TEST(WmfPlayer, CyrillicTextRendersWhereAligned)
{
    // Each inked box lies on the side of the reference point that the alignment calls for. Centred
    // on the baseline at (150, 60), the ink belongs between x 60 and 239 above y 60, with nothing
    // from y 70 down.
    const AlignCase cases[] = {
        {"top-left", WmfWriter::AlignTop | WmfWriter::AlignLeft, {10, 10}, {10, 10, 180, 35}, {0, 50, 300, 50}},
        {"baseline-center", WmfWriter::AlignBaseline | WmfWriter::AlignCenter, {150, 60}, {60, 35, 180, 25}, {0, 70, 300, 30}},
        {"bottom-right", WmfWriter::AlignBottom | WmfWriter::AlignRight, {290, 95}, {110, 65, 180, 30}, {0, 0, 300, 50}},
        {"top-left-flipped", WmfWriter::AlignTop | WmfWriter::AlignLeft, {10, 90}, {10, 10, 180, 35}, {0, 50, 300, 50}, true},
    };
    for (const AlignCase &c : cases) {
        SCOPED_TRACE(c.name);
        WmfWriter writer(QRect(0, 0, 300, 100));
        if (c.flipY) {
            writer.setWindowOrg(0, 100);
            // A logical y becomes 100 - y, so the point (10, 90) is at (10, 10) on the device and
            // the same boxes hold as without the flip. Mirrored letters would run upwards, out of
            // the inked box.
            writer.setWindowExt(300, -100);
        }
        writer.selectObject(writer.createFont(-30, 700, false, false, WmfWriter::RussianCharset,
                                              QStringLiteral("Times New Roman")));
        writer.setTextColor(Black);
        writer.setBkMode(WmfWriter::Transparent);
        writer.setTextAlign(c.align);
        writer.textOut(c.ref.x(), c.ref.y(), QStringLiteral("Герб Москвы"));
        const QImage image = render(writer.finish(), QSize(300, 100));
        // Kept for looking at by eye; the result of the save is not checked.
        image.save(QStringLiteral("/tmp/wmf-text-%1.png").arg(QLatin1String(c.name)));
        EXPECT_GT(inkIn(image, c.inked), 600);
        EXPECT_EQ(inkIn(image, c.blank), 0);
    }
}

// Height 0, and no font selected, take GDI's default size on the device rather than 12
// logical units, which at 1440 units per inch are under a pixel.
TEST(WmfPlayer, DefaultFontHeightIsADeviceSize)
{
    for (const bool selectFont : {true, false}) {
        SCOPED_TRACE(selectFont);
        WmfWriter writer(QRect(0, 0, 2880, 1440)); // 2 x 1 inches: 192 x 96 pixels at 96 dpi
        if (selectFont)
            writer.selectObject(writer.createFont(0, 400, false, false, WmfWriter::RussianCharset,
                                                  QStringLiteral("Arial")));
        writer.setTextColor(Black);
        writer.setBkMode(WmfWriter::Transparent);
        // 1440 units are 96 pixels, so 15 units make a pixel and the text starts at (10, 10). A
        // height of 12 units would be 0.8 of a pixel.
        writer.textOut(150, 150, QStringLiteral("Герб Москвы"));
        const QImage image = render(writer.finish(), QSize(192, 96));
        image.save(QStringLiteral("/tmp/wmf-text-height0-%1.png").arg(selectFont));
        // Bounds the size from both sides: there must be a fair amount of ink in the band from y 5
        // to 29, and none from y 40 down.
        EXPECT_GT(inkIn(image, QRect(10, 5, 182, 25)), 60);
        EXPECT_EQ(inkIn(image, QRect(0, 40, 192, 56)), 0);
    }
}

// Bytes of single records and the header's counts.
TEST(WmfWriter, RecordsAndHeader)
{
    // Each expected string is one whole record: the size in words, the function, then the
    // parameters last first. The rectangle is 7 words long and stores bottom 2 + 20 = 0x16, right
    // 1 + 10 = 0x0b, top 2, left 1.
    struct RecordCase { const char *name; std::function<void(WmfWriter &)> call; const char *hex; } cases[] = {
        {"rectangle", [](WmfWriter &w) { w.rectangle(QRect(1, 2, 10, 20)); }, "07000000 1b04 1600 0b00 0200 0100"},
        {"window ext", [](WmfWriter &w) { w.setWindowExt(300, -200); }, "05000000 0c02 38ff 2c01"},
        {"pen", [](WmfWriter &w) { w.createPen(WmfWriter::PenDash, 3, qRgb(1, 2, 3)); }, "08000000 fa02 0100 0300 0000 01020300"},
        {"brush", [](WmfWriter &w) { w.createBrush(WmfWriter::BrushHatched, qRgb(9, 8, 7), 5); }, "07000000 fc02 0200 09080700 0500"},
        {"text", [](WmfWriter &w) { w.textOut(5, 6, QStringLiteral("Я")); }, "07000000 2105 0100 df00 0600 0500"},
        {"polygon", [](WmfWriter &w) { w.polygon(QPolygon({QPoint(1, 2), QPoint(3, 4)})); }, "08000000 2403 0200 0100 0200 0300 0400"},
        {"pie", [](WmfWriter &w) { w.pie(QRect(0, 0, 10, 10), QPoint(1, 2), QPoint(3, 4)); }, "0b000000 1a08 0400 0300 0200 0100 0a00 0a00 0000 0000"},
        {"restore", [](WmfWriter &w) { w.restoreDC(); }, "04000000 2701 ffff"},
    };
    for (const RecordCase &c : cases) {
        SCOPED_TRACE(c.name);
        WmfWriter writer(QRect(0, 0, 10, 10));
        c.call(writer);
        const QByteArray file = writer.finish();
        const QByteArray expected = QByteArray::fromHex(QByteArray(c.hex).replace(' ', ""));
        // The first record starts at byte 40, after the 22 bytes of the placeable header and the
        // 18 of the metafile header.
        EXPECT_EQ(file.mid(40, expected.size()).toHex().toStdString(), expected.toHex().toStdString());
        // After the record only the 6 bytes of the end record may follow.
        EXPECT_EQ(file.size(), 40 + expected.size() + 6);
        EXPECT_EQ(file.right(6).toHex().toStdString(), "030000000000");
    }

    WmfWriter writer(QRect(-10, -20, 300, 200), 576);
    const int a = writer.createPen(WmfWriter::PenSolid, 1, 0);
    const int b = writer.createBrush(WmfWriter::BrushSolid, 0);
    // Each delete frees a slot that the next create takes again, so five calls for four objects
    // never hold more than two at a time. The header has to give this peak and not the number of
    // objects created.
    writer.deleteObject(a);
    writer.createBrush(WmfWriter::BrushSolid, 0);
    writer.deleteObject(b);
    writer.createFont(-12, 400, false, false, WmfWriter::RussianCharset, QStringLiteral("Arial"));
    writer.polyline(QPolygon(QRect(0, 0, 5, 5)));
    const QByteArray file = writer.finish();
    // The bytes go through uchar, since a plain char may be negative and would spoil the upper
    // bits.
    auto u16 = [&](int at) { return int(uchar(file[at]) | (uchar(file[at + 1]) << 8)); };
    auto u32 = [&](int at) { return quint32(u16(at)) | (quint32(u16(at + 2)) << 16); };
    EXPECT_EQ(u32(0), 0x9AC6CDD7u);
    // Coordinates are signed words, so the negative origin has to be read back with its sign.
    EXPECT_EQ(qint16(u16(6)), -10);
    EXPECT_EQ(qint16(u16(8)), -20);
    // The header holds edges and not sizes: right is -10 + 300 and bottom is -20 + 200.
    EXPECT_EQ(u16(10), 290);
    EXPECT_EQ(u16(12), 180);
    EXPECT_EQ(u16(14), 576);
    int checksum = 0;
    // The checksum is the exclusive or of the ten words before it, bytes 0 to 19.
    for (int i = 0; i < 20; i += 2)
        checksum ^= u16(i);
    EXPECT_EQ(u16(20), checksum);
    EXPECT_EQ(u16(22), 1);
    EXPECT_EQ(u16(24), 9);
    EXPECT_EQ(u16(26), 0x0300);
    // The size is given in words and leaves out the 22 bytes of the placeable header.
    EXPECT_EQ(qsizetype(u32(28)) * 2, file.size() - 22);
    EXPECT_EQ(u16(32), 2);   // never more than two objects at once
    // The font is the longest record here: 18 bytes of fields and 32 of face name make 25 words.
    // The polyline of four points has only 3 + 1 + 8 = 12.
    EXPECT_EQ(u32(34), 28u); // the font record: 3 + 25 words
    EXPECT_EQ(u16(38), 0);
    // The file is read back too, so that writer and player are known to agree on the meaning of
    // the fields.
    WmfPlayer player;
    EXPECT_TRUE(player.load(file));
    EXPECT_EQ(player.bounds(), QRect(-10, -20, 300, 200));
    EXPECT_EQ(player.unitsPerInch(), 576);
}

TEST(WmfPlayer, SizeAt)
{
    // The size is units / inch * dpi: 1000 / 100 * 300 = 3000. A side over 4096 is cut down and
    // the other follows in proportion: 30000 / 100 * 96 = 28800 becomes 4096, and the height a
    // third of it, 1365. A size under one pixel becomes 1.
    struct SizeCase { QRect bounds; int inch; double dpi; QSize expected; } cases[] = {
        {{0, 0, 1440, 720}, 1440, 96, {96, 48}},
        {{0, 0, 1440, 720}, 0, 96, {96, 48}},   // 0 units per inch: twips
        {{0, 0, 1000, 500}, 100, 300, {3000, 1500}},
        {{0, 0, 30000, 10000}, 100, 96, {4096, 1365}},
        {{0, 0, 10000, 30000}, 100, 96, {1365, 4096}},
        {{0, 0, 2, 1}, 1440, 96, {1, 1}},
    };
    for (const SizeCase &c : cases) {
        WmfWriter writer(c.bounds, c.inch);
        WmfPlayer player;
        ASSERT_TRUE(player.load(writer.finish()));
        EXPECT_EQ(player.sizeAt(c.dpi), c.expected) << c.bounds.width() << "x" << c.bounds.height();
    }
}

TEST(WmfPlayer, RejectsWhatIsNoPlaceableMetafile)
{
    // No records besides the end, so the file is valid and draws nothing.
    const QByteArray valid = WmfWriter(QRect(0, 0, 10, 10)).finish();
    QByteArray emptyBox = valid;
    emptyBox[10] = 0; // right = left
    emptyBox[11] = 0;
    QByteArray wrongChecksum = valid;
    // The exclusive or with a value other than 0 is sure to change the byte.
    wrongChecksum[20] = char(wrongChecksum[20] ^ 0x55);
    struct LoadCase { const char *name; QByteArray bytes; bool ok; } cases[] = {
        {"empty", {}, false},
        {"no key", QByteArray(100, 'x'), false},
        {"header cut", valid.left(30), false},
        {"empty box", emptyBox, false},
        {"wrong checksum is accepted", wrongChecksum, true},
        {"valid", valid, true},
    };
    // The return value, isNull(), the error text and the image must all agree: a refused file
    // gives a reason and a null image, an accepted one neither.
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        WmfPlayer player;
        QString error;
        EXPECT_EQ(player.load(c.bytes, &error), c.ok);
        EXPECT_EQ(player.isNull(), !c.ok);
        EXPECT_EQ(error.isEmpty(), c.ok);
        EXPECT_EQ(player.toImage(QSize(10, 10)).isNull(), !c.ok);
    }
}

// Replaces the end record of a writer's file by raw record bytes, then ends it again.
QByteArray withRawRecords(const WmfWriter &writer, const QByteArray &raw)
{
    // The end record is 3 words, 6 bytes. It is cut off first because the player would stop there
    // and never see the added bytes.
    return writer.finish().chopped(6) + raw + QByteArray::fromHex("030000000000");
}

TEST(WmfPlayer, DamagedRecordEndsTheList)
{
    WmfWriter tail(QRect(0, 0, 100, 100));
    tail.selectObject(tail.createBrush(WmfWriter::BrushSolid, Red));
    tail.rectangle(QRect(50, 0, 50, 100));
    // Only the records, without the 40 bytes of headers and the end record. If they were played
    // after the damaged one, the right half would be painted, so an empty pixel there shows that
    // reading has stopped.
    const QByteArray lateRecords = tail.finish().mid(40).chopped(6);
    // A record is at least 3 words long, its own head. The sizes 0, 1 and 2 are below that, and 0
    // would never move forward; the last size reaches far past the end of the file.
    for (const char *bad : {"00000000 1b04", "01000000 1b04", "02000000 1b04", "ffff0000 1b04"}) {
        SCOPED_TRACE(bad);
        WmfWriter writer(QRect(0, 0, 100, 100));
        blueFill(writer);
        writer.rectangle(QRect(0, 0, 50, 100));
        const QImage image = render(withRawRecords(writer, QByteArray::fromHex(QByteArray(bad).replace(' ', "")) + lateRecords));
        // What came before the damage stays drawn; a bad record does not spoil the whole picture.
        EXPECT_TRUE(near(image.pixel(25, 50), Blue));
        EXPECT_TRUE(near(image.pixel(75, 50), None));
    }
}

TEST(WmfPlayer, HostileRecordsDrawNothingOrStayBounded)
{
    auto header65535 = [](QByteArray bytes) {
        // Bytes 32 and 33 are the object count in the header, which the player may use to size its
        // table.
        bytes[32] = char(0xFF);
        bytes[33] = char(0xFF);
        return bytes;
    };
    struct HostileCase { const char *name; std::function<QByteArray()> make; } cases[] = {
        {"65535 objects claimed, 70000 created",
         [&] {
             WmfWriter w(QRect(0, 0, 100, 100));
             // More objects than a 16-bit slot number can name.
             for (int i = 0; i < 70000; ++i)
                 w.createPen(WmfWriter::PenSolid, 1, Red);
             for (int i = 0; i < 1000; ++i)
                 w.selectObject(65535 - i);
             return header65535(w.finish());
         }},
        {"DIB of 100000x100000",
         [] {
             WmfWriter w(QRect(0, 0, 100, 100));
             QByteArray p = QByteArray::fromHex("2000cc00 0000 0100 0100 0000 0000 6400 6400 0000 0000");
             // The header claims 100000 x 100000 pixels of 24 bits, while only 64 bytes follow it.
             p += QByteArray::fromHex("28000000 a0860100 a0860100 0100 1800 00000000 00000000 00000000 00000000 00000000 00000000");
             p += QByteArray(64, '\x7f');
             w.record(WmfWriter::StretchDib, p);
             return w.finish();
         }},
        {"polygon count beyond the record",
         [] {
             WmfWriter w(QRect(0, 0, 100, 100));
             blueFill(w);
             // 3075 is 0x7530, a count of 30000 points, while the record holds three.
             w.record(WmfWriter::Polygon, QByteArray::fromHex("3075 0000 0000 6400 0000 6400 6400"));
             // Two polygons of 65535 points each are claimed, and two points are there. The counts
             // have to be checked as a sum and not only one by one.
             w.record(WmfWriter::PolyPolygon, QByteArray::fromHex("0200 ffff ffff 0000 0000 6400 0000"));
             w.record(WmfWriter::Polyline, QByteArray::fromHex("ffff 0000 0000"));
             return w.finish();
         }},
        {"text count beyond the record",
         [] {
             WmfWriter w(QRect(0, 0, 100, 100));
             w.selectObject(w.createFont(-10, 400, false, false, 204, QStringLiteral("Arial")));
             // A count of 32767 characters, of which two are in the record.
             w.record(WmfWriter::TextOut, QByteArray::fromHex("ff7f 4142 0000 0000"));
             w.record(WmfWriter::ExtTextOut, QByteArray::fromHex("0000 0000 ff7f 0600 0000"));
             return w.finish();
         }},
        {"huge font, pen and mapping",
         [] {
             WmfWriter w(QRect(0, 0, 100, 100));
             w.setWindowExt(1, 1);
             // One unit is now 32767 pixels, so the coordinates that follow grow past the range of
             // an int on the device.
             w.setViewportExt(32767, 32767);
             w.selectObject(w.createFont(-32768, 400, false, false, 204, QStringLiteral("Arial")));
             w.selectObject(w.createPen(WmfWriter::PenDot, 32767, Red));
             w.textOut(0, 0, QStringLiteral("Ж"));
             // Runs from -30000 to 30000, which still fits the signed words of the record.
             w.ellipse(QRect(-30000, -30000, 60000, 60000));
             w.lineTo(32767, 32767);
             return w.finish();
         }},
        {"deep saves and restores",
         [] {
             WmfWriter w(QRect(0, 0, 100, 100));
             for (int i = 0; i < 5000; ++i)
                 w.saveDC();
             // With 5000 saved states, the first two numbers name levels that do not exist and the
             // third one that does.
             w.restoreDC(-32768);
             w.restoreDC(32767);
             w.restoreDC(2000);
             // The squares are 2x2. Since 97 and 89 have no common factor, a position would repeat
             // only after 8633 steps, so all 3000 lie at different places and break the clip into
             // many pieces.
             for (int i = 0; i < 3000; ++i) // ExcludeClipRect of small scattered squares
                 w.record(0x0415, WmfWriter::words({i % 97 + 2, i % 89 + 2, i % 97, i % 89}));
             return w.finish();
         }},
    };
    for (const HostileCase &c : cases) {
        SCOPED_TRACE(c.name);
        WmfPlayer player;
        // Loading has to succeed: the damage is in the records and is met only in playing.
        ASSERT_TRUE(player.load(c.make()));
        const QImage image = player.toImage(QSize(100, 100));
        EXPECT_FALSE(image.isNull());
    }
}

// Decoding bitmaps is charged by their pixels and region operations by the region's
// rectangles, so a file of many such cheap records stops within the work budget: the
// rectangle after them is skipped. A few of them leave it drawn.
TEST(WmfPlayer, WorkBudgetChargesBitmapsAndClips)
{
    // An 8-bit run-length bitmap header claiming side x side pixels, one palette entry and
    // an end-of-bitmap run.
    auto rleDib = [](int side) -> QByteArray { // a QByteArray, not a builder of two temporaries
        // In all 40 + 4 + 2 = 46 bytes. The last word, 0x0100, is stored as 00 01, the end of the
        // bitmap. For a side of 2048 this claims 4194304 pixels.
        return WmfWriter::words({40, 0, side, 0, side, 0, 1, 8, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) + WmfWriter::words({0, 0, 0x0100});
    };
    struct BudgetCase
    {
        const char *name;
        std::function<void(WmfWriter &, int)> records;
        int count;
        bool drawn;
    } cases[] = {
        {"StretchDIB of 2048x2048 run-length bitmaps",
         [&](WmfWriter &w, int count) {
             // Copies one source pixel onto 10x10 units, so next to nothing is painted and the
             // cost lies in decoding. 2000 such records come to about 8.4 billion pixels, 10 of
             // them to 42 million.
             const QByteArray p = WmfWriter::words({0x0020, 0x00CC, 0, 1, 1, 0, 0, 10, 10, 0, 0}) + rleDib(2048);
             for (int i = 0; i < count; ++i)
                 w.record(WmfWriter::StretchDib, p);
         },
         2000, false},
        {"a few of them", nullptr, 10, true},
        {"pattern brushes of 256x256 run-length bitmaps",
         [&](WmfWriter &w, int count) {
             // 65536 pixels for each brush, so 3000 brushes come to about 197 million. None of
             // them is selected or painted with.
             const QByteArray p = WmfWriter::words({5, 0}) + rleDib(256);
             for (int i = 0; i < count; ++i)
                 w.record(0x0142, p); // DibCreatePatternBrush
         },
         3000, false},
        {"a few of them", nullptr, 10, true},
        {"ExcludeClipRect of a grid of single pixels",
         [](WmfWriter &w, int count) {
             for (int i = 0; i < count; ++i) {
                 // The pixels stand at even coordinates, 100 in a row, so no two touch and each
                 // record adds a separate hole to the region. The cost of a record therefore grows
                 // with the number before it.
                 const int x = 2 * (i % 100), y = 2 * (i / 100);
                 w.record(0x0415, WmfWriter::words({y + 1, x + 1, y, x}));
             }
         },
         10000, false},
        {"a few of them", nullptr, 10, true},
    };
    // Lives outside the loop because a case with a null function repeats the records of the case
    // above it with a smaller count. The order of the table matters for that.
    std::function<void(WmfWriter &, int)> records;
    for (const BudgetCase &c : cases) {
        if (c.records)
            records = c.records;
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.count);
        WmfWriter writer(QRect(0, 0, 200, 200));
        blueFill(writer);
        records(writer, c.count);
        writer.record(0x012C, WmfWriter::words({0})); // SelectClipRegion(null): no clip
        writer.rectangle(QRect(0, 0, 200, 200));
        // render() still expects no skipped shapes, also where the work budget has run out: that
        // counter is for shapes left out for the fill budget.
        const QImage image = render(writer.finish(), QSize(200, 200));
        // (101, 101) lies clear of the 10x10 bitmaps and of the excluded pixels, which have even
        // coordinates, so blue there can only come from the last rectangle.
        EXPECT_EQ(near(image.pixel(101, 101), Blue), c.drawn) << hex(image.pixel(101, 101));
    }
}

// Pictures of a few kilobytes whose fills would take QPainter minutes, and one of 100,000
// small shapes (costlypictures.h). At the natural size and at four times it each play spends
// no more than the fill budget, leaves out the shapes that do not fit and goes on to the
// end: the marker before them is drawn, and where some of the shapes fit they show, and the
// marker after them where they leave room for it. Seen through a small device at four times
// the size, the edges beyond it still count.
TEST(WmfPlayer, FillBudgetCutsCostlyPictures)
{
    struct View
    {
        int side;   // of the target
        // A smaller device than the target shows only the top left corner of the picture.
        int device; // of the image drawn on
    } views[] = {{costly::Side, costly::Side}, {4 * costly::Side, 4 * costly::Side}, {4 * costly::Side, 250}};
    for (const costly::Case &c : costly::cases()) {
        SCOPED_TRACE(c.name);
        WmfPlayer player;
        ASSERT_TRUE(player.load(c.bytes));
        // 1000 units at 96 per inch are 1000 pixels at the default resolution, so the first view
        // is the natural size.
        EXPECT_EQ(player.sizeAt(), QSize(costly::Side, costly::Side));
        for (const View &view : views) {
            SCOPED_TRACE(testing::Message() << view.side << " on " << view.device);
            QImage image(view.device, view.device, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // Uses play() and not toImage(), since the size of the target and that of the device
            // have to differ in the last view.
            const WmfPlayer::PlayStats stats = player.play(painter, QRectF(0, 0, view.side, view.side));
            painter.end();
            // The other budget must not end the play: the costly shapes are left out one by one
            // and the records after them are still read.
            EXPECT_FALSE(stats.workEnded);
            EXPECT_LE(stats.fillWork, WmfPlayer::FillBudget);
            const int scale = view.side / costly::Side;
            // The marker is 40 units wide, so its centre is at 20, or at 80 at four times the
            // size. That is still on the device of 250 pixels.
            EXPECT_TRUE(near(image.pixel(20 * scale, 20 * scale), costly::MarkerBefore));
            // The rest looks at pixels up to the far corner, around 3920, which the small device
            // does not have.
            if (view.device < view.side)
                continue;
            EXPECT_GT(stats.skipped, 0);
            if (c.markerLast) {
                EXPECT_TRUE(near(image.pixel(view.side - 20 * scale, view.side - 20 * scale), costly::MarkerAfter));
            }
            // someFit speaks of the natural size only; at four times it a shape costs more and
            // fewer fit.
            if (scale == 1) {
                bool shown = false;
                // Looks at every third pixel each way and stops at the first hit, which is enough
                // to tell whether any blue shape was painted.
                for (int y = 0; y < view.side && !shown; y += 3)
                    for (int x = 0; x < view.side && !shown; x += 3)
                        shown = near(image.pixel(x, y), costly::Shape);
                EXPECT_EQ(shown, c.someFit);
            }
        }
    }
}

// The coats of arms of the shipped database (tools/mksample) in every division and charge,
// with and without a bordure, draw whole at their natural size and at 1024 pixels high;
// the five costliest of them also at the largest natural size sizeAt() gives.
TEST(WmfPlayer, CoatsOfArmsDrawWhole)
{
    using mksample::ArmsBlazon;
    struct Drawn
    {
        qint64 work;
        QByteArray bytes;
    };
    std::vector<Drawn> drawn;
    // Steps through the enumerators by number, so their values must follow one another, with None
    // first and Quarterly and Chevron last. One added after these would not be reached.
    for (int division = int(ArmsBlazon::Division::None); division <= int(ArmsBlazon::Division::Quarterly); ++division) {
        for (int charge = int(ArmsBlazon::Charge::None); charge <= int(ArmsBlazon::Charge::Chevron); ++charge) {
            for (const bool bordure : {false, true}) {
                ArmsBlazon arms;
                arms.field = ArmsBlazon::Tincture::Gules;
                arms.division = ArmsBlazon::Division(division);
                arms.divisionTincture = ArmsBlazon::Tincture::Argent;
                arms.charge = ArmsBlazon::Charge(charge);
                arms.hasBordure = bordure;
                const QByteArray bytes = mksample::ArmsPainter::draw(arms);
                SCOPED_TRACE(testing::Message() << division << " " << charge << " " << bordure);
                WmfPlayer player;
                ASSERT_TRUE(player.load(bytes));
                WmfPlayer::PlayStats stats;
                player.toImage({}, &stats);
                EXPECT_EQ(stats.skipped, 0);
                // Fits the size into 4096 x 1024 with its proportions kept, so the height is 1024
                // unless the shape is more than four times as wide as high.
                player.toImage(player.sizeAt().scaled(4096, 1024, Qt::KeepAspectRatio), &stats);
                EXPECT_EQ(stats.skipped, 0);
                // stats was filled again by the second drawing, so the work kept is that of the
                // 1024 pixel size. It serves only to rank the pictures.
                drawn.push_back({stats.fillWork, bytes});
            }
        }
    }
    std::sort(drawn.begin(), drawn.end(), [](const Drawn &a, const Drawn &b) { return a.work > b.work; });
    for (size_t i = 0; i < 5 && i < drawn.size(); ++i) {
        WmfPlayer player;
        ASSERT_TRUE(player.load(drawn[i].bytes));
        // A resolution so high that sizeAt() runs into its limit, which makes the longer side
        // 4096.
        const QSize largest = player.sizeAt(1e6);
        EXPECT_EQ(std::max(largest.width(), largest.height()), 4096);
        WmfPlayer::PlayStats stats;
        player.toImage(largest, &stats);
        EXPECT_EQ(stats.skipped, 0);
        // Strictly below the budget, so even the costliest of them leaves something over.
        EXPECT_LT(stats.fillWork, WmfPlayer::FillBudget);
    }
}

TEST(WmfPlayer, EveryTruncationPlays)
{
    QImage bitmap(3, 2, QImage::Format_RGB32);
    bitmap.fill(Green);
    WmfWriter writer(QRect(0, 0, 100, 100));
    blueFill(writer);
    writer.selectObject(writer.createFont(-12, 400, false, false, 204, QStringLiteral("Arial")));
    // From here on come records with counts, text or bitmap data inside, so that a cut can fall
    // between a count and what it counts.
    writer.polygon(star);
    writer.polyPolygon({QPolygon(QRect(1, 1, 5, 5)), QPolygon(QRect(2, 2, 2, 2))});
    writer.pie(QRect(0, 0, 50, 50), QPoint(0, 0), QPoint(50, 50));
    // 0x0006 asks for an opaque ground and for clipping, so the record also carries a rectangle
    // before its text.
    writer.extTextOut(5, 5, QStringLiteral("Щит"), 204, 0x0006, QRect(0, 0, 40, 20));
    writer.stretchDib(QRect(10, 10, 30, 20), bitmap);
    const QByteArray full = writer.finish();
    // Includes both ends: no bytes at all and the whole file.
    for (qsizetype n = 0; n <= full.size(); ++n) {
        WmfPlayer player;
        const bool loaded = player.load(full.left(n));
        // The two headers, 22 + 18 bytes, are all that loading needs. From 40 bytes on a file cut
        // anywhere loads and plays what is left of it.
        EXPECT_EQ(loaded, n >= 40) << n;
        if (loaded) {
            EXPECT_FALSE(player.toImage(QSize(32, 32)).isNull());
        }
    }
}

TEST(WmfPlayer, RandomBytesAfterValidHeaders)
{
    const QByteArray head = WmfWriter(QRect(0, 0, 100, 100)).finish().left(40);
    // A fixed seed, so the same bytes come on each run.
    QRandomGenerator random(20240601);
    for (int round = 0; round < 40; ++round) {
        QByteArray bytes = head;
        // 20 long inputs, which give room for many records, then 20 short ones, which soon reach
        // the end of the file.
        const int size = round < 20 ? 65536 : 512;
        QByteArray tail(size, '\0');
        for (qsizetype i = 0; i < tail.size(); ++i)
            tail[i] = char(random.bounded(256));
        // Plausible record sizes now and then, so the records are not all cut at the first.
        for (qsizetype at = 0; at + 6 < tail.size();) {
            // Sizes from 3, the smallest a record may have, to 12 words. Writing the size at each
            // record's start makes the records follow one another to the end, while their
            // functions and parameters stay random.
            const int words = 3 + random.bounded(10);
            tail[at] = char(words);
            tail[at + 1] = tail[at + 2] = tail[at + 3] = 0;
            at += 2 * words;
        }
        bytes += tail;
        WmfPlayer player;
        ASSERT_TRUE(player.load(bytes));
        EXPECT_FALSE(player.toImage(QSize(64, 64)).isNull());
    }
}

// The fuzzer's seeds (tests/fuzz/seeds/wmf, written by make_wmfplayer_seeds) and the inputs it
// once crashed or hung on (tests/fuzz/crashes/wmf-*): each loads or not,
// and plays without a fault.
TEST(WmfPlayer, FuzzFindingsReplay)
{
    const QString fuzz = QStringLiteral(LINEO_SOURCE_DIR "/tests/fuzz");
    const QDir seeds(fuzz + QStringLiteral("/seeds/wmf"));
    ASSERT_TRUE(seeds.exists()) << "no seed folder " << seeds.path().toStdString();
    QFileInfoList files = seeds.entryInfoList(QDir::Files);
    // Without this an empty folder would let the test pass with nothing played. The folder of
    // findings has no such check, so it may be empty.
    ASSERT_FALSE(files.isEmpty()) << "no seeds in " << seeds.path().toStdString();
    files += QDir(fuzz + QStringLiteral("/crashes")).entryInfoList({QStringLiteral("wmf-*")}, QDir::Files);
    for (const QFileInfo &info : files) {
        SCOPED_TRACE(info.filePath().toStdString());
        QFile file(info.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        WmfPlayer player;
        // Either result is allowed. The test fails only if playing goes wrong, so nothing is asked
        // about the pixels.
        if (player.load(file.readAll())) {
            QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            player.play(painter, QRectF(0, 0, 64, 48));
        }
    }
}

} // namespace
