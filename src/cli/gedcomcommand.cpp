#include "gedcomcommand.h"

#include "arguments.h"
#include "cliio.h"
#include "console.h"
#include "outputguard.h"

#include "gedcom/gedcomimporter.h"

using namespace Qt::StringLiterals;

namespace lineo::cli {

int runImportGedcom(const Arguments &arguments, Console &console)
{
    const QString in = arguments.positional().at(0);
    const QString out = arguments.positional().at(1);
    checkOutput(out, {{in, u"читаемый файл GEDCOM"_s}}, arguments.isSet(u"force"_s));
    gedcom::GedcomImporter importer;
    switch (importer.importFile(in, out)) {
    case gedcom::GedcomImporter::Status::Ok:
        console.out(importer.report().text());
        return Ok;
    case gedcom::GedcomImporter::Status::InputUnreadable:
        throw CliError(NoDatabase, importer.errorMessage());
    case gedcom::GedcomImporter::Status::TooManyPersons:
    case gedcom::GedcomImporter::Status::OutputFailed:
        break;
    }
    throw CliError(Failed, importer.errorMessage());
}

} // namespace lineo::cli
