#include "console.h"

#include <QFile>
#include <QIODevice>

#include <unistd.h>

namespace lineo::cli {

Console::Console(QIODevice *out, QIODevice *err) : m_out(out), m_err(err)
{
    const auto *file = qobject_cast<const QFile *>(err);
    m_errTerminal = file && file->handle() >= 0 && ::isatty(file->handle());
}

void Console::out(const QString &text) const
{
    m_out->write(text.toUtf8());
}

void Console::err(const QString &text) const
{
    m_err->write(text.toUtf8());
}

} // namespace lineo::cli
