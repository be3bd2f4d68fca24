// lineo-cli: the person database without a screen. The commands, their options and the
// usage text are in the command table (commandtable.cpp); "lineo-cli --help" prints it.

#include "commandspec.h"
#include "commandtable.h"
#include "console.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        const QByteArray b = message.toUtf8() + '\n';
        std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // Pictures and notes lay out text, which needs a GUI application; never a screen. The
    // platform's own chatter (missing runtime folders and the like) is no output of ours.
    std::unique_ptr<QCoreApplication> app;
    const lineo::cli::CommandSpec *command = lineo::cli::findCommand(args.value(0));
    if (command && command->needsGui) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietMessages);
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    QFile out, err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    lineo::cli::Console console(&out, &err);
    console.setErrTerminal(::isatty(STDERR_FILENO) == 1);
    return lineo::cli::run(args, console);
}
