#include "workingcopy.h"

#include "cachelock.h"
#include "workingcopybuilder.h"
#include "workingcopysource.h"

#include "db/sql/sqlfunctions.h"
#include "db/sql/sqliteutil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lineo {

namespace {

using sqlite::Connection;
using sqlite::Statement;

QString cacheBaseName(const QString &canonicalPath)
{
    return QString::fromLatin1(QCryptographicHash::hash(canonicalPath.toUtf8(), QCryptographicHash::Sha256)
                                   .toHex()
                                   .left(32));
}

QString uriPath(const QString &path)
{
    // file: URI with everything but unreserved characters and '/' percent-encoded.
    return QStringLiteral("file:")
        + QString::fromLatin1(QFile::encodeName(path).toPercentEncoding("/"));
}

quint64 inodeOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return quint64(st.st_ino);
}

// A cache file whose SQLite header does not match its length is cut short or padded: it
// would fail somewhere in the middle of a query, so it is rejected before it is opened.
bool headerFitsFile(const QString &path, QString *why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = f.errorString();
        return false;
    }
    const QByteArray h = f.read(100);
    const qint64 size = f.size();
    if (h.size() < 100 || !h.startsWith(QByteArrayLiteral("SQLite format 3\0"))) {
        *why = QStringLiteral("not an SQLite file");
        return false;
    }
    auto be32 = [&](int o) {
        return quint32(uchar(h[o])) << 24 | quint32(uchar(h[o + 1])) << 16 | quint32(uchar(h[o + 2])) << 8 | quint32(uchar(h[o + 3]));
    };
    qint64 pageSize = quint32(uchar(h[16])) << 8 | quint32(uchar(h[17]));
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
        *why = QStringLiteral("bad page size");
        return false;
    }
    const bool pageCountValid = be32(24) == be32(92) && be32(28) != 0;
    if ((pageCountValid && qint64(be32(28)) * pageSize != size) || size % pageSize != 0) {
        *why = QStringLiteral("file length does not match its header");
        return false;
    }
    return true;
}

// Opens a copy file read-only. The file is never changed in place (a new copy replaces it by
// rename), so SQLite may treat it as immutable: no locks, no journal checks.
Connection openReadOnly(const QString &path, QString *why)
{
    sqlite3 *raw = nullptr;
    const QByteArray uri = (uriPath(path) + QStringLiteral("?immutable=1")).toUtf8();
    const int rc = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) {
        *why = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("cannot open");
        return {};
    }
    sqlite3_extended_result_codes(raw, 1);
    return db;
}

// Settings of every connection that serves queries.
bool prepareForQueries(sqlite3 *db, QString *why)
{
    if (!registerJetFunctions(db, why))
        return false;
    char *message = nullptr;
    if (sqlite3_exec(db, "PRAGMA query_only=1; PRAGMA cache_size=-32768; PRAGMA mmap_size=1073741824",
                     nullptr, nullptr, &message) != SQLITE_OK) {
        *why = QString::fromUtf8(message ? message : "pragma failed");
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Attaches the side parts of the copy in `path` to its open main file and checks that each
// belongs to the same build: a copy is whole only with all its files from one build.
bool attachParts(sqlite3 *db, const QString &path, QString *why)
{
    QString value, build;
    bool ok = false;
    if (!WorkingCopyBuilder::readMeta(db, QStringLiteral("parts"), &value)
        || !WorkingCopyBuilder::readMeta(db, QStringLiteral("build"), &build)) {
        *why = QStringLiteral("meta parts missing");
        return false;
    }
    const int parts = value.toInt(&ok);
    if (!ok || parts < 0 || parts > WorkingCopyBuilder::MaxParts) {
        *why = QStringLiteral("meta parts invalid");
        return false;
    }
    for (int part = 1; part <= parts; ++part) {
        const QString file = WorkingCopyBuilder::partPath(path, part);
        if (!headerFitsFile(file, why)) {
            *why = QStringLiteral("part %1: %2").arg(part).arg(*why);
            return false;
        }
        {
            const QByteArray uri = (uriPath(file) + QStringLiteral("?mode=ro&immutable=1")).toUtf8();
            const Statement attach = sqlite::prepare(db, QStringLiteral("ATTACH DATABASE ?1 AS part%1").arg(part).toUtf8(), why);
            if (!attach)
                return false;
            sqlite3_bind_text(attach.get(), 1, uri.constData(), int(uri.size()), SQLITE_STATIC);
            const int rc = sqlite3_step(attach.get());
            if (rc != SQLITE_DONE && rc != SQLITE_OK) {
                *why = QStringLiteral("part %1: %2").arg(part).arg(sqlite::errorText(db));
                return false;
            }
        }
        const Statement check = sqlite::prepare(db, QStringLiteral("SELECT (SELECT value FROM part%1.__lineo_part WHERE key = 'build'), "
                                                                   "(SELECT value FROM part%1.__lineo_part WHERE key = 'part')")
                                                        .arg(part)
                                                        .toUtf8(), why);
        bool same = false;
        if (check && sqlite3_step(check.get()) == SQLITE_ROW) {
            same = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check.get(), 0))) == build
                && sqlite3_column_int(check.get(), 1) == part && sqlite3_column_type(check.get(), 1) != SQLITE_NULL;
        }
        if (!same) {
            *why = QStringLiteral("part %1 belongs to another build").arg(part);
            return false;
        }
    }
    return true;
}

