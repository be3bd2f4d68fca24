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
    // Whether the error stream is a terminal (then it may show progress).
    bool errIsTerminal() const;

private:
    QIODevice *m_out;
    QIODevice *m_err;
};

} // namespace lineo::cli
