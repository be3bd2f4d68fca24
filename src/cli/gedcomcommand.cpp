#include "gedcomcommand.h"

#include "arguments.h"
#include "cliio.h"
#include "console.h"
#include "outputguard.h"
#include "progressline.h"

#include "datasetoutput.h"

#include "db/connection/lineodatabase.h"
#include "gedcom/gedcomexporter.h"
#include "gedcom/gedcomimporter.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace lineo::cli {

int runImportGedcom(const Arguments &arguments, Console &console)
{
    const QString in = arguments.positional().at(0);
    const QString out = arguments.positional().at(1);
    checkOutput(out, {{in, u"читаемый файл GEDCOM"_s}}, arguments.isSet(u"force"_s));
    gedcom::GedcomImporter importer;
    ProgressLine progress(console);
    importer.setProgress([&progress](gedcom::GedcomImporter::Phase phase, qint64 done, qint64 total) {
        using P = gedcom::GedcomImporter::Phase;
        const QString text = phase == P::Encoding  ? u"Импорт GEDCOM: определение кодировки"_s
                             : phase == P::Reading ? u"Импорт GEDCOM: чтение файла"_s
                             : phase == P::Links   ? u"Импорт GEDCOM: связи персон"_s
                                                   : u"Импорт GEDCOM: запись базы"_s;
        progress.show(text, done, total);
        return true;
    });
    const gedcom::GedcomImporter::Status status = importer.importFile(in, out);
    progress.finish();
    switch (status) {
    case gedcom::GedcomImporter::Status::Ok:
        console.out(importer.report().text());
        return Ok;
    case gedcom::GedcomImporter::Status::InputUnreadable:
        throw CliError(NoDatabase, importer.errorMessage());
    case gedcom::GedcomImporter::Status::TooManyPersons:
    case gedcom::GedcomImporter::Status::OutputFailed:
    case gedcom::GedcomImporter::Status::Cancelled:
        break;
    }
    throw CliError(Failed, importer.errorMessage());
}

int runExportGedcom(const Arguments &arguments, Console &console)
{
    const QString out = arguments.positional().at(0);
    const bool force = arguments.isSet(u"force"_s);
    checkOutput(out, {{databasePath(arguments), u"читаемая база данных"_s}}, force);
    LineoDatabase db;
    openDatabase(db, arguments, console);
    gedcom::GedcomExporter exporter;
    exporter.setReplace(force);
    switch (exporter.exportDatabase(db, out)) {
    case gedcom::GedcomExporter::Status::Ok:
        console.out(exporter.report().text());
        return Ok;
    case gedcom::GedcomExporter::Status::TargetExists:
        throw CliError::usage(exporter.errorMessage() + u"; чтобы заменить его, укажите --force"_s);
    case gedcom::GedcomExporter::Status::DatabaseFailed:
    case gedcom::GedcomExporter::Status::OutputFailed:
    case gedcom::GedcomExporter::Status::Cancelled:
        break;
    }
    throw CliError(Failed, exporter.errorMessage());
}

} // namespace lineo::cli