// Removes every file of the copy in `path`.
void removeCopy(const QString &path)
{
    QFile::remove(path);
    for (int part = 1; part <= WorkingCopyBuilder::MaxParts; ++part)
        QFile::remove(WorkingCopyBuilder::partPath(path, part));
}

// Checks that a cache file is a complete copy of exactly this source, and reads its catalog.
Connection openCache(const QString &path, const WorkingCopySource &source, SqlCatalog *catalog, QString *why)
{
    if (!headerFitsFile(path, why))
        return {};
    Connection db = openReadOnly(path, why);
    if (!db || !prepareForQueries(db.get(), why))
        return {};
    WorkingCopyBuilder::Meta expected = source.fields();
    expected.emplace_back(QStringLiteral("format"), QString::number(WorkingCopyBuilder::FormatVersion));
    expected.emplace_back(QStringLiteral("fold"), WorkingCopyBuilder::foldFingerprint());
    for (const auto &[key, value] : expected) {
        QString stored;
        if (!WorkingCopyBuilder::readMeta(db.get(), key, &stored)) {
            *why = QStringLiteral("meta %1 missing").arg(key);
            return {};
        }
        if (stored != value) {
            *why = QStringLiteral("meta %1 differs").arg(key);
            return {};
        }
    }
    if (!attachParts(db.get(), path, why) || !WorkingCopyBuilder::readCatalog(db.get(), catalog, why))
        return {};
    return db;
}

