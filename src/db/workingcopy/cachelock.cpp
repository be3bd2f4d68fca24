#include "cachelock.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lineo {

QString CacheLock::lockPathFor(const QString &copyPath)
{
    QString path = copyPath;
    if (path.endsWith(QLatin1String(".sqlite")))
        path.chop(7);
    return path + QStringLiteral(".lock");
}

CacheLock::CacheLock(QString lockPath)
    : m_path(std::move(lockPath))
{
}

CacheLock::~CacheLock()
{
    release();
}

void CacheLock::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_held = false;
}

// One attempt without waiting. A lock on a file that was removed meanwhile guards nothing:
// then it is dropped and taken again on the file now at the path.
CacheLock::Attempt CacheLock::lockOnce(Mode mode)
{
    const QByteArray native = QFile::encodeName(m_path);
    for (int swaps = 0; swaps < 8; ++swaps) {
        if (m_fd < 0) {
            m_fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (m_fd < 0)
                return Attempt::Failed;
        }
        int rc;
        do {
            rc = ::flock(m_fd, (mode == Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        // A failed change from shared to exclusive has dropped the shared lock already.
        m_held = rc == 0;
        m_mode = mode;
        if (rc != 0)
            return errno == EWOULDBLOCK ? Attempt::Busy : Attempt::Failed;
        struct stat held, now;
        if (::fstat(m_fd, &held) == 0 && ::stat(native.constData(), &now) == 0 && held.st_ino == now.st_ino
            && held.st_dev == now.st_dev)
            return Attempt::Locked;
        release();
    }
    return Attempt::Failed;
}

bool CacheLock::acquire(Mode mode, int timeoutMs, const std::atomic<bool> *stop)
{
    // flock alone would wait without a limit; polling keeps one, so that a process stopped in
    // the middle of a build cannot hold every other one up for good.
    QElapsedTimer clock;
    clock.start();
    int pauseMs = 1;
    for (;;) {
        switch (lockOnce(mode)) {
        case Attempt::Locked:
            return true;
        case Attempt::Failed:
            release();
            return false;
        case Attempt::Busy:
            break;
        }
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || (stop && stop->load(std::memory_order_relaxed))) {
            release();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(pauseMs, left)));
        pauseMs = std::min(pauseMs * 2, 50);
    }
}

void CacheLock::removeFile()
{
    if (m_held && m_mode == Exclusive)
        ::unlink(QFile::encodeName(m_path).constData());
}

} // namespace lineo
