#pragma once
// The SQLite working copy of a Jet file: imported once, cached outside the program folder,
// opened read-only. The Jet file itself is never written, locked or touched.

#include "jet/jetreader.h"
#include "sqlcatalog.h"

#include <QString>
#include <memory>

struct sqlite3;

namespace lineo {

class WorkingCopy
{
public:
    ~WorkingCopy();

    // Opens the working copy of mdbPath, building or rebuilding the cache when the file
    // changed or the cache is damaged. Returns null with *error set on failure.
    static std::shared_ptr<WorkingCopy> open(const QString &mdbPath, const QString &password,
                                             jet::OpenError *error, QString *detail = nullptr);

    sqlite3 *handle() const { return m_db; }
    const SqlCatalog &catalog() const { return m_catalog; }
    QString sourcePath() const { return m_sourcePath; }

    // Folder of the cached copies (an XDG cache folder, never the program folder).
    static QString cacheFolder();

private:
    WorkingCopy() = default;
    sqlite3 *m_db = nullptr;
    SqlCatalog m_catalog;
    QString m_sourcePath;
    friend class WorkingCopyBuilder;
};

} // namespace lineo
