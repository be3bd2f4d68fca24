#pragma once
// How the photo viewer lays a picture into its area. Scaled: the picture fills the area, in
// proportion or stretched to all of it. Not scaled: the picture keeps its own size, except
// that with proportions kept a picture larger than the area is reduced in proportion to fit.
// Centred or at the top left.

#include <QRect>
#include <QSize>

namespace lineo {

struct PictureDisplay
{
    bool scaled = false;
    bool centred = true;
    bool proportional = true;

    // The rectangle the picture is drawn into, in the area's coordinates. Empty when either
    // size is.
    QRect target(const QSize &picture, const QSize &area) const;
    // Whether the picture is shown at its own size whatever the area (the area then scrolls).
    bool ownSize() const { return !scaled && !proportional; }

    bool operator==(const PictureDisplay &) const = default;
};

} // namespace lineo
