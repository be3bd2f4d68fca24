#pragma once
// The command line of one command, read by the rules of its table row: "--name value" or
// "--name=value" for an option with a value, "--name" for a switch, "--help" or "-h" for the
// command's usage, "--" before arguments that start with dashes; anything else is a
// positional argument (also "-4"). Wrong command lines throw CliError::usage.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace lineo::cli {

struct CommandSpec;

class Arguments
{
public:
    static Arguments parse(const CommandSpec &command, const QStringList &arguments);

    bool helpRequested() const { return m_help; }
    // A switch given, or an option given a value.
    bool isSet(const QString &option) const;
    // The last value of an option; empty when not given.
    std::optional<QString> value(const QString &option) const;
    // Every option given, in command-line order, with its value (empty for a switch).
    const std::vector<std::pair<QString, QString>> &given() const { return m_given; }
    const QStringList &positional() const { return m_positional; }

    // An integer value in [low, high]; throws CliError::usage(message) when it is not one.
    std::optional<qint64> integer(const QString &option, qint64 low, qint64 high, const QString &message) const;

private:
    bool m_help = false;
    std::vector<std::pair<QString, QString>> m_given;
    QStringList m_positional;
};

} // namespace lineo::cli
