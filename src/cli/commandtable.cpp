#include "commandtable.h"

#include "arguments.h"
#include "cardcommand.h"
#include "cliio.h"
#include "commandspec.h"
#include "console.h"
#include "databasecommands.h"
#include "gedcomcommand.h"
#include "lcacommand.h"
#include "listcommand.h"
#include "materialcommands.h"
#include "reportcommand.h"
#include "rospiscommand.h"
#include "searchcommand.h"
#include "synthcommand.h"
#include "treecommand.h"
#include "usagetext.h"

#include "db/connection/lineodatabase.h"
#include "db/sql/jetsql.h"

#include <QBuffer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lineo::cli {

namespace {

using O = OptionSpec;

OptionSpec dbOption()
{
    return {u"db"_s, u"ФАЙЛ"_s, u"база данных (по умолчанию %1 в текущей папке)"_s.arg(LineoDatabase().fileName())};
}

OptionSpec forceOption()
{
    return {u"force"_s, {}, u"записать и поверх базы данных Access или читаемого файла"_s};
}

OptionSpec personOption()
{
    return {u"person"_s, u"КОД"_s, u"код персоны"_s, O::Required};
}

std::vector<CommandSpec> makeTable()
{
    std::vector<CommandSpec> table;
    table.push_back({.name = u"info"_s,
                     .summary = u"Число персон и дата обновления базы персон (таблицы Names01)."_s,
                     .options = {dbOption()},
                     .run = runInfo});
    table.push_back({.name = u"tables"_s,
                     .summary = u"Таблицы базы с числом строк (и столбцами)."_s,
                     .options = {dbOption(), {u"columns"_s, {}, u"также столбцы таблиц и их типы"_s}},
                     .run = runTables});
    table.push_back({.name = u"query"_s,
                     .summary = u"Выполняет запрос Access и выводит строки."_s,
                     .options = {dbOption(),
                                 {u"param"_s, u"ИМЯ=ЗНАЧЕНИЕ"_s, u"параметр запроса"_s, O::Repeated},
                                 {u"text"_s, u"ИМЯ=ЗНАЧЕНИЕ"_s, u"параметр запроса, всегда текст"_s, O::Repeated},
                                 {u"json"_s, {}, u"вывести JSON {\"columns\": [...], \"rows\": [[...]]}"_s}},
                     .arguments = u"\"ЗАПРОС\""_s,
                     .argumentCount = 1,
                     .argumentError = u"Нужен ровно один текст запроса"_s,
                     .details = u"ИМЯ параметра - его имя или номер вхождения (от 1). ЗНАЧЕНИЕ - целое число, дата\n"
                                "(гггг-мм-дд или дд.мм.гггг) или текст. Строки выводятся через табуляцию, первая -\n"
                                "имена столбцов (даты гггг-мм-дд[Tчч:мм:сс], да/нет true/false, байты base64, NULL\n"
                                "пусто; табуляция, переводы строк и \\ в тексте - \\t \\n \\r \\\\).\n"_s,
                     .run = runQuery});
    table.push_back({.name = u"picture"_s,
                     .summary = u"Записывает K-ю картинку персоны (по умолчанию первую, в порядке карточки) или герб государства как PNG."_s,
                     .options = {dbOption(), {u"person"_s, u"КОД"_s, u"код персоны"_s},
                                 {u"place"_s, u"КОД"_s, u"код государства (Events_Place.ID): его герб"_s},
                                 {u"index"_s, u"K"_s, u"номер картинки, от 1"_s}, forceOption()},
                     .arguments = u"ФАЙЛ.png"_s,
                     .argumentCount = 1,
                     .argumentError = u"Нужен ровно один файл для картинки"_s,
                     .needsGui = true,
                     .run = runPicture});
    table.push_back({.name = u"note"_s,
                     .summary = u"Выводит примечание персоны текстом или как HTML."_s,
                     .options = {dbOption(), personOption(), {u"html"_s, {}, u"вывести HTML"_s}},
                     .needsGui = true,
                     .run = runNote});
    table.push_back({.name = u"list"_s,
                     .summary = u"Государства, династии, причины смерти или список персон одного из них, как в окнах справочников."_s,
                     .options = {dbOption(), {u"json"_s, {}, u"вывести один объект JSON"_s}},
                     .arguments = u"states|dynasties|causes | rulers|dynasty|cause КОД"_s,
                     .argumentCount = 1,
                     .maxArgumentCount = 2,
                     .argumentError = u"Нужен вид списка (и код для rulers, dynasty, cause)"_s,
                     .details = u"states - в порядке названий, dynasties и causes - в порядке хранения (причины с кодом\n"
                                "больше 0). rulers, dynasty, cause КОД - правители государства, члены династии, умершие\n"
                                "от причины: заголовок окна, строка имён столбцов, строки по имени, затем \"Всего персон\".\n"
                                "JSON: {\"caption\", \"count\", \"countLabel\", \"rows\": [{столбцы..., \"bold\"}]}; даты\n"
                                "в тексте - дд.мм.гггг, в JSON - гггг-мм-дд. Кода, которого нет в базе, - код возврата 3.\n"_s,
                     .run = runList});
    table.push_back({.name = u"card"_s,
                     .summary = u"Что показывает карточка персоны, страница за страницей (или JSON)."_s,
                     .options = {dbOption(), {u"json"_s, {}, u"вывести один объект JSON"_s}},
                     .arguments = u"КОД"_s,
                     .argumentCount = 1,
                     .argumentError = u"Нужен ровно один код персоны"_s,
                     .details = u"Даты - как в базе (юлианские столбцы), даты событий дд.мм.гггг. Для кода, которого нет\n"
                                "в базе, выводятся пустые поля карточки, код возврата 3.\n"_s,
                     .needsGui = true,
                     .run = runCard});
    table.push_back({.name = u"tree"_s,
                     .summary = u"Дерево потомков или предков персоны, как на страницах карточки (или JSON)."_s,
                     .options = {dbOption(),
                                 {u"kind"_s, u"descendants|ancestors"_s, u"дерево потомков или предков"_s, O::Required},
                                 {u"depth"_s, u"N"_s, u"число колен (по умолчанию 1 для потомков, 3 для предков; меньше 1 - 1)"_s},
                                 {u"code"_s, {}, u"код персоны перед именем"_s},
                                 {u"no-dates"_s, {}, u"без годов жизни"_s},
                                 {u"no-notes"_s, {}, u"без отметки статей [C]"_s},
                                 {u"no-childless"_s, {}, u"без отметки бездетности [X]"_s},
                                 {u"no-photo"_s, {}, u"без отметки фото [Ф]"_s},
                                 {u"no-female-line"_s, {}, u"не продолжать потомков по женской линии"_s},
                                 {u"spouses"_s, {}, u"супруги потомков"_s},
                                 {u"json"_s, {}, u"вывести один объект JSON"_s}},
                     .arguments = u"КОД"_s,
                     .argumentCount = 1,
                     .argumentError = u"Нужен ровно один код персоны"_s,
                     .details = u"Строка на персону в порядке развёрнутого дерева: колено, табуляция, текст персоны\n"
                                "(с --spouses - табуляция и супруги), затем строка счётчика. --no-female-line и\n"
                                "--spouses относятся только к дереву потомков.\n"_s,
                     .run = runTree});
    table.push_back({.name = u"search"_s,
                     .summary = u"Поиск персон по критериям окна поиска; число найденных - в stderr."_s,
                     .options = searchOptions(dbOption()),
                     .criteria = u"Критерии (тексты - начало значения, * ? # [..] как в Access; ОП - = > < или eq gt lt):"_s,
                     .run = runSearch});
    table.push_back({.name = u"rospis"_s,
                     .summary = u"Родовая роспись персоны на N колен (HTML)."_s,
                     .options = {dbOption(), personOption(),
                                 {u"generations"_s, u"N"_s, u"число колен, от 1 до 255"_s, O::Required},
                                 {u"dynasty"_s, u"ТЕКСТ"_s, u"династия (по умолчанию династия персоны)"_s},
                                 {u"caption"_s, u"ТЕКСТ"_s, u"заголовок (по умолчанию имя персоны)"_s}},
                     .run = runRospis});
    table.push_back({.name = u"lca"_s,
                     .summary = u"Общие предки двух персон, пути от общего предка до каждой и статистика поиска."_s,
                     .options = {dbOption(), {u"json"_s, {}, u"вывести один объект JSON"_s}},
                     .arguments = u"КОД1 КОД2"_s,
                     .argumentCount = 2,
                     .argumentError = u"Нужны два кода персон"_s,
                     .run = runLca});
    table.push_back({.name = u"report"_s,
                     .summary = u"Печатная анкета, примечания персоны или общие предки двух персон в файл PDF, HTML, TXT, RTF или CSV."_s,
                     .options = {dbOption()},
                     .arguments = u"card|notes КОД ФАЙЛ | lca КОД1 КОД2 ФАЙЛ"_s,
                     .argumentCount = 0,
                     .maxArgumentCount = 4,
                     .argumentError = u"Нужно: card КОД ФАЙЛ, notes КОД ФАЙЛ или lca КОД1 КОД2 ФАЙЛ"_s,
                     .details = u"Формат - по окончанию ФАЙЛА: .pdf .html .txt .rtf .csv. Текст (.txt) - тексты объектов\n"
                                "страниц в порядке чтения, полосы разделены пустой строкой, строки полосы - табуляцией,\n"
                                "страницы - символом перевода страницы. Число страниц - в stderr.\n"_s,
                     .needsGui = true,
                     .run = runReport});
    table.push_back({.name = u"import-gedcom"_s,
                     .summary = u"Читает файл GEDCOM 5.5/5.5.1 и записывает новую базу персон; выводит отчёт."_s,
                     .options = {forceOption()},
                     .arguments = u"ФАЙЛ.ged ФАЙЛ.mdb"_s,
                     .argumentCount = 2,
                     .argumentError = u"Нужны два аргумента: файл GEDCOM и файл базы"_s,
                     .run = runImportGedcom});
    table.push_back({.name = u"export-gedcom"_s,
                     .summary = u"Записывает базу персон как файл GEDCOM 5.5.1 (UTF-8), картинки - в папку <имя>_media рядом."_s,
                     .options = {dbOption(), {u"force"_s, {}, u"заменить существующий файл и папку картинок"_s}},
                     .arguments = u"ФАЙЛ.ged"_s,
                     .argumentCount = 1,
                     .argumentError = u"Нужен один аргумент: файл GEDCOM"_s,
                     .run = runExportGedcom});
    table.push_back({.name = u"synth"_s,
                     .summary = u"Записывает придуманную базу из N персон; одно и то же S даёт один и тот же файл."_s,
                     .options = {{u"persons"_s, u"N"_s, u"число персон, от 1 до 1000000"_s, O::Required},
                                 {u"seed"_s, u"S"_s, u"начальное число генератора"_s, O::Required},
                                 {u"password"_s, u"ПАРОЛЬ"_s, u"пароль базы"_s},
                                 forceOption()},
                     .arguments = u"ФАЙЛ.mdb"_s,
                     .argumentCount = 1,
                     .argumentError = u"Нужен ровно один файл базы"_s,
                     .run = runSynth});
    return table;
}

// The one place where failures become messages and exit codes.
int report(Console &console, const CliError &error, const CommandSpec *command)
{
    QString text = error.message() + u'\n';
    if (error.withUsage())
        text += command ? commandUsage(*command) : overallUsage(commandTable());
    console.err(text);
    return error.code();
}

int runCommand(const CommandSpec &command, const QStringList &arguments, Console &console)
{
    try {
        const Arguments parsed = Arguments::parse(command, arguments);
        if (parsed.helpRequested()) {
            console.out(commandUsage(command));
            return Ok;
        }
        return command.run(parsed, console);
    } catch (const CliError &e) {
        return report(console, e, &command);
    } catch (const SqlError &e) {
        return report(console, CliError(Failed, e.message()), &command);
    } catch (const std::exception &e) {
        return report(console, CliError(Failed, QString::fromUtf8(e.what())), &command);
    }
}

} // namespace

