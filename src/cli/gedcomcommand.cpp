#include "gedcomcommand.h"

#include "cliio.h"
#include "gedcom/gedcomimporter.h"

namespace lineo::cli {

using namespace Qt::StringLiterals;

namespace {

QString importUsage()
{
    return u"Использование: lineo-cli import-gedcom ФАЙЛ.ged ФАЙЛ.mdb\n"
           "Читает файл GEDCOM 5.5/5.5.1 и записывает новую базу персон; выводит отчёт.\n"_s;
}

} // namespace

int runImportGedcom(const QStringList &arguments)
{
    if (arguments.contains(u"--help"_s) || arguments.contains(u"-h"_s)) {
        writeOut(importUsage());
        return Ok;
    }
    if (arguments.size() != 2) {
        writeErr(u"Нужны два аргумента: файл GEDCOM и файл базы\n"_s + importUsage());
        return Usage;
    }
    for (const QString &a : arguments)
        if (a.startsWith(u"--"_s)) {
            writeErr(u"Неизвестный ключ: %1\n"_s.arg(a) + importUsage());
            return Usage;
        }
    gedcom::GedcomImporter importer;
    const gedcom::GedcomImporter::Status status = importer.importFile(arguments[0], arguments[1]);
    switch (status) {
    case gedcom::GedcomImporter::Status::Ok:
        writeOut(importer.report().text());
        return Ok;
    case gedcom::GedcomImporter::Status::InputUnreadable:
        writeErr(importer.errorMessage() + u'\n');
        return NoDatabase;
    case gedcom::GedcomImporter::Status::TooManyPersons:
    case gedcom::GedcomImporter::Status::OutputFailed:
        writeErr(importer.errorMessage() + u'\n');
        return Failed;
    }
    return Failed;
}

} // namespace lineo::cli
