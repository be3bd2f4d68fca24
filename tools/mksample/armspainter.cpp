#include "armspainter.h"

#include "wmf/wmfwriter.h"

#include <QPolygon>
#include <QPolygonF>
#include <QTransform>

#include <cmath>
#include <vector>

namespace lineo::mksample {

namespace {

using Charge = ArmsBlazon::Charge;
using Shape = std::vector<QPolygonF>;

// The picture's logical box; the shield fills most of it.
constexpr int Width = 1000;
constexpr int Height = 1200;
constexpr double Pi = 3.14159265358979323846;

QPolygonF shieldOutline(double inset)
{
    // A heater shield: straight chief and flanks, flanks curving into a point at the base.
    const double left = 80 + inset, right = Width - 80 - inset, top = 80 + inset;
    const double flankEnd = 650, tipY = 1130 - inset * 1.6, mid = Width / 2.0;
    QPolygonF p;
    p << QPointF(left, top) << QPointF(right, top) << QPointF(right, flankEnd);
    const int steps = 14;
    for (int i = 1; i <= steps; ++i) {
        // Quadratic curve from the flank to the tip, the control point below the flank.
        const double t = double(i) / steps;
        const QPointF a(right, flankEnd), c(right, flankEnd + (tipY - flankEnd) * 0.75), b(mid, tipY);
        p << a * (1 - t) * (1 - t) + c * 2 * t * (1 - t) + b * t * t;
    }
    // The left side mirrors the right one.
    const qsizetype rightCount = p.size();
    for (qsizetype i = rightCount - 2; i >= 2; --i)
        p << QPointF(2 * mid - p[i].x(), p[i].y());
    return p;
}

// Sutherland-Hodgman: the part of the polygon where a*x + b*y >= c.
QPolygonF clipHalfPlane(const QPolygonF &poly, double a, double b, double c)
{
    QPolygonF out;
    const qsizetype n = poly.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF p = poly[i], q = poly[(i + 1) % n];
        const double fp = a * p.x() + b * p.y() - c, fq = a * q.x() + b * q.y() - c;
        if (fp >= 0)
            out << p;
        if ((fp >= 0) != (fq >= 0)) {
            const double t = fp / (fp - fq);
            out << p + (q - p) * t;
        }
    }
    return out;
}

// A band between two parallel lines a*x + b*y = c1 and = c2 (c1 < c2), cut to the shield.
QPolygonF band(const QPolygonF &shield, double a, double b, double c1, double c2)
{
    return clipHalfPlane(clipHalfPlane(shield, a, b, c1), -a, -b, -c2);
}

QPolygonF rect(double x1, double y1, double x2, double y2)
{
    return QPolygonF({QPointF(x1, y1), QPointF(x2, y1), QPointF(x2, y2), QPointF(x1, y2)});
}

// A polygon given by its right half (x >= 0, top to bottom), mirrored into the left one.
QPolygonF mirrored(std::initializer_list<QPointF> rightHalf)
{
    QPolygonF p(rightHalf);
    for (qsizetype i = p.size() - 1; i >= 0; --i)
        if (p[i].x() != 0)
            p << QPointF(-p[i].x(), p[i].y());
    return p;
}

QPolygonF circle(QPointF centre, double r, int steps = 32)
{
    QPolygonF p;
    for (int i = 0; i < steps; ++i) {
        const double a = 2 * Pi * i / steps;
        p << centre + QPointF(r * std::cos(a), r * std::sin(a));
    }
    return p;
}

QPolygonF star(double outer, double inner)
{
    QPolygonF p;
    for (int i = 0; i < 10; ++i) {
        const double a = -Pi / 2 + Pi * i / 5;
        const double r = i % 2 ? inner : outer;
        p << QPointF(r * std::cos(a), r * std::sin(a));
    }
    return p;
}

QPolygonF crescent()
{
    // The outer circle without the part inside a second circle shifted upwards.
    const QPointF innerCentre(0, -32);
    const double outerR = 82, innerR = 70;
    QPolygonF p;
    const int steps = 72;
    for (int i = 0; i <= steps; ++i) {
        const double a = -Pi / 2 + 2 * Pi * i / steps;
        const QPointF q(outerR * std::cos(a), outerR * std::sin(a));
        if (std::hypot(q.x() - innerCentre.x(), q.y() - innerCentre.y()) > innerR)
            p << q;
    }
    for (int i = steps; i >= 0; --i) {
        const double a = -Pi / 2 + 2 * Pi * i / steps;
        const QPointF q = innerCentre + QPointF(innerR * std::cos(a), innerR * std::sin(a));
        if (std::hypot(q.x(), q.y()) < outerR)
            p << q;
    }
    return p;
}

// Beasts are drawn walking towards the viewer's right and turned round: a charge faces
// dexter (the bearer's right, the viewer's left).
Shape turned(Shape shape)
{
    for (QPolygonF &p : shape)
        for (QPointF &q : p)
            q.setX(-q.x());
    return shape;
}

// Charges in a box from -100 to 100 on both axes, y downwards; the dexter side (the
// bearer's right) is the viewer's left.
Shape chargeShape(Charge charge)
{
    switch (charge) {
    case Charge::Trident:
        return {rect(-10, -92, 10, 62), rect(-72, -78, -52, 30), rect(52, -78, 72, 30), rect(-72, 22, 72, 42),
                QPolygonF({QPointF(-22, 62), QPointF(22, 62), QPointF(0, 94)}),
                QPolygonF({QPointF(-72, -78), QPointF(-62, -96), QPointF(-52, -78)}),
                QPolygonF({QPointF(52, -78), QPointF(62, -96), QPointF(72, -78)}),
                QPolygonF({QPointF(-10, -92), QPointF(0, -104), QPointF(10, -92)})};
    case Charge::Bident:
        return {rect(-62, -80, -42, 30), rect(42, -80, 62, 30), rect(-62, 22, 62, 42), rect(-10, 42, 10, 94),
                QPolygonF({QPointF(-62, -80), QPointF(-52, -98), QPointF(-42, -80)}),
                QPolygonF({QPointF(42, -80), QPointF(52, -98), QPointF(62, -80)})};
    case Charge::Eagle:
        return {mirrored({{0, -92}, {12, -88}, {17, -74}, {9, -63}, {11, -48}, {32, -52}, {60, -78}, {96, -72},
                          {86, -48}, {96, -40}, {80, -16}, {90, -8}, {70, 16}, {40, 6}, {20, 12}, {26, 42},
                          {46, 58}, {30, 62}, {36, 82}, {14, 70}, {0, 92}})};
    case Charge::DoubleEagle:
        return {mirrored({{0, -50}, {8, -58}, {13, -74}, {18, -88}, {28, -98}, {40, -97}, {54, -86}, {42, -83},
                          {47, -76}, {34, -76}, {27, -68}, {25, -58}, {32, -50},
                          {60, -78}, {96, -72}, {86, -48}, {96, -40}, {80, -16}, {90, -8}, {70, 16}, {40, 6},
                          {20, 12}, {26, 42}, {46, 58}, {30, 62}, {36, 82}, {14, 70}, {0, 92}}),
                mirrored({{0, -98}, {12, -88}, {22, -98}, {26, -84}, {0, -76}})};
    case Charge::Lion:
        // Rampant, the mane jagged over the head and neck.
        return {QPolygonF({{-38, -82}, {-34, -94}, {-22, -90}, {-14, -104}, {-4, -90}, {10, -94}, {6, -78},
                           {16, -72}, {6, -62}, {30, -56}, {36, -78}, {52, -72}, {42, -46},
                           {26, -36}, {42, -10}, {62, 0}, {56, 20}, {36, 16}, {42, 46}, {62, 62}, {72, 92},
                           {46, 86}, {30, 62}, {10, 52}, {-4, 76}, {2, 92}, {-26, 92}, {-22, 60}, {-32, 30},
                           {-52, 16}, {-72, -10}, {-56, -16}, {-40, -6}, {-30, -30}, {-56, -40}, {-62, -62},
                           {-46, -56}}),
                QPolygonF({{36, 40}, {70, 20}, {88, -20}, {96, -10}, {80, 30}, {44, 54}})};
    case Charge::Cross:
        return {QPolygonF({{-20, -92}, {20, -92}, {20, -20}, {92, -20}, {92, 20}, {20, 20}, {20, 92}, {-20, 92},
                           {-20, 20}, {-92, 20}, {-92, -20}, {-20, -20}})};
    case Charge::Saltire:
        return {QPolygonF({{-92, -66}, {-66, -92}, {92, 66}, {66, 92}}),
                QPolygonF({{66, -92}, {92, -66}, {-66, 92}, {-92, 66}})};
    case Charge::Star:
        return {star(95, 38)};
    case Charge::Crown:
        return {QPolygonF({{-82, 50}, {-82, -20}, {-58, 12}, {-42, -44}, {-20, 4}, {0, -64}, {20, 4}, {42, -44},
                           {58, 12}, {82, -20}, {82, 50}}),
                rect(-82, 50, 82, 74), circle({0, -70}, 9, 12), circle({-42, -50}, 8, 12), circle({42, -50}, 8, 12)};
    case Charge::FleurDeLis:
        return {mirrored({{0, -96}, {18, -64}, {24, -22}, {10, 12}, {0, 12}}),
                QPolygonF({{10, 8}, {38, -40}, {72, -52}, {92, -28}, {76, -20}, {60, -32}, {44, -10}, {28, 22}}),
                QPolygonF({{-10, 8}, {-38, -40}, {-72, -52}, {-92, -28}, {-76, -20}, {-60, -32}, {-44, -10},
                           {-28, 22}}),
                rect(-52, 14, 52, 34), mirrored({{0, 34}, {10, 34}, {26, 86}, {0, 70}})};
    case Charge::Tower:
        // The body with its gate open to the bottom, so that the field shows in the gate.
        return {QPolygonF({{-50, -40}, {50, -40}, {50, 92}, {18, 92}, {18, 46}, {0, 30}, {-18, 46}, {-18, 92},
                           {-50, 92}}),
                rect(-62, -52, 62, -34), rect(-62, -84, -32, -52), rect(-15, -84, 15, -52), rect(32, -84, 62, -52)};
    case Charge::Key:
        return {rect(-8, -28, 8, 92), rect(8, 54, 36, 66), rect(8, 76, 36, 88)};
    case Charge::Bear:
        // Walking, with the shoulder hump, a round ear and a long muzzle.
        return turned({QPolygonF({{-92, -8}, {-84, -30}, {-60, -44}, {-20, -50}, {20, -58}, {40, -52}, {54, -46},
                                  {60, -58}, {68, -66}, {76, -58}, {84, -50}, {100, -36}, {100, -24}, {84, -18},
                                  {66, -12}, {60, 8}, {62, 44}, {74, 52}, {74, 58}, {44, 58}, {42, 20}, {20, 16},
                                  {-30, 16}, {-36, 22}, {-38, 50}, {-26, 52}, {-26, 58}, {-64, 58}, {-66, 30},
                                  {-80, 10}})});
    case Charge::Horseman:
        return turned({QPolygonF({{-82, 20}, {-62, -10}, {-20, -16}, {20, -16}, {40, -24}, {54, -60}, {58, -74},
                                  {64, -64}, {92, -42}, {94, -32}, {84, -28}, {66, -36}, {58, -12}, {58, 4}, {50, 30},
                                  {62, 72}, {48, 72}, {34, 36}, {20, 30}, {-20, 30}, {-36, 72}, {-50, 72}, {-46, 36},
                                  {-62, 42}, {-76, 72}, {-90, 72}, {-72, 36}}),
                       QPolygonF({{-16, -16}, {-12, -50}, {-2, -60}, {-2, -76}, {8, -84}, {18, -76}, {14, -60},
                                  {24, -50}, {38, -70}, {46, -66}, {30, -38}, {14, -34}, {10, -16}}),
                       QPolygonF({{40, -74}, {96, -100}, {98, -96}, {44, -70}})});
    case Charge::Lily:
        return {rect(-5, -4, 5, 96), mirrored({{0, -96}, {18, -52}, {0, -2}}),
                QPolygonF({{-6, -2}, {-58, -40}, {-76, -74}, {-34, -48}}),
                QPolygonF({{6, -2}, {58, -40}, {76, -74}, {34, -48}}),
                QPolygonF({{5, 52}, {44, 26}, {62, 34}, {8, 66}}), QPolygonF({{-5, 52}, {-44, 26}, {-62, 34}, {-8, 66}})};
    case Charge::Crescent:
        return {crescent()};
    case Charge::None:
    case Charge::Fess:
    case Charge::Pale:
    case Charge::Bend:
    case Charge::Chevron:
        break;
    }
    return {};
}

// Ordinaries run from edge to edge of the shield.
Shape ordinary(Charge charge, const QPolygonF &shield)
{
    const double s = std::sqrt(2.0);
    switch (charge) {
    case Charge::Fess:
        return {band(shield, 0, 1, 470, 680)};
    case Charge::Pale:
        return {band(shield, 1, 0, 395, 605)};
    case Charge::Bend: {
        // Along the line from the dexter chief corner down to the sinister flank: x - y = const.
        return {band(shield, 1 / s, -1 / s, -80, 80)};
    }
    case Charge::Chevron: {
        // Two bands rising to an apex on the middle line, cut at it.
        const QPolygonF left = clipHalfPlane(band(shield, 1 / s, 1 / s, 960 / s, 1150 / s), -1, 0, -500);
        const QPolygonF right = clipHalfPlane(band(shield, -1 / s, 1 / s, -40 / s, 150 / s), 1, 0, 500);
        return {left, right};
    }
    default:
        return {};
    }
}

bool isOrdinary(Charge c)
{
    return c == Charge::Fess || c == Charge::Pale || c == Charge::Bend || c == Charge::Chevron;
}

QPolygon rounded(const QPolygonF &p)
{
    return p.toPolygon();
}

class Painter
{
public:
    explicit Painter(WmfWriter &w) : m_w(w) {}

