#pragma once
// Where a command writes: its output and its messages, both as UTF-8. lineo-cli gives it
// standard output and standard error; tests give it buffers.

#include <QString>

class QIODevice;

namespace lineo::cli {

class Console
{
public:
    // Whether err is a terminal is read from it (a file on a terminal).
    Console(QIODevice *out, QIODevice *err);

    void out(const QString &text) const;
    void err(const QString &text) const;
    // Whether the error stream is a terminal: then progress may be shown there.
    bool errIsTerminal() const { return m_errTerminal; }
    // Taken as a terminal, or not, whatever it is (tests).
    void setErrTerminal(bool terminal) { m_errTerminal = terminal; }

private:
    QIODevice *m_out;
    QIODevice *m_err;
    bool m_errTerminal = false;
};

} // namespace lineo::cli
