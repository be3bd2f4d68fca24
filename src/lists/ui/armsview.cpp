#include "armsview.h"

#include <QPainter>

namespace lineo {

ArmsView::ArmsView(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setMinimumSize(120, 140);
}

void ArmsView::setPicture(const Picture &picture)
{
    m_picture = picture;
    update();
}

QRect ArmsView::fitted(const QSize &picture, const QRect &box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const QSize size = picture.scaled(box.size(), Qt::KeepAspectRatio);
    return QRect(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
                 size.width(), size.height());
}

QRect ArmsView::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    return fitted(m_picture.size(), contentsRect().adjusted(2, 2, -2, -2));
}

void ArmsView::paintEvent(QPaintEvent *event)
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

} // namespace lineo
