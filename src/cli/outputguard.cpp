#include "outputguard.h"

#include "cliio.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lineo::cli {

namespace {

bool statFile(const QString &path, struct stat *st)
{
    return ::stat(QFile::encodeName(path).constData(), st) == 0;
}

// The head of a regular file, read without blocking on anything else.
QByteArray fileHead(const QString &path, qsizetype length)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray head(length, '\0');
    const ssize_t got = ::pread(fd, head.data(), size_t(length), 0);
    ::close(fd);
    head.resize(got > 0 ? qsizetype(got) : 0);
    return head;
}

QString refusal(const QString &output, const QString &what)
{
    return u"Файл %1 - %2, запись в него отменена (чтобы всё же записать, укажите --force)"_s.arg(output, what);
}

} // namespace

bool isJetHeader(const QByteArray &head)
{
    static const QByteArray jet = QByteArray("\x00\x01\x00\x00Standard Jet DB", 19);
    static const QByteArray ace = QByteArray("\x00\x01\x00\x00Standard ACE DB", 19);
    return head.startsWith(jet) || head.startsWith(ace);
}

void checkOutput(const QString &output, const std::vector<ReadFile> &reads, bool force)
{
    struct stat out;
    if (force || !statFile(output, &out))
        return;
    for (const ReadFile &r : reads) {
        struct stat in;
        if (statFile(r.path, &in) && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            throw CliError(Usage, refusal(output, r.role));
    }
    if (S_ISREG(out.st_mode) && isJetHeader(fileHead(output, 19)))
        throw CliError(Usage, refusal(output, u"база данных Access"_s));
}

} // namespace lineo::cli
