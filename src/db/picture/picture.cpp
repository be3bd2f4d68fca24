#include "picture.h"

#include <QPainter>

namespace lineo {

Picture Picture::fromImage(Kind kind, const QImage &image)
{
    Picture p;
    if (image.isNull() || kind == Kind::None || kind == Kind::Metafile)
        return p;
    p.m_kind = kind;
    p.m_image = image;
    return p;
}

Picture Picture::fromMetafile(const WmfPlayer &metafile)
{
    Picture p;
    if (metafile.isNull())
        return p;
    p.m_kind = Kind::Metafile;
    p.m_metafile = metafile;
    return p;
}

QSize Picture::size() const
{
    return m_kind == Kind::Metafile ? m_metafile.sizeAt() : m_image.size();
}

QImage Picture::image() const
{
    // A metafile is rendered when its pixels are first asked for: windows draw its vectors.
    if (m_kind == Kind::Metafile && m_image.isNull())
        m_image = m_metafile.toImage();
    return m_image;
}

void Picture::paint(QPainter &painter, const QRectF &target) const
{
    if (m_kind == Kind::Metafile) {
        m_metafile.play(painter, target);
    } else if (!m_image.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image);
        painter.restore();
    }
}

QImage Picture::toImage(const QSize &size) const
{
    if (isNull() || size.isEmpty())
        return {};
    if (m_kind == Kind::Metafile)
        return m_metafile.toImage(size);
    if (size == m_image.size())
        return m_image;
    return m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace lineo
