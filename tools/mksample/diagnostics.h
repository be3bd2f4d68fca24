#pragma once
// Where a source line is, and the list of problems found in the sources. Every problem is
// reported as "file:line: message", the way compilers do, so editors can jump to it.

#include <QString>
#include <QStringList>
#include <vector>

namespace lineo::mksample {

struct SourcePos
{
    QString file; // as it is shown: the path given for the data folder plus the file's name
    int line = 0;
};

class Diagnostics
{
public:
    struct Entry
    {
        SourcePos pos;
        QString message;
    };

    void add(const SourcePos &pos, const QString &message);
    void addGeneral(const QString &message); // a problem of no single line
    // The order of the files in lines(); files not named come after, as first reported.
    void setFileOrder(const QStringList &files) { m_fileOrder = files; }

    bool isEmpty() const { return m_entries.empty(); }
    size_t size() const { return m_entries.size(); }
    const std::vector<Entry> &entries() const { return m_entries; }

    // One line per problem, by file and line.
    QStringList lines() const;
    // True when some line contains the text.
    bool contains(const QString &text) const;

private:
    std::vector<Entry> m_entries;
    QStringList m_fileOrder;
};

} // namespace lineo::mksample