// Build files of processes that died half-way are removed; those of live ones are left alone.
void removeStaleBuilds(const QString &folder, const QString &base)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({base + QStringLiteral(".build-*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QString rest = name.mid(base.size() + 7);
        bool ok = false;
        const int pid = rest.section(u'-', 0, 0).toInt(&ok);
        if (!ok || pid <= 0 || pid == int(::getpid()))
            continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            QFile::remove(dir.filePath(name));
    }
}

// An empty file only the user can read: the copy holds the data of a file that may be
// protected by a password.
QString createBuildFile(const QString &folder, const QString &base)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString path = QDir(folder).filePath(QStringLiteral("%1.build-%2-%3")
                                                       .arg(base)
                                                       .arg(::getpid())
                                                       .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// Housekeeping of the cache folder. A copy's mtime is its last use: the copy is never changed in
// place (see openReadOnly), so the time says nothing else, and every open sets it.
constexpr qint64 SecondsPerDay = 86400;
constexpr qint64 UnusedCopySeconds = 30 * SecondsPerDay;
// A copy used this recently may be open in another process, which would have to import again.
constexpr qint64 InUseSeconds = SecondsPerDay;
// A copy found damaged while in use is removed only if its lock comes free by then.
constexpr int DiscardWaitMs = 1000;

// The names cacheBaseName() gives, with the copy suffix; nothing else in the folder is touched.
bool isCopyName(const QString &name)
{
    constexpr int HashLength = 32;
    if (name.size() != HashLength + 7 || !name.endsWith(QLatin1String(".sqlite")))
        return false;
    for (int i = 0; i < HashLength; ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

// The name of a side part of a copy: the copy's name, a dot and the part number.
bool isPartName(const QString &name, QString *copyName)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot + 1 == name.size() || !isCopyName(name.left(dot)))
        return false;
    for (qsizetype i = dot + 1; i < name.size(); ++i)
        if (!name.at(i).isDigit() || name.at(i).unicode() > u'9')
            return false;
    *copyName = name.left(dot);
    return true;
}

void markUsed(const QString &path)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// Whether the Jet file a copy was made from is known to be gone. A copy that cannot be read, or
// whose source cannot be looked at (no permission, an I/O error), is not judged by it.
bool sourceIsGone(const QString &copyPath)
{
    QString why;
    Connection db = openReadOnly(copyPath, &why);
    QString source;
    if (!db || !WorkingCopyBuilder::readMeta(db.get(), QStringLiteral("source.path"), &source) || source.isEmpty())
        return false;
    struct stat st;
    return ::stat(QFile::encodeName(source).constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// Removes copies unused for 30 days and copies of files that no longer exist, except the one
// in use here and any used within the last day; each only while nobody holds its lock.
void pruneCache(const QString &folder, const QString &keep)
{
    const QDir dir(folder);
    const qint64 now = qint64(::time(nullptr));
    auto idleOf = [now](const QByteArray &native, struct stat *st) {
        return ::lstat(native.constData(), st) == 0 && S_ISREG(st->st_mode) ? now - qint64(st->st_mtim.tv_sec) : -1;
    };
    // Parts and lock files whose main file is gone (a build or a removal cut short, a failed
    // open), once they are not new: a build installs its parts just before its main file.
    QStringList leftovers = dir.entryList({QStringLiteral("*.sqlite.*"), QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden);
    for (const QString &name : leftovers) {
        QString copyName;
        const bool lockFile = name.endsWith(QLatin1String(".lock"));
        if (lockFile)
            copyName = name.chopped(5) + QStringLiteral(".sqlite");
        if ((lockFile ? !isCopyName(copyName) : !isPartName(name, &copyName)) || QFileInfo::exists(dir.filePath(copyName)))
            continue;
        const QByteArray native = QFile::encodeName(dir.filePath(name));
        struct stat st;
        if (idleOf(native, &st) < InUseSeconds)
            continue;
        CacheLock lock(CacheLock::lockPathFor(dir.filePath(copyName)));
        if (!lock.tryAcquire(CacheLock::Exclusive) || QFileInfo::exists(dir.filePath(copyName)))
            continue;
        if (lockFile)
            lock.removeFile();
        else
            ::unlink(native.constData());
    }
    const QStringList names = dir.entryList({QStringLiteral("*.sqlite")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        if (!isCopyName(name) || path == keep)
            continue;
        const QByteArray native = QFile::encodeName(path);
        struct stat st;
        const qint64 idle = idleOf(native, &st);
        if (idle < InUseSeconds)
            continue;
        if (idle < UnusedCopySeconds && !sourceIsGone(path))
            continue;
        CacheLock lock(CacheLock::lockPathFor(path));
        if (!lock.tryAcquire(CacheLock::Exclusive))
            continue;
        // Not if another process put a new copy there or used this one meanwhile.
        struct stat again;
        if (::lstat(native.constData(), &again) == 0 && again.st_ino == st.st_ino
            && again.st_mtim.tv_sec == st.st_mtim.tv_sec && again.st_mtim.tv_nsec == st.st_mtim.tv_nsec) {
            removeCopy(path);
            lock.removeFile();
        }
    }
}

bool ensurePrivateFolder(const QString &folder)
{
    QFileInfo info(folder);
    if (info.isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

} // namespace

WorkingCopy::~WorkingCopy()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

QString WorkingCopy::cacheFolder()
{
    const QString own = qEnvironmentVariable("LINEO_CACHE_DIR");
    if (!own.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(own));
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base + QStringLiteral("/lineon"));
}

QString WorkingCopy::cacheFileFor(const QString &mdbPath)
{
    QString canonical = QFileInfo(mdbPath).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QFileInfo(mdbPath).absoluteFilePath();
    return QDir(cacheFolder()).filePath(cacheBaseName(canonical) + QStringLiteral(".sqlite"));
}

void WorkingCopy::discardCache()
{
    if (m_cacheFile.isEmpty() || m_cacheInode == 0)
        return;
    // Not while another process builds or checks a copy; an open that finds it damaged later
    // rebuilds it then.
    CacheLock lock(CacheLock::lockPathFor(m_cacheFile));
    if (!lock.acquire(CacheLock::Exclusive, DiscardWaitMs))
        return;
    // Only the file this copy came from: a newer copy put there by another process stays.
    if (inodeOf(m_cacheFile) == m_cacheInode)
        removeCopy(m_cacheFile);
}

std::shared_ptr<WorkingCopy> WorkingCopy::open(const QString &mdbPath, const QString &password,
                                               jet::OpenError *error, QString *detail, ImportProgress *progress)
{
    jet::OpenError dummyError;
    QString dummyDetail;
    if (!error)
        error = &dummyError;
    if (!detail)
        detail = &dummyDetail;
    auto fail = [&](jet::OpenError e, const QString &why) {
        *error = e;
        *detail = why;
        return std::shared_ptr<WorkingCopy>();
    };

    WorkingCopyBuilder::configureSqlite();
    WorkingCopySource source;
    QString why;
    if (!source.probe(mdbPath, &why))
        return fail(jet::OpenError::Missing, why);
    // The reader checks format and password on every open, also when the cache is good.
    jet::OpenError readerError = jet::OpenError::None;
    std::unique_ptr<jet::JetReader> reader = jet::JetReader::open(source.canonicalPath(), password, &readerError, &why);
    if (!reader)
        return fail(readerError, why);

    std::shared_ptr<WorkingCopy> copy(new WorkingCopy);
    copy->m_sourcePath = source.canonicalPath();
    const QString folder = cacheFolder();
    const QString base = cacheBaseName(source.canonicalPath());
    const QString cacheFile = QDir(folder).filePath(base + QStringLiteral(".sqlite"));
    const bool folderReady = ensurePrivateFolder(folder);
    CacheLock lock(CacheLock::lockPathFor(cacheFile));

    auto opened = [&] {
        lock.release();
        for (const SqlTable &t : copy->m_catalog.tables) {
            const jet::TableDef *def = reader->table(t.name);
            if (def && qint64(def->rowCount) != t.rowCount)
                copy->m_rowCountMismatches.push_back({t.name, qint64(def->rowCount), t.rowCount});
        }
        if (folderReady)
            pruneCache(folder, cacheFile);
        *error = jet::OpenError::None;
        return copy;
    };
    auto openCached = [&] {
        SqlCatalog catalog;
        Connection db = QFileInfo::exists(cacheFile) ? openCache(cacheFile, source, &catalog, &why) : Connection();
        if (!db)
            return false;
        copy->m_db = db.release();
        copy->m_catalog = std::move(catalog);
        copy->m_cacheFile = cacheFile;
        copy->m_cacheInode = inodeOf(cacheFile);
        copy->m_fromCache = true;
        markUsed(cacheFile);
        return true;
    };
    auto failed = [&](jet::OpenError e, const QString &text) {
        // A lock file beside no copy is left by no open that failed.
        if (lock.tryAcquire(CacheLock::Exclusive) && !QFileInfo::exists(cacheFile))
            lock.removeFile();
        return fail(e, text);
    };

    // The cached copy is checked under a shared lock, so that no build installs its files in
    // the middle; one that is stale, damaged or missing is rebuilt under the exclusive lock by
    // one process, and whoever waited for that lock finds the new copy. Without the lock (a
    // build elsewhere takes too long, the folder is not ours to write) this open builds a copy
    // of its own and leaves the cache alone.
    const std::atomic<bool> *stop = progress ? progress->cancelFlag() : nullptr;
    auto stopped = [&] { return progress && progress->cancelled(); };
    const QString cancelled = QStringLiteral("the open was cancelled");
    bool owner = false;
    if (folderReady && lock.acquire(CacheLock::Shared, CacheLock::BuildWaitMs, stop)) {
        if (openCached())
            return opened();
        owner = lock.acquire(CacheLock::Exclusive, CacheLock::BuildWaitMs, stop);
        if (owner && openCached())
            return opened();
    } else if (folderReady && !QFileInfo(folder).isWritable() && openCached()) {
        return opened();
    }
    if (stopped())
        return failed(jet::OpenError::Corrupt, cancelled);
    if (owner) {
        removeCopy(cacheFile);
        removeStaleBuilds(folder, base);
    }

    // Import. The file is read twice around the import so that a copy of a file that changed
    // meanwhile is not kept.
    WorkingCopyBuilder::Meta meta = source.fields();
    meta.emplace_back(QStringLiteral("jet.creation_date"), QString::number(reader->creationDate(), 'g', 17));
    QString lastError;
    for (int target = 0; target < 3; ++target) {
        // 0: the cache folder; 1: a temporary file for this process only; 2: memory.
        QString buildPath;
        if (target == 0) {
            if (!owner)
                continue;
            buildPath = createBuildFile(folder, base);
        } else if (target == 1) {
            buildPath = createBuildFile(QDir::tempPath(), QStringLiteral("lineon-") + base);
        }
        if (target < 2 && buildPath.isEmpty())
            continue;

        Connection memory;
        if (target == 2) {
            sqlite3 *raw = nullptr;
            if (sqlite3_open(":memory:", &raw) != SQLITE_OK) {
                sqlite3_close(raw);
                break;
            }
            memory.reset(raw);
        }
        SqlCatalog catalog;
        bool sourceFault = false;
        if (!WorkingCopyBuilder::build(*reader, buildPath, memory.get(), meta, &catalog, &lastError, &sourceFault, progress)) {
            if (!buildPath.isEmpty())
                removeCopy(buildPath);
            if (stopped())
                return failed(jet::OpenError::Corrupt, cancelled);
            if (sourceFault)
                return failed(jet::OpenError::Corrupt, lastError);
            continue;
        }
        WorkingCopySource after;
        if (!after.probe(source.canonicalPath(), &why) || !(after == source)) {
            if (!buildPath.isEmpty())
                removeCopy(buildPath);
            return failed(jet::OpenError::Corrupt, QStringLiteral("the file changed while it was read"));
        }

        if (target == 2) {
            if (!prepareForQueries(memory.get(), &lastError))
                return failed(jet::OpenError::Corrupt, lastError);
            copy->m_db = memory.release();
            copy->m_catalog = std::move(catalog);
            return opened();
        }
        QString installed = buildPath;
        if (target == 0) {
            // The parts first, the main file last, all under the exclusive lock: nobody checks
            // the copy until the whole set is in place.
            auto move = [](const QString &from, const QString &to) {
                return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
            };
            int moved = 0;
            bool ok = true;
            for (int part = 1; part <= WorkingCopyBuilder::MaxParts && ok; ++part) {
                const QString from = WorkingCopyBuilder::partPath(buildPath, part);
                const QString to = WorkingCopyBuilder::partPath(cacheFile, part);
                if (!QFileInfo::exists(from)) {
                    QFile::remove(to); // a part of an older copy that had more
                } else if ((ok = move(from, to))) {
                    moved = part;
                }
            }
            if (ok && move(buildPath, cacheFile)) {
                installed = cacheFile;
            } else {
                // Used from the build file in this process only.
                for (int part = 1; part <= moved; ++part)
                    move(WorkingCopyBuilder::partPath(cacheFile, part), WorkingCopyBuilder::partPath(buildPath, part));
            }
        }
        Connection db = openReadOnly(installed, &lastError);
        if (db && (!prepareForQueries(db.get(), &lastError) || !attachParts(db.get(), installed, &lastError)))
            db.reset();
        if (installed != cacheFile)
            removeCopy(installed); // the open connection keeps the data; nothing is left behind
        if (!db) {
            if (installed == cacheFile)
                removeCopy(cacheFile);
            continue;
        }
        copy->m_db = db.release();
        copy->m_catalog = std::move(catalog);
        if (installed == cacheFile) {
            copy->m_cacheFile = cacheFile;
            copy->m_cacheInode = inodeOf(cacheFile);
        }
        return opened();
    }
    return failed(jet::OpenError::Corrupt, lastError.isEmpty() ? QStringLiteral("the working copy could not be built") : lastError);
}

} // namespace lineo
