#include "diagnostics.h"

#include <algorithm>

namespace lineo::mksample {

void Diagnostics::add(const SourcePos &pos, const QString &message)
{
    m_entries.push_back({pos, message});
}

void Diagnostics::addGeneral(const QString &message)
{
    m_entries.push_back({{}, message});
}

QStringList Diagnostics::lines() const
{
    // Files in the given order, then as first named; within a file, lines ascend.
    QStringList files = m_fileOrder;
    for (const Entry &e : m_entries)
        if (!files.contains(e.pos.file))
            files << e.pos.file;
    std::vector<const Entry *> sorted;
    for (const Entry &e : m_entries)
        sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Entry *a, const Entry *b) {
        const qsizetype fa = files.indexOf(a->pos.file), fb = files.indexOf(b->pos.file);
        return fa != fb ? fa < fb : a->pos.line < b->pos.line;
    });
    QStringList out;
    for (const Entry *e : sorted) {
        if (e->pos.file.isEmpty())
            out << e->message;
        else
            out << e->pos.file + u':' + QString::number(e->pos.line) + u": " + e->message;
    }
    return out;
}

bool Diagnostics::contains(const QString &text) const
{
    for (const QString &line : lines())
        if (line.contains(text))
            return true;
    return false;
}

} // namespace lineo::mksample
