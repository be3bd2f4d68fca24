#include "picturepreview.h"

#include <QMouseEvent>
#include <QPainter>

namespace lineo {

PicturePreview::PicturePreview(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setMinimumSize(120, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PicturePreview::setPicture(const Picture &picture)
{
    m_picture = picture;
    update();
}

QRect PicturePreview::pictureRect() const
{
    const QRect room = contentsRect().adjusted(2, 2, -2, -2);
    if (m_picture.isNull() || room.isEmpty())
        return {};
    QSize size = m_picture.size();
    if (size.isEmpty())
        return {};
    size.scale(room.size(), Qt::KeepAspectRatio);
    QRect r(QPoint(0, 0), size);
    r.moveCenter(room.center());
    return r;
}

void PicturePreview::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    const QRect target = pictureRect();
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    m_picture.paint(painter, QRectF(target));
}

void PicturePreview::mouseDoubleClickEvent(QMouseEvent *event)
{
    QFrame::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

} // namespace lineo