    void fill(const Shape &shape, QRgb color, int outline)
    {
        const int brush = m_w.createBrush(WmfWriter::BrushSolid, color);
        const int pen = outline > 0 ? m_w.createPen(WmfWriter::PenSolid, outline, qRgb(0x20, 0x20, 0x20))
                                    : m_w.createPen(WmfWriter::PenNull, 0, 0);
        m_w.selectObject(brush);
        m_w.selectObject(pen);
        for (const QPolygonF &p : shape)
            if (p.size() >= 3)
                m_w.polygon(rounded(p));
        selectStock();
        m_w.deleteObject(brush);
        m_w.deleteObject(pen);
    }

    void ring(const QPolygonF &outer, const QPolygonF &inner, QRgb color)
    {
        const int brush = m_w.createBrush(WmfWriter::BrushSolid, color);
        const int pen = m_w.createPen(WmfWriter::PenNull, 0, 0);
        m_w.selectObject(brush);
        m_w.selectObject(pen);
        m_w.polyPolygon({rounded(outer), rounded(inner)});
        selectStock();
        m_w.deleteObject(brush);
        m_w.deleteObject(pen);
    }

    void outline(const QPolygonF &p, int width)
    {
        const int brush = m_w.createBrush(WmfWriter::BrushNull, 0);
        const int pen = m_w.createPen(WmfWriter::PenSolid, width, qRgb(0x20, 0x20, 0x20));
        m_w.selectObject(brush);
        m_w.selectObject(pen);
        m_w.polygon(rounded(p));
        selectStock();
        m_w.deleteObject(brush);
        m_w.deleteObject(pen);
    }

private:
    // An object is deleted only while another one is selected in its place, as GDI wants:
    // a null brush and pen, made once, stand in.
    void selectStock()
    {
        if (m_nullBrush < 0) {
            m_nullBrush = m_w.createBrush(WmfWriter::BrushNull, 0);
            m_nullPen = m_w.createPen(WmfWriter::PenNull, 0, 0);
        }
        m_w.selectObject(m_nullBrush);
        m_w.selectObject(m_nullPen);
    }

