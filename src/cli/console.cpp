#include "console.h"

#include <QIODevice>

namespace lineo::cli {

void Console::out(const QString &text) const
{
    m_out->write(text.toUtf8());
}

void Console::err(const QString &text) const
{
    m_err->write(text.toUtf8());
}

} // namespace lineo::cli
