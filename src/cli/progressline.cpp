#include "progressline.h"

#include "console.h"

#include <algorithm>

namespace lineo::cli {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 IntervalMs = 100;

} // namespace

ProgressLine::ProgressLine(const Console &console) : m_console(console)
{
}

ProgressLine::~ProgressLine()
{
    finish();
}

void ProgressLine::show(const QString &text, qint64 done, qint64 total)
{
    const qint64 percent = total > 0 ? std::clamp<qint64>(done * 100 / total, 0, 100) : 0;
    put(text + u" %1 %"_s.arg(percent));
}

void ProgressLine::show(const QString &text)
{
    put(text);
}

void ProgressLine::put(const QString &line)
{
    if (!m_console.errIsTerminal())
        return;
    if (m_shown && line == m_text && m_sinceShown.elapsed() < IntervalMs)
        return;
    // Carriage return, the line, and the rest of the old line erased.
    m_console.err(u"\r"_s + line + u"\x1b[K"_s);
    m_text = line;
    m_shown = true;
    m_sinceShown.start();
}

void ProgressLine::finish()
{
    if (!m_shown)
        return;
    m_console.err(u"\r\x1b[K"_s);
    m_shown = false;
}

} // namespace lineo::cli
