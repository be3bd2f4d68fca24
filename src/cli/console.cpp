#include "console.h"

#include <QFile>
#include <QIODevice>

#include <unistd.h>

namespace lineo::cli {

void Console::out(const QString &text) const
{
    m_out->write(text.toUtf8());
}

void Console::err(const QString &text) const
{
    m_err->write(text.toUtf8());
}

bool Console::errIsTerminal() const
{
    const auto *file = qobject_cast<const QFile *>(m_err);
    return file && file->handle() >= 0 && ::isatty(file->handle());
}

} // namespace lineo::cli
