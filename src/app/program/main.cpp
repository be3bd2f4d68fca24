// Lineo2: the program. Start order: the application's title and Russian texts, the main
// window, the long-lived dialogs, the message loop; the main window's first activation opens
// the database.
#include "app/ui/aboutdialog.h"
#include "app/ui/mainwindow.h"
#include "app/ui/qtgaptranslator.h"
#include "shell/messageboxes.h"
#include "db/picture/imgdb.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"lineon"_s);
    // No display name: the window system would append it to every window's caption.

    // Qt's own dialogs and buttons in Russian.
    QTranslator qtTranslator;
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (qtTranslator.load(QLocale(QLocale::Russian, QLocale::Russia), u"qtbase"_s, u"_"_s, translations))
        QApplication::installTranslator(&qtTranslator);
    else
        qWarning("qtbase_ru.qm not found in %s: Qt's dialogs stay in English", qPrintable(translations));
    // Asked first: the texts the installed translation lacks.
    lineo::QtGapTranslator gapTranslator;
    QApplication::installTranslator(&gapTranslator);
    // Numbers are written with the point whatever the system locale says.
    QLocale::setDefault(QLocale::c());

    lineo::MainWindow mainWindow;
    QPointer<QWidget> owner(&mainWindow);
    lineo::ImgDB::setMessageHandler([owner](const QString &message) {
        QMessageBox::warning(owner ? owner->window() : nullptr, lineo::programTitle(), message);
    });

    lineo::AboutDialog about(mainWindow.database(), &mainWindow);
    mainWindow.setAboutDialog(&about);

    mainWindow.show();
    const int result = QApplication::exec();
    lineo::ImgDB::setMessageHandler({});
    return result;
}
