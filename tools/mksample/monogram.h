#pragma once
// The monogram plate of a founder of a house: the initial under a crown in a double frame,
// a drawing (not a portrait). An 8-bit palette BMP, small enough for the table.

#include "samplemodel.h"

#include <QByteArray>
#include <QImage>

namespace lineo::mksample {

class Monogram
{
public:
    static constexpr int Size = 160;

    static QImage image(const PersonEntry &person);
    static QByteArray bmp(const PersonEntry &person);
    static QString caption(const PersonEntry &person);
};

} // namespace lineo::mksample
