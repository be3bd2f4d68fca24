#pragma once
// The lock of one cached working copy: an advisory lock (flock) on a file beside the copy,
// shared while a process checks the copy and opens its files, exclusive while one builds,
// installs or removes it. The kernel drops it when the process ends, so a crash leaves no lock.

#include <QString>

#include <atomic>

namespace lineo {

class CacheLock
{
public:
    enum Mode { Shared, Exclusive };

    // The lock file of the copy whose main file is copyPath.
    static QString lockPathFor(const QString &copyPath);

    explicit CacheLock(QString lockPath);
    ~CacheLock(); // unlocks
    CacheLock(const CacheLock &) = delete;
    CacheLock &operator=(const CacheLock &) = delete;

    // Waits for the lock in that mode (a shared one held is changed, not stacked) up to
    // timeoutMs, creating the lock file when needed; false when the file cannot be made, the
    // time runs out or *stop becomes true.
    bool acquire(Mode mode, int timeoutMs, const std::atomic<bool> *stop = nullptr);
    // Takes the lock only if nobody holds it.
    bool tryAcquire(Mode mode) { return acquire(mode, 0); }
    void release();
    bool isHeld() const { return m_held; }
    // Removes the lock file while the exclusive lock is held (the copy is gone). Whoever waits
    // on the removed file notices and locks the new one.
    void removeFile();

    // How long an open waits for another process's build before it builds a copy of its own.
    static constexpr int BuildWaitMs = 120000;

private:
    enum class Attempt { Locked, Busy, Failed };
    Attempt lockOnce(Mode mode);
    QString m_path;
    int m_fd = -1;
    bool m_held = false;
    Mode m_mode = Shared;
};

} // namespace lineo
