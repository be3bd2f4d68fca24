#pragma once
// The system's opener of addresses replaced for a test: an xdg-open first on PATH that writes
// the address it is given into a file and ends with the given exit code (after a pause, when
// asked), or, with none, a PATH on which there is no opener and no browser variable.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace lineo::test {

class FakeOpener
{
public:
    // exitCode: none for no opener on PATH at all.
    explicit FakeOpener(std::optional<int> exitCode, int pauseSeconds = 0)
        : m_path(qgetenv("PATH")), m_browser(qgetenv("BROWSER"))
    {
        if (exitCode) {
            QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
            script.open(QIODevice::WriteOnly);
            const QString log = m_dir.filePath(QStringLiteral("opened.txt"));
            QString text = QStringLiteral("#!/bin/sh\n");
            if (pauseSeconds > 0)
                text += QStringLiteral("sleep %1\n").arg(pauseSeconds);
            text += QStringLiteral("printf '%s\\n' \"$1\" >> '%1'\nexit %2\n").arg(log).arg(*exitCode);
            script.write(text.toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("PATH", (m_dir.path() + u':').toUtf8() + m_path);
        } else {
            qputenv("PATH", m_dir.path().toUtf8());
        }
        qunsetenv("BROWSER");
    }
    ~FakeOpener()
    {
        qputenv("PATH", m_path);
        if (!m_browser.isEmpty())
            qputenv("BROWSER", m_browser);
    }
    FakeOpener(const FakeOpener &) = delete;
    FakeOpener &operator=(const FakeOpener &) = delete;

    // The addresses the opener was given, in order.
    QStringList opened() const
    {
        QFile log(m_dir.filePath(QStringLiteral("opened.txt")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
    QByteArray m_browser;
};

} // namespace lineo::test
