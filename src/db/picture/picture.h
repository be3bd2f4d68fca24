#pragma once
// A picture in memory: at most one graphic, of one kind, with its decoded image. A
// metafile keeps its records as well, so it is drawn as vectors at any size (previews,
// print); its image is rendered at 96 dpi on first use. Copies share the graphic.

#include "wmfplayer.h"

#include <QImage>
#include <QRectF>
#include <QSize>

class QPainter;

namespace lineo {

class Picture
{
public:
    enum class Kind { None, Jpeg, Bitmap, Metafile };

    Picture() = default;
    static Picture fromImage(Kind kind, const QImage &image);
    static Picture fromMetafile(const WmfPlayer &metafile);

    bool isNull() const { return m_kind == Kind::None; }
    Kind kind() const { return m_kind; }
    QSize size() const;
    // The graphic as pixels (a metafile rendered at 96 dpi, on transparent ground).
    QImage image() const;
    // Draws the graphic into target (which the caller has fitted to the proportions).
    void paint(QPainter &painter, const QRectF &target) const;
    // The graphic rendered at a size (a metafile redrawn, an image scaled smoothly).
    QImage toImage(const QSize &size) const;

    void clear() { *this = Picture(); }

private:
    Kind m_kind = Kind::None;
    mutable QImage m_image;
    WmfPlayer m_metafile;
};

} // namespace lineo
