#include "linkopener.h"

#include "shell/messageboxes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <functional>

using namespace Qt::StringLiterals;

namespace lineo::LinkOpener {

namespace {

using Failure = std::function<void()>;

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// xdg-open starts the program for the address and returns non-zero when there is none; with
// some browsers it only returns when the browser is closed. The shell waits for it at most
// the given seconds and then leaves it running on its own, so that the browser outlives the
// program.
const QString Watcher = uR"(
"$1" "$2" </dev/null >/dev/null 2>&1 &
opener=$!
trap 'exit 0' USR1
( sleep "$3"; kill -s USR1 $$ ) 2>/dev/null &
timer=$!
wait $opener
status=$?
kill $timer 2>/dev/null
exit $status
)"_s;

void watchOpener(const QString &opener, const QUrl &url, int startSeconds, const Failure &fail)
{
    auto *process = new QProcess(QCoreApplication::instance());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, fail](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit || code != 0)
            fail();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        fail();
    });
    process->start(u"/bin/sh"_s, {u"-c"_s, Watcher, u"sh"_s, opener, url.toString(QUrl::FullyEncoded),
                                  QString::number(startSeconds)});
}
#endif

} // namespace

void open(QWidget *parent, const QUrl &url, const QString &failureText, int startSeconds)
{
    QPointer<QWidget> owner(parent);
    const Failure fail = [owner, failureText] {
        showMessage(owner ? owner.data() : QApplication::activeWindow(), failureText, failureTitle());
    };
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (!opener.isEmpty()) {
        watchOpener(opener, url, startSeconds, fail);
        return;
    }
#else
    Q_UNUSED(startSeconds);
#endif
    if (!QDesktopServices::openUrl(url))
        fail();
}

QString siteFailureText(const QString &address)
{
    return u"Не удалось открыть сайт программы\r"_s + address
           + u"\rВозможно, в системе не установлен веб-браузер."_s;
}

QString mailFailureText(const QString &address)
{
    return u"Не удалось создать письмо по адресу\r"_s + address
           + u"\rВозможно, в системе не установлена почтовая программа."_s;
}

QString failureTitle()
{
    return u" Предупреждение программы ! "_s;
}

void openSite(QWidget *parent, const QString &address)
{
    open(parent, QUrl::fromUserInput(address), siteFailureText(address));
}

void openMail(QWidget *parent, const QString &address)
{
    open(parent, QUrl(u"mailto:"_s + address), mailFailureText(address));
}

} // namespace lineo::LinkOpener
