#include "workingcopysource.h"

#include "filedescriptor.h"

#include "db/jet/jetformat.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lineo {

namespace {

constexpr qint64 EdgeBytes = 64 * 1024;

int openForReading(const QByteArray &path)
{
    // O_NONBLOCK: a FIFO put in the file's place after the check below does not block the open.
    // O_NOATIME is refused for files the caller does not own; plain read-only then.
    int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return fd;
}

bool readAt(int fd, qint64 offset, qint64 length, QByteArray *out)
{
    out->resize(length);
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, out->data() + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace

bool WorkingCopySource::probe(const QString &path, QString *error)
{
    const QFileInfo info(path);
    m_canonicalPath = info.canonicalFilePath();
    if (m_canonicalPath.isEmpty()) {
        *error = QStringLiteral("%1: no such file").arg(path);
        return false;
    }
    // Only a regular file: the open of a FIFO would wait for a writer, a device may never end.
    struct stat st;
    if (::stat(QFile::encodeName(m_canonicalPath).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = QStringLiteral("%1: not a regular file").arg(path);
        return false;
    }
    const Fd fd(openForReading(QFile::encodeName(m_canonicalPath)));
    if (fd.get() < 0) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = QStringLiteral("%1: not a regular file").arg(path);
        return false;
    }
    m_size = qint64(st.st_size);
    m_mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    m_ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    m_inode = quint64(st.st_ino);
    m_device = quint64(st.st_dev);

    const qint64 head = std::min(m_size, EdgeBytes);
    const qint64 tailStart = std::max<qint64>(0, m_size - EdgeBytes);
    QByteArray bytes;
    if (!readAt(fd.get(), 0, head, &bytes)) {
        *error = QStringLiteral("%1: read failed").arg(path);
        return false;
    }
    m_headerHash = sha256(bytes.left(jet::PageSize));
    m_headHash = sha256(bytes);
    if (!readAt(fd.get(), tailStart, m_size - tailStart, &bytes)) {
        *error = QStringLiteral("%1: read failed").arg(path);
        return false;
    }
    m_tailHash = sha256(bytes);
    return true;
}

std::vector<std::pair<QString, QString>> WorkingCopySource::fields() const
{
    return {
        {QStringLiteral("source.path"), m_canonicalPath},
        {QStringLiteral("source.size"), QString::number(m_size)},
        {QStringLiteral("source.mtime_ns"), QString::number(m_mtimeNs)},
        {QStringLiteral("source.ctime_ns"), QString::number(m_ctimeNs)},
        {QStringLiteral("source.inode"), QString::number(m_inode)},
        {QStringLiteral("source.device"), QString::number(m_device)},
        {QStringLiteral("source.header_sha256"), QString::fromLatin1(m_headerHash)},
        {QStringLiteral("source.head_sha256"), QString::fromLatin1(m_headHash)},
        {QStringLiteral("source.tail_sha256"), QString::fromLatin1(m_tailHash)},
    };
}

} // namespace lineo
