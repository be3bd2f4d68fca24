#pragma once
// Progress of a long command on standard error, only when that is a terminal (never into
// piped output): one line "<text> NN %" rewritten in place at most ten times a second, and
// erased when done.

#include <QElapsedTimer>
#include <QString>

namespace lineo::cli {

class Console;

class ProgressLine
{
public:
    explicit ProgressLine(const Console &console);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    void show(const QString &text, qint64 done, qint64 total);
    // The text alone, without a share (waiting, say).
    void show(const QString &text);
    // Erases the line.
    void finish();

private:
    const Console &m_console;
    QElapsedTimer m_sinceShown;
    void put(const QString &line);

    QString m_text;
    bool m_shown = false;
};

} // namespace lineo::cli
