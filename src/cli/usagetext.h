#pragma once
// The usage texts of lineo-cli, made from its command table.

#include <QString>

#include <vector>

namespace lineo::cli {

struct CommandSpec;

// Every command's synopsis and summary, then what they share.
QString overallUsage(const std::vector<CommandSpec> &commands);
// One command: its synopsis, summary, options and details.
QString commandUsage(const CommandSpec &command);
// "info   [--db ФАЙЛ]": the command and its options and arguments.
QString synopsis(const CommandSpec &command, int nameWidth = 0);

} // namespace lineo::cli
