#pragma once
// Metafiles of a few kilobytes whose fills cost QPainter seconds to minutes, and one of
// very many small shapes, for the player's tests and benchmarks. The box is 1000x1000 units at 96 units per inch, so the
// natural size is 1000x1000 pixels. Each picture draws a red marker square in the top left
// corner first and a green one in the bottom right corner last; the costly shapes keep to
// 50..950, away from the markers.

#include "wmf/wmfwriter.h"

#include <QByteArray>
#include <QImage>
#include <QPolygon>
#include <QRandomGenerator>

#include <functional>
#include <vector>

namespace lineo::costly {

constexpr int Side = 1000;
constexpr QRgb MarkerBefore = 0xFFFF0000, MarkerAfter = 0xFF00FF00, Shape = 0xFF0000FF;

inline QByteArray picture(const std::function<void(WmfWriter &)> &shapes)
{
    WmfWriter w(QRect(0, 0, Side, Side), 96);
    const int red = w.createBrush(WmfWriter::BrushSolid, MarkerBefore);
    const int green = w.createBrush(WmfWriter::BrushSolid, MarkerAfter);
    const int blue = w.createBrush(WmfWriter::BrushSolid, Shape);
    w.selectObject(w.createPen(WmfWriter::PenNull, 0, 0));
    w.selectObject(red);
    w.rectangle(QRect(0, 0, 40, 40));
    w.selectObject(blue);
    shapes(w);
    w.selectObject(w.createPen(WmfWriter::PenNull, 0, 0));
    w.selectObject(green);
    w.rectangle(QRect(Side - 40, Side - 40, 40, 40));
    return w.finish();
}

// A self-intersecting polygon of random points, outlined with a pen 8 units wide.
inline QByteArray polygon(int points)
{
    return picture([points](WmfWriter &w) {
        QRandomGenerator random(points);
        QPolygon poly;
        for (int i = 0; i < points; ++i)
            poly << QPoint(50 + random.bounded(900), 50 + random.bounded(900));
        w.selectObject(w.createPen(WmfWriter::PenSolid, 8, 0xFF000000));
        w.polygon(poly);
    });
}

// Ellipses over most of the picture, each outlined.
inline QByteArray ellipses(int count)
{
    return picture([count](WmfWriter &w) {
        w.selectObject(w.createPen(WmfWriter::PenSolid, 4, 0xFF000000));
        for (int i = 0; i < count; ++i)
            w.ellipse(QRect(50 + i % 7, 50, 900 - i % 7, 900));
    });
}

// Small ellipses, each cheap, a great many of them.
inline QByteArray smallEllipses(int count)
{
    return picture([count](WmfWriter &w) {
        for (int i = 0; i < count; ++i)
            w.ellipse(QRect(50 + i % 897, 50 + i / 897 % 897, 3, 3));
    });
}

// One ExtTextOut whose characters all stand on one spot, in a font 400 units high.
inline QByteArray stackedGlyphs(int count)
{
    return picture([count](WmfWriter &w) {
        w.selectObject(w.createFont(-400, 400, false, false, WmfWriter::AnsiCharset, QStringLiteral("Arial")));
        w.setBkMode(WmfWriter::Transparent);
        w.setTextColor(Shape);
        QByteArray params = WmfWriter::words({300, 300, count, 0}) + QByteArray(count + count % 2, 'W');
        for (int i = 0; i < count; ++i)
            params += WmfWriter::words({0});
        w.record(WmfWriter::ExtTextOut, params);
    });
}

// A one-pixel bitmap stretched over most of the picture, again and again.
inline QByteArray stretchedDots(int count)
{
    return picture([count](WmfWriter &w) {
        QImage dot(1, 1, QImage::Format_RGB32);
        dot.fill(Shape);
        for (int i = 0; i < count; ++i)
            w.stretchDib(QRect(50, 50, 900, 900), dot);
    });
}

// A zigzag whose edges cross the picture from far above it to far below it.
inline QByteArray farEdges(int points)
{
    return picture([points](WmfWriter &w) {
        QPolygon poly;
        for (int i = 0; i < points; ++i)
            poly << QPoint(100 + 800 * i / points, i % 2 ? -8000 : 9000);
        w.polygon(poly);
    });
}

struct Case
{
    const char *name;
    QByteArray bytes;
    bool someFit;    // at the natural size some of the costly shapes fit the budget
    bool markerLast; // and what they leave takes the marker after them
};

inline std::vector<Case> cases()
{
    return {
        {"polygon of 1000 points", polygon(1000), false, true},
        {"polygon of 4000 points", polygon(4000), false, true},
        {"3000 ellipses", ellipses(3000), true, true},
        {"100000 small ellipses", smallEllipses(100000), true, false},
        {"2000 glyphs on one spot", stackedGlyphs(2000), false, true},
        {"1000 stretched dots", stretchedDots(1000), true, true},
        {"1000 edges far beyond the picture", farEdges(1000), false, true},
    };
}

} // namespace lineo::costly
