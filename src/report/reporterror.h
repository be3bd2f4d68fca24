#pragma once
// A report that cannot be prepared or written: the Russian message for the reader.

#include <QString>

#include <stdexcept>

namespace lineo::report {

class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace lineo::report
