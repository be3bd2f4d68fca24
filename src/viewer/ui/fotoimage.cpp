/*
 * Paints one picture where its display settings place it, scaling it only when the drawn size
 * changes. Setters and resizing just request a repaint.
 */
#include "fotoimage.h"

#include <QPainter>

namespace lineo {

FotoImage::FotoImage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FotoImage"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void FotoImage::setPicture(const Picture &picture)
{
    m_picture = picture;
    // paintEvent compares sizes only, so a new picture with the same target size would otherwise
    // show the old image.
    m_scaled = QImage();
    updateMinimumSize();
    update();
}

void FotoImage::setDisplay(const PictureDisplay &display)
{
    if (display == m_display)
        return;
    m_display = display;
    updateMinimumSize();
    update();
}

QRect FotoImage::pictureRect() const
{
    return m_picture.isNull() ? QRect() : m_display.target(m_picture.size(), size());
}

// At its own size the picture may be larger than the window: the area around it scrolls.
void FotoImage::updateMinimumSize()
{
    // A minimum of 0x0 lifts the limit again once the picture is to be fitted.
    const QSize own = m_display.ownSize() && !m_picture.isNull() ? m_picture.size() : QSize(0, 0);
    if (minimumSize() != own)
        setMinimumSize(own);
}

void FotoImage::paintEvent(QPaintEvent *)
{
    const QRect target = pictureRect();
    if (target.isEmpty())
        return;
    // A change of centring alone moves the origin and reuses the image.
    if (m_scaled.size() != target.size())
        m_scaled = m_picture.toImage(target.size());
    QPainter painter(this);
    painter.drawImage(target.topLeft(), m_scaled);
}

void FotoImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

} // namespace lineo
