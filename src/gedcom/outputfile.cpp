#include "outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

namespace {

// Random names tried before giving up on a folder full of them.
constexpr int NameAttempts = 100;
// Characters of the target's name kept in the temporary name, well inside NAME_MAX bytes.
constexpr int NameChars = 60;

QString systemError(int error)
{
    return qt_error_string(error);
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

OutputFile::~OutputFile()
{
    if (m_fd < 0)
        return;
    if (!m_committed && stillOurs())
        ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

bool OutputFile::create(QString *error)
{
    const QFileInfo target(m_target);
    const QDir folder = target.dir();
    const QString stem = target.fileName().left(NameChars);
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const QString name = u"%1.%2.part"_s.arg(stem).arg(uint(QRandomGenerator::system()->generate()), 8, 16, QChar(u'0'));
        const QString path = folder.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_path = path;
            return true;
        }
        if (errno != EEXIST) {
            *error = u"Не удалось создать файл в папке %1: %2"_s.arg(QDir::toNativeSeparators(folder.path()), systemError(errno));
            return false;
        }
    }
    *error = u"Не удалось создать файл в папке %1: все пробные имена заняты"_s.arg(QDir::toNativeSeparators(folder.path()));
    return false;
}

QString OutputFile::writePath() const
{
    // The descriptor's own entry reaches the created file even if its name is replaced.
    const QString own = u"/proc/self/fd/%1"_s.arg(m_fd);
    return QFileInfo::exists(own) ? own : m_path;
}

bool OutputFile::stillOurs() const
{
    struct stat mine = {}, named = {};
    return ::fstat(m_fd, &mine) == 0 && ::lstat(QFile::encodeName(m_path).constData(), &named) == 0
           && sameFile(mine, named);
}

bool OutputFile::commit(QString *error)
{
    if (m_fd < 0 || m_committed)
        return false;
    const QByteArray target = QFile::encodeName(m_target);
    struct stat existing = {};
    if (::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(m_fd, existing.st_mode & 07777);
    if (::fsync(m_fd) != 0) {
        *error = u"Не удалось записать файл %1: %2"_s.arg(QDir::toNativeSeparators(m_target), systemError(errno));
        return false;
    }
    if (!stillOurs()) {
        *error = u"Не удалось записать файл %1: временный файл %2 подменён"_s.arg(QDir::toNativeSeparators(m_target),
                                                                                QDir::toNativeSeparators(m_path));
        return false;
    }
    if (::rename(QFile::encodeName(m_path).constData(), target.constData()) != 0) {
        *error = u"Не удалось заменить файл %1: %2"_s.arg(QDir::toNativeSeparators(m_target), systemError(errno));
        return false;
    }
    m_committed = true;
    return true;
}

} // namespace lineo::gedcom
