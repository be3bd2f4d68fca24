#pragma once
// lineo-cli's commands: the table every command line is read by and every usage text made
// from, and running a command in this process.

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace lineo::cli {

class Console;
struct CommandSpec;

const std::vector<CommandSpec> &commandTable();
// Null for an unknown name.
const CommandSpec *findCommand(const QString &name);

// Runs "lineo-cli ARGUMENTS" (the arguments after the program's name): output and failures
// go to the console; returns the exit code (ExitCode in cliio.h). Picture and note need a
// QGuiApplication, the other commands a QCoreApplication at most.
int run(const QStringList &arguments, Console &console);

struct CapturedRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
// run() with its output and messages kept.
CapturedRun runCaptured(const QStringList &arguments);

} // namespace lineo::cli
