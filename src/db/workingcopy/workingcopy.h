#pragma once
// The SQLite working copy of a Jet file: imported once, cached outside the program folder,
// opened read-only. The Jet file itself is never written, locked or touched.

#include "db/jet/jetreader.h"
#include "db/workingcopy/importprogress.h"
#include "db/sql/sqlcatalog.h"

#include <QString>
#include <memory>
#include <vector>

struct sqlite3;

namespace lineo {

class WorkingCopy
{
public:
    ~WorkingCopy();
    WorkingCopy(const WorkingCopy &) = delete;
    WorkingCopy &operator=(const WorkingCopy &) = delete;

    // Opens the working copy of mdbPath, building or rebuilding the cache when the file
    // changed or the cache is damaged. Returns null with *error set on failure. The cached copy
    // is checked under a shared lock and built, installed or removed under an exclusive one
    // (cachelock.h): processes opening the same file at once wait for one build and use its
    // copy. A successful open marks its cache file as used now and removes other copies that
    // are unused for 30 days or whose Jet file is gone (never one used within the last day).
    // An import counts its work in *progress; once that is cancelled the open stops waiting
    // or importing, removes what it wrote and returns null (progress->cancelled() tells why).
    static std::shared_ptr<WorkingCopy> open(const QString &mdbPath, const QString &password,
                                             jet::OpenError *error, QString *detail = nullptr,
                                             ImportProgress *progress = nullptr);

    sqlite3 *handle() const { return m_db; }
    const SqlCatalog &catalog() const { return m_catalog; }
    QString sourcePath() const { return m_sourcePath; }

    // Folder of the cached copies (an XDG cache folder, never the program folder).
    static QString cacheFolder();
    // The cache file that holds (or would hold) the copy of a Jet file: its main file, with
    // the person table; the other tables are in side parts beside it
    // (WorkingCopyBuilder::partPath), attached on open.
    static QString cacheFileFor(const QString &mdbPath);

    // Whether this open used an existing cache (no import).
    bool fromCache() const { return m_fromCache; }
    // The cache file this copy was opened from; empty when it lives only in this process
    // (the cache folder could not be written).
    QString cacheFile() const { return m_cacheFile; }
    // Forgets the cache file so that the next open imports again, for a copy found damaged
    // while in use. The open connection keeps working on what it has.
    void discardCache();

    // A user table whose definition declares another number of rows than the file holds
    // (Access can leave the count stale after a crash); the copy holds the rows read.
    struct RowCountMismatch
    {
        QString table;
        qint64 declared = 0;
        qint64 read = 0;
    };
    const std::vector<RowCountMismatch> &rowCountMismatches() const { return m_rowCountMismatches; }

private:
    WorkingCopy() = default;
    sqlite3 *m_db = nullptr;
    SqlCatalog m_catalog;
    QString m_sourcePath;
    QString m_cacheFile;
    quint64 m_cacheInode = 0;
    bool m_fromCache = false;
    std::vector<RowCountMismatch> m_rowCountMismatches;
    friend class WorkingCopyBuilder;
};

} // namespace lineo
