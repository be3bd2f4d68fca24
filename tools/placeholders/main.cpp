// lineo-mkplaceholders: draws the two pictures that stand in for a missing picture,
// NoImage1.jpg (search preview) and NoImage2.bmp (card, photo viewer, coats of arms).
//
//   lineo-mkplaceholders FOLDER

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QImage draw(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());

    QLinearGradient ground(r.topLeft(), r.bottomLeft());
    ground.setColorAt(0, QColor(0xEE, 0xEB, 0xE4));
    ground.setColorAt(1, QColor(0xDA, 0xD5, 0xCA));
    p.fillRect(r, ground);

    // A frame as around a portrait.
    const qreal m = size.width() * 0.06;
    const QRectF frame = r.adjusted(m, m, -m, -m);
    p.setPen(QPen(QColor(0xA8, 0x9F, 0x8C), qMax(1.0, size.width() / 80.0)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);

    // Head and shoulders.
    const QColor figure(0xC4, 0xBC, 0xAC);
    p.setPen(Qt::NoPen);
    p.setBrush(figure);
    const qreal cx = frame.center().x();
    const qreal w = frame.width();
    const qreal headR = w * 0.17;
    const qreal headY = frame.top() + frame.height() * 0.33;
    p.drawEllipse(QPointF(cx, headY), headR, headR * 1.15);
    QPainterPath shoulders;
    const qreal top = headY + headR * 1.35;
    const qreal bottom = frame.top() + frame.height() * 0.72;
    shoulders.moveTo(cx - w * 0.36, bottom);
    shoulders.cubicTo(cx - w * 0.36, top, cx + w * 0.36, top, cx + w * 0.36, bottom);
    shoulders.closeSubpath();
    p.drawPath(shoulders);

    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(qMax(9, int(size.width() / 12)));
    p.setFont(font);
    p.setPen(QColor(0x6E, 0x66, 0x58));
    const QRectF textBox(frame.left(), bottom, frame.width(), frame.bottom() - bottom);
    p.drawText(textBox, Qt::AlignCenter | Qt::TextWordWrap, u"Нет изображения"_s);
    p.end();
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("Использование: lineo-mkplaceholders ПАПКА\n", stderr);
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = draw(QSize(120, 150)).save(folder.filePath(u"NoImage1.jpg"_s), "JPEG", 90);
    ok = draw(QSize(200, 250)).save(folder.filePath(u"NoImage2.bmp"_s), "BMP") && ok;
    if (!ok) {
        std::fputs("Не удалось записать картинки-заменители\n", stderr);
        return 2;
    }
    return 0;
}
