// The about window: the version rule, the person count and the update date read anew at
// every showing, the addresses from the product's settings and their links.
#include "fakeopener.h"
#include "test_mainwindow_support.h"

#include "app/ui/aboutdialog.h"
#include "app/ui/linkopener.h"
#include "app/ui/productinfo.h"
#include "db/dataset/dataset.h"
#include "db/connection/lineodatabase.h"
#include "shell/messageboxes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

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
    // A fixed dialog: the frame offers only the close button.
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint) || flags.testFlag(Qt::WindowMaximizeButtonHint));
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

TEST_F(AboutDialogTest, UpdateTimeShownOnlyWhenNotMidnight)
{
    struct Case
    {
        QDateTime updated;
        QString line;
    };
    const Case cases[] = {
        {QDateTime(QDate(2011, 3, 15), QTime(10, 20, 30)), u"15.03.2011 10:20:30"_s},
        {QDateTime(QDate(2011, 3, 15), QTime(0, 0)), u"15.03.2011"_s},
        {QDateTime(QDate(2011, 3, 15), QTime(0, 0, 1)), u"15.03.2011 00:00:01"_s},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), u"31.12.1999 23:59:59"_s},
        {QDateTime(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AboutDialog::updateText(c.updated), c.line) << c.updated.toString().toStdString();

    // As the window shows it, from the engine's date of a midnight update.
    openDatabase(2, Dataset::jetFromDateTime(QDateTime(QDate(2011, 3, 15), QTime(0, 0))));
    AboutDialog dialog(&m_database);
    showAndClose(dialog);
    EXPECT_EQ(dialog.updateLabel()->text(), u"Дата обновления базы персон: 15.03.2011"_s);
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
    test::FakeOpener opener(0);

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
    ASSERT_TRUE(QTest::qWaitFor([&opener] { return opener.opened().size() == 1; }, 5000));
    // The caption "email :" does the same.
    QTest::mouseClick(dialog.findChild<QLabel *>(u"EmailCaption"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&opener] { return opener.opened().size() == 2; }, 5000));
    emit dialog.findChild<QLabel *>(u"WebLabel"_s)->linkActivated(u"https://example.org/lineon"_s);
    ASSERT_TRUE(QTest::qWaitFor([&opener] { return opener.opened().size() == 3; }, 5000));
    EXPECT_EQ(opener.opened(), (QStringList{u"mailto:mail@example.org"_s, u"mailto:mail@example.org"_s,
                                            u"https://example.org/lineon"_s}));
    dialog.hide();
    QFile::remove(ProductInfo::settingsFile());
}

TEST_F(AboutDialogTest, NoMailProgramOrBrowserIsToldInABoxAboveTheWindow)
{
    test::ModalCloser closer;
    AboutDialog dialog(&m_database);
    dialog.show();
    const qsizetype before = closer.texts().size();
    QList<QWidget *> parents;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&parents] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            if (!parents.contains(box->parentWidget()))
                parents.append(box->parentWidget());
    });
    watch.start();
    {
        test::FakeOpener opener(3);
        emit dialog.findChild<QLabel *>(u"EmailLabel"_s)->linkActivated(u"mailto:info@lineon.example"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return closer.texts().size() == before + 1; }, 5000));
    }
    {
        test::FakeOpener none(std::nullopt);
        emit dialog.findChild<QLabel *>(u"WebLabel"_s)->linkActivated(u"https://lineon.example"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return closer.texts().size() == before + 2; }, 5000));
    }
    EXPECT_EQ(closer.texts().mid(before),
              (QStringList{messageText(LinkOpener::mailFailureText(ProductInfo::defaultEmail())),
                           messageText(LinkOpener::siteFailureText(ProductInfo::defaultSite()))}));
    EXPECT_EQ(parents, QList<QWidget *>{&dialog});
    dialog.hide();
}

} // namespace

