#pragma once
// The maker's addresses opened by the system: the web site in the default browser, a new
// message to the contact address in the mail program. When the system has no program for
// the address, or the program fails to start, the reader is told so in a box.

#include <QString>

class QUrl;
class QWidget;

namespace lineo::LinkOpener {

// How long the system's opener may run before the program counts it as started.
constexpr int StartSeconds = 5;

// Opens the address; failureText comes up when the system has no program for it or the
// program fails within startSeconds.
void open(QWidget *parent, const QUrl &url, const QString &failureText, int startSeconds = StartSeconds);

void openSite(QWidget *parent, const QString &address);
void openMail(QWidget *parent, const QString &address);

QString siteFailureText(const QString &address);
QString mailFailureText(const QString &address);
QString failureTitle();

} // namespace lineo::LinkOpener
