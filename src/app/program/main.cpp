// Lineo2: the program. Start order: the application with Qt's Russian texts and dates, the
// main window, the long-lived dialogs, the message loop; the main window's first activation
// opens the database.
#include "app/ui/aboutdialog.h"
#include "app/ui/mainwindow.h"
#include "app/ui/programsetup.h"
#include "shell/messageboxes.h"
#include "shell/photoviewerhost.h"
#include "db/picture/imgdb.h"
#include "quiz/ui/tfmrightanswer.h"
#include "viewer/ui/tffotoview.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

int main(int argc, char *argv[])
{
    lineo::ProgramSetup::readSystemLocaleWithRussianDates();
    QApplication app(argc, argv);
    lineo::ProgramSetup::setUpApplication(app);

    lineo::MainWindow mainWindow;
    QPointer<QWidget> owner(&mainWindow);
    lineo::ImgDB::setMessageHandler([owner](const QString &message) {
        QMessageBox::warning(owner ? owner->window() : nullptr, lineo::applicationTitle(), message);
    });

    lineo::AboutDialog about(mainWindow.database(), &mainWindow);
    mainWindow.setAboutDialog(&about);
    // The one photo viewer of the run, reached by the cards through its host.
    lineo::TFFotoView fotoView(&mainWindow);
    lineo::PhotoViewerHost::setInstance(&fotoView);

    // The quiz's answer window, reused by every quiz window of the run.
    lineo::TfmRightAnswer rightAnswer(&mainWindow);
    lineo::TfmRightAnswer::setInstance(&rightAnswer);

    mainWindow.show();
    const int result = QApplication::exec();
    lineo::ImgDB::setMessageHandler({});
    return result;
}
