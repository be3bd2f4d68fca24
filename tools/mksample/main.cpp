// lineo-mksample DATA_DIR OUTPUT.mdb
//
// Builds the shipped person database from the readable sources of DATA_DIR (the format is
// described in data/README.md). Any problem of the sources is listed as "file:line:
// message" and the program exits with status 1 without leaving an output file.

#include "samplebuild.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

// The platform's chatter (missing runtime folders and the like) would only clutter the
// build log; what goes wrong is reported by the build itself.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char **argv)
{
    // The pictures are painted with text: a GUI application, without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: lineo-mksample DATA_DIR OUTPUT.mdb\n", stderr);
        return 2;
    }
    const auto result = lineo::mksample::SampleBuild::run(QString::fromLocal8Bit(argv[1]),
                                                          QString::fromLocal8Bit(argv[2]));
    for (const QString &line : result.messages)
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    if (result.status == 0)
        std::printf("%s\n", result.summary.toLocal8Bit().constData());
    return result.status;
}
