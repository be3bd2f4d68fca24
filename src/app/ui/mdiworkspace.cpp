#include "mdiworkspace.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace lineo {

MdiWorkspace::MdiWorkspace(const QString &picture, QWidget *parent) : QMdiArea(parent)
{
    setObjectName(u"Workspace"_s);
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const QSize size(PictureWidth, PictureHeight);
    if (picture.endsWith(u".svg"_s, Qt::CaseInsensitive)) {
        QSvgRenderer renderer(picture);
        if (renderer.isValid()) {
            m_picture = QPixmap(size * ratio);
            m_picture.fill(Qt::transparent);
            QPainter painter(&m_picture);
            renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size * ratio)));
            m_picture.setDevicePixelRatio(ratio);
        }
    } else {
        m_picture.load(picture);
    }
}

QRect MdiWorkspace::pictureRect() const
{
    const QRect area = viewport()->rect();
    const QSize size(PictureWidth, PictureHeight);
    return QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

void MdiWorkspace::paintEvent(QPaintEvent *event)
{
    QMdiArea::paintEvent(event);   // the normal background
    if (m_picture.isNull())
        return;
    QPainter painter(viewport());
    painter.drawPixmap(pictureRect(), m_picture);
}

void MdiWorkspace::scrollContentsBy(int dx, int dy)
{
    QMdiArea::scrollContentsBy(dx, dy);
    viewport()->update();
}

} // namespace lineo
