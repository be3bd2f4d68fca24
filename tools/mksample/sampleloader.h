#pragma once
// Reads a data folder (classifiers.txt, places.txt, persons/*.txt, quiz/*.txt,
// edition.txt) into a SampleModel: fields checked against their kinds, keys declared and
// resolved, codes assigned in file order. Everything that cannot be read goes to the
// diagnostics with its line; what could be read is in the model all the same, so the
// consistency check can run over it and one run lists every problem.

#include "diagnostics.h"
#include "samplemodel.h"

#include <QString>

namespace lineo::mksample {

class SampleLoader
{
public:
    static SampleModel load(const QString &dataDir, Diagnostics &diagnostics);

    // The files read, in reading order, relative to the folder (for build dependencies and
    // messages).
    static QStringList sourceFiles(const QString &dataDir);
};

} // namespace lineo::mksample
