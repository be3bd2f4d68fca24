#include "samplebuild.h"

#include "samplecheck.h"
#include "sampleloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace lineo::mksample {

SampleBuild::Result SampleBuild::run(const QString &dataDir, const QString &output)
{
    Result result;
    auto fail = [&](const QStringList &messages) {
        QFile::remove(output);
        result.status = 1;
        result.messages = messages;
        return result;
    };
    if (!QFileInfo(dataDir).isDir())
        return fail({u"%1: no such folder"_s.arg(dataDir)});

    Diagnostics diagnostics;
    const SampleModel model = SampleLoader::load(dataDir, diagnostics);
    SampleCheck::run(model, diagnostics);
    if (!diagnostics.isEmpty()) {
        QStringList lines = diagnostics.lines();
        lines << u"%1 problem(s); %2 not written"_s.arg(diagnostics.size()).arg(output);
        return fail(lines);
    }

    // Written beside the target first, so that a failure never leaves half a file under its name.
    const QString partial = output + u".part"_s;
    QString error;
    if (!SampleWriter::write(model, partial, &result.counts, &error)) {
        QFile::remove(partial);
        return fail({u"%1: %2"_s.arg(output, error)});
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        QFile::remove(partial);
        return fail({u"%1: cannot be written"_s.arg(output)});
    }
    const SampleWriter::Counts &c = result.counts;
    result.summary = u"%1: %2 persons, %3 marriages, %4 titles, %5 events (%6 reigns), %7 notes, %8 pictures, "
                     u"%9 places, %10 questions"_s
                         .arg(QFileInfo(output).fileName())
                         .arg(c.persons)
                         .arg(c.marriages)
                         .arg(c.titles)
                         .arg(c.events)
                         .arg(c.reigns)
                         .arg(c.notes)
                         .arg(c.pictures)
                         .arg(c.places)
                         .arg(c.questions);
    return result;
}

} // namespace lineo::mksample
