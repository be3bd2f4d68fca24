#pragma once
// The family scheme of a person, drawn from the reference's own data: the person in the
// middle, the parents above, the spouses beside, the children below, each with names and
// life years. A JPEG; painting text needs a QGuiApplication.

#include "samplemodel.h"

#include <QByteArray>
#include <QImage>

namespace lineo::mksample {

class FamilyScheme
{
public:
    static constexpr int Width = 480;
    static constexpr int Height = 360;

    static QImage image(const SampleModel &model, int person);
    static QByteArray jpeg(const SampleModel &model, int person);
    static QString caption();
};

} // namespace lineo::mksample
