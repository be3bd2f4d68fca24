// What the program sets up around its windows: Qt's dialogs in Russian with Russian dates,
// the program's numbers with the point, and captions as the windows give them. Run with
// LC_ALL=C.UTF-8, a machine whose locale says nothing of Russian.
#include "test_mainwindow_support.h"

#include "app/ui/programsetup.h"
#include "shell/messageboxes.h"

#include <QFileSystemModel>
#include <QLocale>
#include <QTest>

using namespace lineo;
using namespace Qt::StringLiterals;

// Texts in failure messages as text.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// As the program does it, before the application object.
const bool systemLocaleRead = [] {
    ProgramSetup::readSystemLocaleWithRussianDates();
    return true;
}();

TEST(ProgramSetup, RussianTimeCategoryLeavesTheOtherCategoriesAsTheyWere)
{
    using Changes = QList<std::pair<QByteArray, QByteArray>>;
    struct Case
    {
        const char *name;
        ProgramSetup::LocaleEnvironment environment;
        Changes changes;
    };
    const Case cases[] = {
        {"nothing set", {}, {{"LC_TIME", "ru_RU.UTF-8"}}},
        {"LANG only", {{"LANG", "en_US.UTF-8"}}, {{"LC_TIME", "ru_RU.UTF-8"}}},
        {"a time category of its own", {{"LANG", "ru_RU.UTF-8"}, {"LC_TIME", "en_GB.UTF-8"}},
         {{"LC_TIME", "ru_RU.UTF-8"}}},
        {"Russian already", {{"LANG", "ru_RU.UTF-8"}}, {}},
        {"Russian time already", {{"LANG", "de_DE.UTF-8"}, {"LC_TIME", "ru_RU.KOI8-R"}}, {}},
        {"LC_ALL Russian", {{"LC_ALL", "ru_UA.UTF-8"}, {"LC_TIME", "en_US.UTF-8"}}, {}},
        {"LC_ALL stands for every category",
         {{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}, {"LC_NUMERIC", "fr_FR.UTF-8"}, {"LC_TIME", "en_US"}},
         {{"LC_ALL", {}}, {"LANG", "C.UTF-8"}, {"LC_NUMERIC", "C.UTF-8"}, {"LC_TIME", "ru_RU.UTF-8"}}},
        {"rus is not ru", {{"LANG", "rus_XX"}}, {{"LC_TIME", "ru_RU.UTF-8"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProgramSetup::russianTimeCategory(c.environment), c.changes) << c.name;
}

TEST(ProgramSetup, SystemDatesRussianAndTheEnvironmentAsItWas)
{
    ASSERT_TRUE(systemLocaleRead);
    // The environment the test runs in, untouched for the program's child processes.
    EXPECT_EQ(qgetenv("LC_ALL"), QByteArray("C.UTF-8"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("LC_TIME"));

    const QDateTime when(QDate(2011, 3, 15), QTime(10, 20, 30));
    EXPECT_EQ(QLocale::system().toString(when, QLocale::ShortFormat), u"15.03.2011 10:20"_s);
    EXPECT_EQ(QLocale::system().toString(when.date(), QLocale::LongFormat), u"вторник, 15 марта 2011 г."_s);
    // Numbers keep the point.
    EXPECT_EQ(QLocale::system().decimalPoint(), u"."_s);
}

TEST(ProgramSetup, QtDialogsSpeakRussianAndWriteRussianDates)
{
    ProgramSetup::setUpApplication(*qApp);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), u"Сохранить как"_s);
    EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Date Modified"), u"Дата изменения"_s);
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), u"Папка"_s);
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), u"Просмотр печати"_s);
    // The program's own numbers with the point.
    EXPECT_EQ(QLocale().toString(1.5), u"1.5"_s);

    // The file dialog's date column.
    QTemporaryDir dir;
    QFile file(dir.filePath(u"Поиск исторических персон.pdf"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
    file.flush();
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2011, 3, 15), QTime(10, 20)), QFileDevice::FileModificationTime));
    file.close();
    QFileSystemModel model;
    model.setRootPath(dir.path());
    const QModelIndex root = model.index(dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount(root) == 1; }, 5000));
    const QModelIndex name = model.index(0, 0, root);
    const QModelIndex date = model.index(0, 3, root);
    EXPECT_TRUE(QTest::qWaitFor([&date] { return !date.data().toString().isEmpty(); }, 5000));
    EXPECT_EQ(date.data().toString(), u"15.03.2011 10:20"_s);
    EXPECT_EQ(name.data().toString(), u"Поиск исторических персон.pdf"_s);
}

TEST(ProgramSetup, CaptionsAreTheWindowsOwn)
{
    ProgramSetup::setUpApplication(*qApp);
    // A display name would be appended by the platform to every caption (" — Линеон"):
    // there is none; the application's title names the boxes given no title.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_NE(QGuiApplication::applicationDisplayName(), applicationTitle());
    EXPECT_EQ(applicationTitle(), u"Линеон"_s);

    QStringList titles;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&titles] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            titles.append(box->windowTitle());
            box->done(QMessageBox::Yes);
        }
    });
    timer.start();
    showErrorBox(nullptr, u"Ошибка"_s);
    showMessage(nullptr, u"Сообщение"_s);
    showInformation(nullptr, u"Сведения"_s, u"Поиск"_s);
    askYesNo(nullptr, u" Запрос на подтверждение ! "_s, u"Желаете вывести все персоны ?"_s);
    EXPECT_EQ(titles, (QStringList{u"Линеон"_s, u"Линеон"_s, u"Поиск"_s, u" Запрос на подтверждение ! "_s}));
}

} // namespace