const std::vector<CommandSpec> &commandTable()
{
    static const std::vector<CommandSpec> table = makeTable();
    return table;
}

const CommandSpec *findCommand(const QString &name)
{
    const std::vector<CommandSpec> &table = commandTable();
    const auto it = std::find_if(table.begin(), table.end(), [&](const CommandSpec &c) { return c.name == name; });
    return it == table.end() ? nullptr : &*it;
}

int run(const QStringList &arguments, Console &console)
{
    const QString name = arguments.value(0);
    if (name.isEmpty()) {
        console.err(overallUsage(commandTable()));
        return Usage;
    }
    if (name == u"--help"_s || name == u"-h"_s || name == u"help"_s) {
        if (arguments.size() > 1) {
            if (const CommandSpec *command = findCommand(arguments.at(1))) {
                console.out(commandUsage(*command));
                return Ok;
            }
            return report(console, CliError::usage(u"Неизвестная команда: %1"_s.arg(arguments.at(1))), nullptr);
        }
        console.out(overallUsage(commandTable()));
        return Ok;
    }
    const CommandSpec *command = findCommand(name);
    if (!command)
        return report(console, CliError::usage(u"Неизвестная команда: %1"_s.arg(name)), nullptr);
    return runCommand(*command, arguments.mid(1), console);
}

CapturedRun runCaptured(const QStringList &arguments)
{
    CapturedRun result;
    QBuffer out(&result.out), err(&result.err);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    Console console(&out, &err);
    result.exitCode = run(arguments, console);
    return result;
}

} // namespace lineo::cli
