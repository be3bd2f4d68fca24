#include "monogram.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace lineo::mksample {

namespace {

const QColor Paper(0xF4, 0xEC, 0xD8);
const QColor Gold(0xB8, 0x8A, 0x2E);
const QColor Ink(0x5A, 0x1E, 0x1E);

QRgb mix(const QColor &a, const QColor &b, int step, int steps)
{
    const auto m = [&](int x, int y) { return x + (y - x) * step / steps; };
    return qRgb(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()));
}

// The three colours of the plate and the shades between them that antialiasing makes.
QList<QRgb> palette()
{
    QList<QRgb> colors;
    for (int i = 0; i < 86; ++i)
        colors << mix(Paper, Ink, i, 85);
    for (int i = 1; i < 86; ++i)
        colors << mix(Paper, Gold, i, 85);
    for (int i = 1; i < 86; ++i)
        colors << mix(Gold, Ink, i, 85);
    return colors;
}

} // namespace

QString Monogram::caption(const PersonEntry &person)
{
    QString who = person.name;
    if (!person.nick.isEmpty())
        who += u' ' + person.nick;
    else if (!person.patronymic.isEmpty())
        who += u' ' + person.patronymic;
    return u"Вензель %1 рода: %2 (рисунок)"_s.arg(person.sex == 2 ? u"основательницы"_s : u"основателя"_s,
                                                  who.trimmed());
}

QImage Monogram::image(const PersonEntry &person)
{
    QImage image(Size, Size, QImage::Format_RGB32);
    image.fill(Paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Gold, 4));
    p.drawRect(QRectF(6, 6, Size - 12, Size - 12));
    p.setPen(QPen(Gold, 1.5));
    p.drawRect(QRectF(14, 14, Size - 28, Size - 28));

    // A crown: a band and five points with pearls.
    const qreal cx = Size / 2.0, base = 52;
    QPainterPath crown;
    crown.moveTo(cx - 34, base);
    const qreal points[][2] = {{-34, 24}, {-17, 38}, {0, 18}, {17, 38}, {34, 24}};
    for (const auto &pt : points)
        crown.lineTo(cx + pt[0], base - 52 + pt[1] + 10);
    crown.lineTo(cx + 34, base);
    crown.closeSubpath();
    p.setPen(QPen(Ink, 1));
    p.setBrush(Gold);
    p.drawPath(crown);
    p.drawRect(QRectF(cx - 34, base, 68, 7));
    for (const auto &pt : points)
        p.drawEllipse(QPointF(cx + pt[0], base - 52 + pt[1] + 10), 3, 3);

    const QString initial = person.name.isEmpty() ? u"?"_s : person.name.left(1).toUpper();
    QFont font(u"DejaVu Serif"_s);
    font.setPixelSize(84);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Ink);
    p.drawText(QRect(0, 58, Size, 90), Qt::AlignHCenter | Qt::AlignTop, initial);

    // A flourish under the letter.
    QPainterPath flourish;
    flourish.moveTo(cx - 44, 142);
    flourish.cubicTo(cx - 20, 132, cx + 20, 152, cx + 44, 142);
    p.setPen(QPen(Gold, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(flourish);
    p.end();
    return image;
}

QByteArray Monogram::bmp(const PersonEntry &person)
{
    const QImage indexed = image(person).convertToFormat(QImage::Format_Indexed8, palette(),
                                                         Qt::ThresholdDither | Qt::AvoidDither);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    indexed.save(&buffer, "BMP");
    return bytes;
}

} // namespace lineo::mksample