    WmfWriter &m_w;
    int m_nullBrush = -1;
    int m_nullPen = -1;
};

} // namespace

QByteArray ArmsPainter::draw(const ArmsBlazon &arms)
{
    WmfWriter w(QRect(0, 0, Width, Height), 1000);
    w.setMapMode(WmfWriter::MapAnisotropic);
    w.setWindowOrg(0, 0);
    w.setWindowExt(Width, Height);
    w.setPolyFillMode(WmfWriter::Alternate);
    Painter paint(w);

    const QPolygonF shield = shieldOutline(0);
    paint.fill({shield}, ArmsBlazon::color(arms.field), 0);

    const double mx = Width / 2.0, my = 560;
    const QRgb second = ArmsBlazon::color(arms.divisionTincture);
    switch (arms.division) {
    case ArmsBlazon::Division::None:
        break;
    case ArmsBlazon::Division::PerPale:
        paint.fill({clipHalfPlane(shield, 1, 0, mx)}, second, 0);
        break;
    case ArmsBlazon::Division::PerFess:
        paint.fill({clipHalfPlane(shield, 0, 1, my)}, second, 0);
        break;
    case ArmsBlazon::Division::PerBend:
        // Below the line from the dexter chief corner: y - x >= 0.
        paint.fill({clipHalfPlane(shield, -1, 1, 0)}, second, 0);
        break;
    case ArmsBlazon::Division::Quarterly:
        paint.fill({clipHalfPlane(clipHalfPlane(shield, 1, 0, mx), 0, -1, -my),
                    clipHalfPlane(clipHalfPlane(shield, -1, 0, -mx), 0, 1, my)},
                   second, 0);
        break;
    }

    if (arms.charge != Charge::None) {
        const QRgb color = ArmsBlazon::color(arms.chargeTincture);
        if (isOrdinary(arms.charge)) {
            paint.fill(ordinary(arms.charge, shield), color, 8);
        } else {
            const double scale = arms.hasBordure ? 2.6 : 3.1;
            QTransform t;
            t.translate(mx, my);
            t.scale(scale, scale);
            Shape shape;
            for (const QPolygonF &p : chargeShape(arms.charge))
                shape.push_back(t.map(p));
            paint.fill(shape, color, 7);
            if (arms.charge == Charge::Key) {
                // The bow of the key: a ring, so the field shows through.
                paint.ring(t.map(circle({0, -56}, 32)), t.map(circle({0, -56}, 17)), color);
                paint.outline(t.map(circle({0, -56}, 32)), 7);
                paint.outline(t.map(circle({0, -56}, 17)), 7);
            }
        }
    }

    if (arms.hasBordure) {
        const QPolygonF inner = shieldOutline(70);
        paint.ring(shield, inner, ArmsBlazon::color(arms.bordureTincture));
        paint.outline(inner, 6);
    }
    paint.outline(shield, 14);
    return w.finish();
}

} // namespace lineo::mksample
