#include "gedcomexportcommand.h"

#include "gedcom/gedcomexporter.h"
#include "shell/messageboxes.h"

#include "db/connection/lineodatabase.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QProgressDialog>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace lineo::GedcomExportCommand {

namespace {

const QString Title = u"Экспорт в GEDCOM"_s;

} // namespace

bool exportTo(QWidget *parent, LineoDatabase *database, const QString &path)
{
    if (!database || !database->isOpen()) {
        showMessage(parent, LineoDatabase::failureMessage(), Title);
        return false;
    }
    QProgressDialog progress(u"Запись файла %1…"_s.arg(QDir::toNativeSeparators(path)), u"Отмена"_s, 0, 0, parent);
    progress.setWindowTitle(Title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    gedcom::GedcomExporter exporter;
    exporter.setReplace(true);   // the file dialog has asked about a file that is there
    exporter.setProgress([&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const gedcom::GedcomExporter::Status status = exporter.exportDatabase(*database, path);
    QApplication::restoreOverrideCursor();
    progress.close();
    switch (status) {
    case gedcom::GedcomExporter::Status::Ok:
        showInformation(parent, u"Файл записан: %1\r\r%2"_s.arg(QDir::toNativeSeparators(path), exporter.report().text()), Title);
        return true;
    case gedcom::GedcomExporter::Status::Cancelled:
        return false;
    case gedcom::GedcomExporter::Status::TargetExists:
    case gedcom::GedcomExporter::Status::DatabaseFailed:
    case gedcom::GedcomExporter::Status::OutputFailed:
        break;
    }
    showErrorBox(parent, exporter.errorMessage());
    return false;
}

void run(QWidget *parent, LineoDatabase *database)
{
    QFileDialog dialog(parent, Title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(u"Файлы GEDCOM (*.ged)"_s);
    dialog.setDefaultSuffix(u"ged"_s);   // asked about a file that is there with its suffix
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog.setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
    dialog.selectFile(u"Lineo.ged"_s);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    exportTo(parent, database, dialog.selectedFiles().constFirst());
}

} // namespace lineo::GedcomExportCommand
