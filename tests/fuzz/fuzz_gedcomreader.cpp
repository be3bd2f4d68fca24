// libFuzzer harness: reads arbitrary bytes as a GEDCOM file (character set, lines, records,
// the model, the links of both sides, dates) and imports them into a database in a folder
// of its own. The records must nest as their levels say, every link must name a person, and
// the import either succeeds or refuses the input.
#include "gedcom/familylinks.h"
#include "gedcom/gedcomdate.h"
#include "gedcom/gedcomimporter.h"
#include "gedcom/gedcommodel.h"
#include "gedcom/gedcomreader.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace lineo::gedcom;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkNesting(const GedcomNode &node, int lastLine)
{
    check(node.line > lastLine);
    int line = node.line;
    for (const GedcomNode &c : node.children) {
        check(c.level == node.level + 1);
        checkNesting(c, line);
        line = c.line;
    }
}

void checkDate(const QString &text)
{
    const GedcomDate d = GedcomDate::parse(text);
    if (!d.isReadable())
        return;
    for (const GedcomDate::Point &p : {d.first(), d.second()}) {
        check(p.month >= 0 && p.month <= 12);
        check(p.day >= 0 && p.day <= 31);
        check(p.day == 0 || p.month > 0);
    }
}

std::unique_ptr<QTemporaryDir> s_dir;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Memory-backed when it can be: every input writes a whole database.
    const QString shm = QStringLiteral("/dev/shm");
    s_dir = std::make_unique<QTemporaryDir>(QFileInfo(shm).isWritable() ? shm + QStringLiteral("/fuzz_gedcom-XXXXXX")
                                                                          : QDir::tempPath() + QStringLiteral("/fuzz_gedcom-XXXXXX"));
    return s_dir->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const GedcomReader::Result read = GedcomReader::readBytes(bytes);
    for (const GedcomNode &r : read.records) {
        check(r.level == 0);
        checkNesting(r, 0);
    }

    const GedcomModel model = GedcomModel::fromRecords(read.records);
    GedcomImportReport report;
    const FamilyLinks links(model, report);
    const int persons = int(model.individuals.size());
    for (size_t p = 0; p < model.individuals.size(); ++p) {
        check(links.father(p) >= -1 && links.father(p) < persons && links.father(p) != int(p));
        check(links.mother(p) >= -1 && links.mother(p) < persons && links.mother(p) != int(p));
        const GedcomIndividual &g = model.individuals[p];
        checkDate(g.birth.date);
        checkDate(g.death.date);
    }
    for (const FamilyLinks::Couple &f : links.families())
        for (const int c : f.children)
            check(c >= 0 && c < persons);
    for (const GedcomFamily &f : model.families)
        checkDate(f.marriage.date);

    GedcomImporter importer;
    const QString out = s_dir->filePath(QStringLiteral("out.mdb"));
    const GedcomImporter::Status status = importer.importBytes(bytes, out);
    check(status == GedcomImporter::Status::Ok || status == GedcomImporter::Status::InputUnreadable);
    check((status == GedcomImporter::Status::Ok) == !read.records.empty());
    (void)importer.report().text();
    // Nothing but the database is left in the folder.
    for (const QString &name : QDir(s_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
        check(name == QStringLiteral("out.mdb"));
    return 0;
}
