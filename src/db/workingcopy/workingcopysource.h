#pragma once
// Identity of a Jet file as the cache of its working copy remembers it: what stat() tells
// about the file plus hashes of its header page and of its first and last 64 KiB. Any change
// of the file (a rewrite in place, a copy over it, a restore with an old mtime) changes it.

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace lineo {

class WorkingCopySource
{
public:
    // Reads the identity of the file, opening it for reading only (and without updating its
    // access time where the system allows). False with *error when the file cannot be read.
    bool probe(const QString &path, QString *error);

    QString canonicalPath() const { return m_canonicalPath; }
    qint64 size() const { return m_size; }

    // The identity as key/value pairs, as stored in the cache's meta table.
    std::vector<std::pair<QString, QString>> fields() const;
    bool operator==(const WorkingCopySource &other) const { return fields() == other.fields(); }

private:
    QString m_canonicalPath;
    qint64 m_size = 0;
    qint64 m_mtimeNs = 0;
    qint64 m_ctimeNs = 0;
    quint64 m_inode = 0;
    quint64 m_device = 0;
    QByteArray m_headerHash;
    QByteArray m_headHash;
    QByteArray m_tailHash;
};

} // namespace lineo
