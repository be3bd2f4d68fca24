#include "reportcommand.h"

#include "arguments.h"
#include "cliio.h"
#include "console.h"
#include "datasetoutput.h"
#include "outputguard.h"

#include "card/cardreport.h"
#include "card/personcard.h"
#include "db/connection/lineodatabase.h"
#include "kinship/commonancestorsearch.h"
#include "kinship/lcareport.h"
#include "report/reporterror.h"
#include "report/reportexport.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

using namespace Qt::StringLiterals;

namespace lineo::cli {

namespace {

qint32 codeOf(const QString &text)
{
    bool ok = false;
    const qint64 code = text.toLongLong(&ok);
    if (!ok || code <= 0 || code > std::numeric_limits<qint32>::max())
        throw CliError::usage(u"Код персоны должен быть целым числом больше 0: "_s + text);
    return qint32(code);
}

void write(const report::PreparedReport &prepared, report::ExportFormat format, const QString &file, const Console &console)
{
    try {
        report::writeReport(prepared, format, file);
    } catch (const report::ReportError &e) {
        throw CliError(Failed, e.message());
    }
    console.err(u"Страниц: %1\n"_s.arg(prepared.pageCount()));
}

} // namespace

int runReport(const Arguments &args, Console &console)
{
    const QStringList &a = args.positional();
    const QString kind = a.value(0);
    const int expected = kind == u"lca"_s ? 4 : 3;
    if (kind != u"card"_s && kind != u"notes"_s && kind != u"lca"_s)
        throw CliError::usage(a.isEmpty() ? u"Не указан отчёт: card, notes или lca"_s
                                          : u"Неизвестный отчёт: %1 (card, notes или lca)"_s.arg(kind));
    if (a.size() != expected)
        throw CliError::usage(kind == u"lca"_s ? u"Для отчёта lca нужны КОД1 КОД2 и ФАЙЛ"_s
                                               : u"Для отчёта %1 нужны КОД и ФАЙЛ"_s.arg(kind));
    const QString out = a.last();
    const std::optional<report::ExportFormat> format = report::exportFormatOf(out);
    if (!format)
        throw CliError::usage(u"Формат файла %1 не известен: нужно окончание .pdf, .html, .txt, .rtf или .csv"_s.arg(out));

    checkOutput(out, {{databasePath(args), u"читаемая база данных"_s}}, false);

    LineoDatabase db;
    openDatabase(db, args, console);
    try {
        if (kind == u"lca"_s) {
            const qint32 p1 = codeOf(a.at(1)), p2 = codeOf(a.at(2));
            CommonAncestorSearch search(&db);
            const std::optional<LcaPersonEntry> person1 = search.lookup(p1);
            const std::optional<LcaPersonEntry> person2 = search.lookup(p2);
            if (!person1 || !person2)
                throw CliError(Failed, u"Персоны с кодом %1 нет в базе"_s.arg(person1 ? p2 : p1));
            const LcaResult result = search.run(p1, p2);
            if (result.outcome != LcaOutcome::Found)
                throw CliError(Failed, result.warning.isEmpty() ? u"Общие предки не найдены"_s : result.warning);
            // The kinship through the first common ancestor, printed under the persons.
            const std::optional<LcaKinship> kinship =
                result.resultTable.empty() ? std::nullopt : search.kinship(p1, p2, result.resultTable.front().nameId);
            write(LcaReport::prepare(*person1, *person2, result, kinship ? kinship->line : QString()), *format, out, console);
            return Ok;
        }
        const qint32 code = codeOf(a.at(1));
        PersonCard card(&db);
        card.load(code);
        if (!card.hasPerson())
            throw CliError(Failed, u"Персоны с кодом %1 нет в базе"_s.arg(code));
        CardReport reports(card);
        write(kind == u"card"_s ? reports.prepare(CardReport::firstPicture(card)) : reports.prepareNotes(), *format, out,
              console);
    } catch (const report::ReportError &e) {
        throw CliError(Failed, e.message());
    }
    return Ok;
}

} // namespace lineo::cli
