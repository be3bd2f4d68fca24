#pragma once
// Draws a stylised coat of arms as a placeable metafile: the shield, its field and
// division, the charge as polygons, the bordure, and the outline.

#include "armsblazon.h"

#include <QByteArray>

namespace lineo::mksample {

class ArmsPainter
{
public:
    static QByteArray draw(const ArmsBlazon &arms);
};

} // namespace lineo::mksample
