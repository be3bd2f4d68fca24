#pragma once
// The exit codes of lineo-cli and the one way its commands fail: a CliError with the Russian
// message for standard error and the exit code. The command table catches it (and the
// engines' SqlError) and reports it; commands never write their failures themselves.

#include <QString>

#include <stdexcept>

namespace lineo::cli {

enum ExitCode { Ok = 0, Usage = 1, NoDatabase = 2, Failed = 3 };

class CliError : public std::runtime_error
{
public:
    // withUsage: the command's usage text follows the message.
    CliError(ExitCode code, const QString &message, bool withUsage = false)
        : std::runtime_error(message.toStdString()), m_code(code), m_message(message), m_withUsage(withUsage)
    {
    }
    // Wrong arguments: the message, then the command's usage.
    static CliError usage(const QString &message) { return CliError(Usage, message, true); }

    ExitCode code() const { return m_code; }
    const QString &message() const { return m_message; }
    bool withUsage() const { return m_withUsage; }

private:
    ExitCode m_code;
    QString m_message;
    bool m_withUsage;
};

} // namespace lineo::cli
