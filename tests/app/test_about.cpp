// The about window: the version rule, the person count and the update date read anew at
// every showing, the addresses from the product's settings and their links.
#include "test_mainwindow_support.h"

#include "app/ui/aboutdialog.h"
#include "app/ui/productinfo.h"
#include "db/dataset/dataset.h"
#include "db/connection/lineodatabase.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QUrl>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

TEST(ProductVersion, ShorterThanTwoCharactersIsZeros)
{
    const std::pair<QString, QString> cases[] = {
        {QString(), u"0.0.0.0"_s}, {u"2"_s, u"0.0.0.0"_s}, {u"21"_s, u"21"_s}, {u"2.1.0.0"_s, u"2.1.0.0"_s}};
    for (const auto &[compiled, shown] : cases)
        EXPECT_EQ(ProductInfo::versionText(compiled), shown) << compiled.toStdString();
    EXPECT_EQ(ProductInfo::programVersion(), QStringLiteral(LINEO_VERSION));
}

// Collects the addresses the window asks the system to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

class AboutDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = QDir(m_dir.path()).filePath(u"Lineo.mdb"_s);
    }
    void openDatabase(int persons, double dateUpdate)
    {
        m_database.close();
        QFile::remove(m_path);
        test::writePersonDatabase(m_path, persons, dateUpdate);
        m_database.setFileName(m_path);
        QString error;
        ASSERT_TRUE(m_database.open(&error)) << error.toStdString();
    }
    void showAndClose(AboutDialog &dialog)
    {
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton *>(u"OKBtn"_s)->click(); });
        dialog.exec();
    }

    QTemporaryDir m_dir;
    QString m_path;
    LineoDatabase m_database;
};

TEST_F(AboutDialogTest, TextsReadAtEveryShowing)
{
    // 15 March 2011 10:20:30 as a Jet date.
    const double updated = Dataset::jetFromDateTime(QDateTime(QDate(2011, 3, 15), QTime(10, 20, 30)));
    openDatabase(3, updated);
    AboutDialog dialog(&m_database);
    EXPECT_EQ(dialog.windowTitle(), u" О программе"_s);
    EXPECT_TRUE(dialog.isModal());
    showAndClose(dialog);
    EXPECT_EQ(dialog.versionLabel()->text(), u"Версия Программы : "_s + QStringLiteral(LINEO_VERSION));
    EXPECT_EQ(dialog.countLabel()->text(), u"Версия базы персон - 3"_s);
    EXPECT_EQ(dialog.updateLabel()->text(), u"Дата обновления базы персон: 15.03.2011 10:20:30"_s);

    // Another database with more persons: the next showing tells.
    openDatabase(5, updated + 1);
    showAndClose(dialog);
    EXPECT_EQ(dialog.countLabel()->text(), u"Версия базы персон - 5"_s);
    EXPECT_EQ(dialog.updateLabel()->text(), u"Дата обновления базы персон: 16.03.2011 10:20:30"_s);
}

TEST_F(AboutDialogTest, WithoutDatabaseTheCountFailsInTheErrorBoxAndTheDateIsEmpty)
{
    test::ModalCloser closer(true);
    AboutDialog dialog(&m_database);
    dialog.exec();
    EXPECT_EQ(closer.texts().size(), 1);
    EXPECT_EQ(closer.dialogs(), QStringList{u" О программе"_s});
    EXPECT_EQ(dialog.countLabel()->text(), u"Версия базы персон - "_s);
    EXPECT_EQ(dialog.updateLabel()->text(), u"Дата обновления базы персон: "_s);
    EXPECT_EQ(dialog.versionLabel()->text(), u"Версия Программы : "_s + QStringLiteral(LINEO_VERSION));
}

TEST_F(AboutDialogTest, AddressesFromTheProductSettingsOpenMailAndBrowser)
{
    test::ModalCloser closer;   // the count's error box: no database here
    UrlCatcher catcher;
    for (const char *scheme : {"mailto", "https", "http"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");

    QFile::remove(ProductInfo::settingsFile());
    {
        AboutDialog dialog(&m_database);
        EXPECT_TRUE(dialog.findChild<QLabel *>(u"EmailLabel"_s)->text().contains(u"info@lineon.example"_s));
        EXPECT_TRUE(dialog.findChild<QLabel *>(u"WebLabel"_s)->text().contains(u"https://lineon.example"_s));
    }

    {
        QSettings settings(ProductInfo::settingsFile(), QSettings::IniFormat);
        settings.setValue(u"Product/Email"_s, u"mail@example.org"_s);
        settings.setValue(u"Product/Site"_s, u"https://example.org/lineon"_s);
    }
    AboutDialog dialog(&m_database);
    dialog.show();
    emit dialog.findChild<QLabel *>(u"EmailLabel"_s)->linkActivated(u"mailto:mail@example.org"_s);
    // The caption "email :" does the same.
    QTest::mouseClick(dialog.findChild<QLabel *>(u"EmailCaption"_s), Qt::LeftButton);
    emit dialog.findChild<QLabel *>(u"WebLabel"_s)->linkActivated(u"https://example.org/lineon"_s);
    EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl(u"mailto:mail@example.org"_s), QUrl(u"mailto:mail@example.org"_s),
                                         QUrl(u"https://example.org/lineon"_s)}));
    dialog.hide();
    QFile::remove(ProductInfo::settingsFile());
    for (const char *scheme : {"mailto", "https", "http"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

} // namespace

#include "test_about.moc"
