// The maker's addresses opened by the system: the opener gets the address; when it has no
// program for it, fails, or is not there at all, the reader gets a box instead of nothing; an
// opener that keeps running (a browser started in the foreground) counts as started and
// outlives the wait.
#include "fakeopener.h"
#include "test_mainwindow_support.h"

#include "app/ui/linkopener.h"

#include <QDesktopServices>
#include <QTest>
#include <QUrl>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

// Collects the message boxes as they come up: title and text.
class BoxCatcher
{
public:
    BoxCatcher()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes.append({box->windowTitle(), box->text()});
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start();
    }
    QList<std::pair<QString, QString>> boxes;

private:
    QTimer m_timer;
};

TEST(LinkOpener, TheOpenerGetsTheAddressAndItsFailureIsShown)
{
    struct Case
    {
        const char *name;
        std::optional<int> exitCode;   // none: no opener on PATH
        bool mail;
        bool failureShown;
    };
    const Case cases[] = {
        {"site opened", 0, false, false},
        {"mail opened", 0, true, false},
        {"no browser", 3, false, true},
        {"no mail program", 3, true, true},
        {"opener failed", 4, false, true},
        {"no opener at all", std::nullopt, false, true},
        {"no opener at all, mail", std::nullopt, true, true},
    };
    const QString site = u"https://example.org/lineon"_s;
    const QString mail = u"mail@example.org"_s;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeOpener opener(c.exitCode);
        BoxCatcher catcher;
        QWidget owner;
        owner.show();
        if (c.mail)
            LinkOpener::openMail(&owner, mail);
        else
            LinkOpener::openSite(&owner, site);
        if (c.failureShown) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !catcher.boxes.isEmpty(); }, 5000));
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !opener.opened().isEmpty(); }, 5000));
            QTest::qWait(100);
        }
        if (c.exitCode) {
            EXPECT_EQ(opener.opened(), QStringList{c.mail ? u"mailto:"_s + mail : site});
        }
        if (c.failureShown) {
            ASSERT_EQ(catcher.boxes.size(), 1);
            EXPECT_EQ(catcher.boxes[0].first, u" Предупреждение программы ! "_s);
            const QString text = c.mail ? LinkOpener::mailFailureText(mail) : LinkOpener::siteFailureText(site);
            EXPECT_EQ(catcher.boxes[0].second, QString(text).replace(u'\r', u'\n'));
            EXPECT_TRUE(catcher.boxes[0].second.contains(c.mail ? mail : site));
        } else {
            EXPECT_TRUE(catcher.boxes.isEmpty());
        }
    }
    EXPECT_EQ(LinkOpener::siteFailureText(site),
              u"Не удалось открыть сайт программы\rhttps://example.org/lineon\r"
              "Возможно, в системе не установлен веб-браузер."_s);
    EXPECT_EQ(LinkOpener::mailFailureText(mail),
              u"Не удалось создать письмо по адресу\rmail@example.org\r"
              "Возможно, в системе не установлена почтовая программа."_s);
}

TEST(LinkOpener, AnOpenerStillRunningAfterTheWaitCountsAsStartedAndKeepsRunning)
{
    // Writes the address only after 2 s: the watch of 1 s ends first, without a box, and the
    // opener is not killed with it.
    test::FakeOpener opener(0, 2);
    BoxCatcher catcher;
    LinkOpener::open(nullptr, QUrl(u"https://example.org"_s), u"не открылось"_s, 1);
    QTest::qWait(1500);
    EXPECT_TRUE(opener.opened().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opener.opened().isEmpty(); }, 5000));
    EXPECT_EQ(opener.opened(), QStringList{u"https://example.org"_s});
    EXPECT_TRUE(catcher.boxes.isEmpty());
}

// Without xdg-open the toolkit's own services open the address; a handler of the scheme
// counts as the system's program.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

TEST(LinkOpener, WithoutTheOpenerTheToolkitsHandlerIsUsed)
{
    test::FakeOpener none(std::nullopt);
    BoxCatcher catcher;
    UrlCatcher handler;
    QDesktopServices::setUrlHandler(u"https"_s, &handler, "open");
    LinkOpener::openSite(nullptr, u"https://example.org/lineon"_s);
    QDesktopServices::unsetUrlHandler(u"https"_s);
    QTest::qWait(50);
    EXPECT_EQ(handler.urls, QList<QUrl>{QUrl(u"https://example.org/lineon"_s)});
    EXPECT_TRUE(catcher.boxes.isEmpty());
}

} // namespace

#include "test_linkopener.moc"
