#pragma once
// Where a command writes: its output and its messages, both as UTF-8. lineo-cli gives it
// standard output and standard error; tests give it buffers.

#include <QString>

class QIODevice;

namespace lineo::cli {

class Console
{
public:
    Console(QIODevice *out, QIODevice *err) : m_out(out), m_err(err) {}

    void out(const QString &text) const;
    void err(const QString &text) const;

    // Standard error is a terminal: progress may be shown there.
    void setErrTerminal(bool terminal) { m_errTerminal = terminal; }
    bool errIsTerminal() const { return m_errTerminal; }

private:
    QIODevice *m_out;
    QIODevice *m_err;
    bool m_errTerminal = false;
};

} // namespace lineo::cli
