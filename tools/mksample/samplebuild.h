#pragma once
// The whole build of the shipped database: read the data folder, check it, write the
// file. On any problem every finding is listed, nothing is written and an old output file
// is removed, so that a failed build never leaves a database behind.

#include "samplewriter.h"

#include <QString>
#include <QStringList>

namespace lineo::mksample {

class SampleBuild
{
public:
    struct Result
    {
        int status = 0;          // the program's exit status: 0 built, 1 not
        QStringList messages;    // the findings, or the reason the file could not be written
        SampleWriter::Counts counts;
        QString summary;         // one line, on success
    };

    static Result run(const QString &dataDir, const QString &output);
};

} // namespace lineo::mksample
