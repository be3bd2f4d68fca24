#pragma once
// One row of lineo-cli's command table: the command's name, options and arguments, what
// its usage text says, and the function that runs it. The parser and the usage text are
// made from these rows only.

#include <QString>

#include <vector>

namespace lineo::cli {

class Arguments;
class Console;

struct OptionSpec
{
    enum Flag { Required = 1, Repeated = 2, Criterion = 4 };

    QString name;    // without the leading "--"
    QString value;   // what the value is called in the usage text; empty for a switch
    QString help;
    unsigned flags = 0;

    bool is(Flag flag) const { return (flags & flag) != 0; }
};

struct CommandSpec
{
    QString name;
    QString summary;                   // one line of the overall usage text
    std::vector<OptionSpec> options;   // in the order of the synopsis
    QString arguments;                 // the positional arguments in the synopsis
    int argumentCount = 0;             // exactly this many; -1: the command checks them
    QString argumentError;             // the message when their number differs (default: extra arguments)
    QString criteria;                  // the heading of the Criterion options, shown as [КРИТЕРИИ] in the synopsis
    QString details;                   // lines after the options in the command's usage text
    bool needsGui = false;             // lays out text or draws pictures (a QGuiApplication, offscreen)
    int (*run)(const Arguments &arguments, Console &console) = nullptr;
};

} // namespace lineo::cli
