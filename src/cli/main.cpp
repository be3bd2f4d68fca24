// lineo-cli: the person database without a screen.
//
//   lineo-cli info   [--db PATH]
//   lineo-cli tables [--db PATH] [--columns]
//   lineo-cli query  [--db PATH] [--param NAME=VALUE]... [--text NAME=VALUE]... [--json] "STATEMENT"
//   lineo-cli picture [--db PATH] --person CODE [--index K] OUT.png
//   lineo-cli note   [--db PATH] --person CODE [--html]
//   lineo-cli search [--db PATH] [criteria] [--hcal N] [--all] [--sql] [--json]
//   lineo-cli rospis [--db PATH] --person CODE --generations N [--dynasty TEXT] [--caption TEXT]
//   lineo-cli lca    [--db PATH] CODE1 CODE2 [--json]
//   lineo-cli synth  --persons N --seed S [--password P] OUT.mdb
//   lineo-cli import-gedcom IN.ged OUT.mdb
//
// The database defaults to Lineo.mdb in the working directory, as in the program; the
// password is the deployment setting. Query output is tab-separated with a header line
// (dates yyyy-mm-dd[Thh:mm:ss], yes/no true/false, bytes base64, null empty; tab, line
// breaks and backslash in text written as \t \n \r \\), or JSON with --json.

#include "cliio.h"
#include "gedcomcommand.h"
#include "datasetoutput.h"
#include "lcacommand.h"
#include "materialcommands.h"
#include "rospiscommand.h"
#include "searchcommand.h"
#include "synthcommand.h"

#include "db/dataset/dataset.h"
#include "db/dates/datetext.h"
#include "db/connection/deploymentsettings.h"
#include "db/sql/jetsql.h"
#include "db/connection/lineodatabase.h"
#include "db/workingcopy/workingcopy.h"

#include <QGuiApplication>
#include <memory>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;
using lineo::Dataset;

namespace {

using namespace lineo::cli;

QString usage()
{
    return u"Использование:\n"
           "  lineo-cli info   [--db ФАЙЛ]\n"
           "  lineo-cli tables [--db ФАЙЛ] [--columns]\n"
           "  lineo-cli query  [--db ФАЙЛ] [--param ИМЯ=ЗНАЧЕНИЕ]... [--text ИМЯ=ЗНАЧЕНИЕ]... [--json] \"ЗАПРОС\"\n"
           "  lineo-cli picture [--db ФАЙЛ] --person КОД [--index K] ФАЙЛ.png\n"
           "  lineo-cli note   [--db ФАЙЛ] --person КОД [--html]\n"
           "  lineo-cli search [--db ФАЙЛ] [КРИТЕРИИ] [--hcal N] [--all] [--sql] [--json]\n"
           "  lineo-cli rospis [--db ФАЙЛ] --person КОД --generations N [--dynasty ТЕКСТ] [--caption ТЕКСТ]\n"
           "  lineo-cli lca    [--db ФАЙЛ] КОД1 КОД2 [--json]\n"
           "  lineo-cli synth  --persons N --seed S [--password ПАРОЛЬ] ФАЙЛ.mdb\n"
           "  lineo-cli import-gedcom ФАЙЛ.ged ФАЙЛ.mdb\n"
           "ИМЯ параметра - его имя или номер вхождения (от 1). ЗНАЧЕНИЕ - целое число, дата\n"
           "(гггг-мм-дд или дд.мм.гггг) или текст; --text всегда передаёт текст.\n"
           "picture записывает K-ю картинку персоны (по умолчанию первую) в порядке карточки\n"
           "как PNG; note выводит примечание персоны текстом или, с --html, как HTML.\n"_s;
}

struct Param
{
    QString name;
    QVariant value;
};

struct Options
{
    QString command;
    QString db = u"Lineo.mdb"_s;
    bool json = false;
    bool columns = false;
    bool html = false;
    std::optional<qint64> person;
    int index = 1;
    std::vector<Param> params;
    QStringList positional;
};

std::optional<QDate> parseDate(const QString &v)
{
    static const QRegularExpression iso(u"^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"_s);
    static const QRegularExpression ru(u"^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"_s);
    QRegularExpressionMatch m = iso.match(v);
    int y, mo, d;
    if (m.hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
    } else if ((m = ru.match(v)).hasMatch()) {
        d = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        y = m.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    const QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QVariant parseValue(const QString &v, bool forceText)
{
    if (forceText)
        return QVariant(v);
    static const QRegularExpression integer(u"^[+-]?\\d+$"_s);
    if (integer.match(v).hasMatch()) {
        bool ok = false;
        const qint64 i = v.toLongLong(&ok);
        if (ok)
            return QVariant(i);
    }
    if (const std::optional<QDate> d = parseDate(v))
        return QVariant(*d);
    return QVariant(v);
}

// Returns an error text, empty on success.
QString parseArguments(const QStringList &args, Options *o)
{
    for (int i = 0; i < args.size(); ++i) {
        QString a = args[i];
        QString inlineValue;
        bool hasInline = false;
        if (a.startsWith(u"--"_s) && a.contains(u'=')) {
            const qsizetype eq = a.indexOf(u'=');
            inlineValue = a.mid(eq + 1);
            a = a.left(eq);
            hasInline = true;
        }
        auto takeValue = [&](QString *out) -> bool {
            if (hasInline) {
                *out = inlineValue;
                return true;
            }
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        if (a == u"--db"_s) {
            if (!takeValue(&o->db))
                return u"Не указан файл базы данных после --db"_s;
        } else if (a == u"--json"_s) {
            o->json = true;
        } else if (a == u"--columns"_s) {
            o->columns = true;
        } else if (a == u"--html"_s) {
            o->html = true;
        } else if (a == u"--person"_s || a == u"--index"_s) {
            QString v;
            bool ok = false;
            const qint64 n = takeValue(&v) ? v.toLongLong(&ok) : 0;
            if (!ok)
                return u"После %1 нужно целое число"_s.arg(a);
            if (a == u"--person"_s)
                o->person = n;
            else if (n < 1 || n > 1000000)
                return u"Номер картинки должен быть от 1: %1"_s.arg(v);
            else
                o->index = int(n);
        } else if (a == u"--param"_s || a == u"--text"_s) {
            QString spec;
            if (!takeValue(&spec))
                return u"Не указан параметр после %1"_s.arg(a);
            const qsizetype eq = spec.indexOf(u'=');
            if (eq <= 0)
                return u"Параметр должен иметь вид ИМЯ=ЗНАЧЕНИЕ: %1"_s.arg(spec);
            QString name = spec.left(eq).trimmed();
            if (name.startsWith(u':'))
                name = name.mid(1);
            o->params.push_back(Param{name, parseValue(spec.mid(eq + 1), a == u"--text"_s)});
        } else if (a == u"--help"_s || a == u"-h"_s) {
            o->command = u"help"_s;
        } else if (a.startsWith(u"--"_s)) {
            return u"Неизвестный ключ: %1"_s.arg(a);
        } else if (o->command.isEmpty()) {
            o->command = a;
        } else {
            o->positional << args[i];
        }
    }
    return {};
}

QString jetTypeName(lineo::jet::ColumnType t)
{
    using T = lineo::jet::ColumnType;
    switch (t) {
    case T::Bool: return u"Yes/No"_s;
    case T::Byte: return u"Byte"_s;
    case T::Short: return u"Integer"_s;
    case T::Long: return u"Long"_s;
    case T::Money: return u"Currency"_s;
    case T::Float: return u"Single"_s;
    case T::Double: return u"Double"_s;
    case T::DateTime: return u"DateTime"_s;
    case T::Binary: return u"Binary"_s;
    case T::Text: return u"Text"_s;
    case T::OLE: return u"OLE"_s;
    case T::Memo: return u"Memo"_s;
    case T::Guid: return u"GUID"_s;
    case T::Numeric: return u"Numeric"_s;
    }
    return u"?"_s;
}

int runInfo(lineo::LineoDatabase &db)
{
    Dataset count(&db);
    count.setSql(u"Select Count(Name_ID)  From Names01"_s);
    count.open();
    const qint64 persons = count.fieldCount() > 0 ? count.valueAt(0, 0).toLongLong() : 0;
    count.close();

    QString updated;
    Dataset names(&db);
    names.setTable(u"Names01"_s);
    names.open();
    const QDateTime changed = names.tableLastChanged();
    names.close();
    if (changed.isValid())
        updated = lineo::shortDateText(changed.date());
    writeOut(u"Версия базы персон - %1\n"_s.arg(persons));
    writeOut(u"Дата обновления базы персон: %1\n"_s.arg(updated));
    return Ok;
}

int runTables(lineo::LineoDatabase &db, const Options &o)
{
    const std::shared_ptr<lineo::WorkingCopy> copy = db.workingCopy();
    for (const lineo::SqlTable &t : copy->catalog().tables) {
        Dataset table(&db);
        table.setTable(t.name);
        table.open();
        writeOut(t.name + u'\t' + QString::number(table.recordCount()) + u'\n');
        if (o.columns)
            for (const lineo::SqlColumn &c : t.columns)
                writeOut(u"\t"_s + c.name + u'\t' + jetTypeName(c.type) + u'\n');
    }
    return Ok;
}

int runQuery(lineo::LineoDatabase &db, const Options &o)
{
    if (o.positional.size() != 1) {
        writeErr(u"Нужен ровно один текст запроса\n"_s + usage());
        return Usage;
    }
    Dataset ds(&db);
    ds.setSql(o.positional.first());
    static const QRegularExpression number(u"^\\d+$"_s);
    for (const Param &p : o.params) {
        if (number.match(p.name).hasMatch())
            ds.setParam(p.name.toInt(), p.value);
        else
            ds.setParam(p.name, p.value);
    }
    ds.open();
    writeDataset(ds, o.json);
    return Ok;
}

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        writeErr(message + u'\n');
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.value(0) == u"import-gedcom"_s)
        return runImportGedcom(args.mid(1));
    if (args.value(0) == u"search"_s) {
        QCoreApplication app(argc, argv);
        return lineo::cli::runSearch(args.mid(1));
    }
    if (args.value(0) == u"rospis"_s) {
        QCoreApplication app(argc, argv);
        return lineo::cli::runRospis(args.mid(1));
    }
    if (args.value(0) == u"lca"_s) {
        QCoreApplication app(argc, argv);
        return lineo::cli::runLca(args.mid(1));
    }
    if (!args.isEmpty() && args.first() == u"synth"_s) {
        QCoreApplication app(argc, argv);
        return lineo::cli::runSynth(args.mid(1));
    }
    Options o;
    const QString error = parseArguments(args, &o);

    // Pictures and notes lay out text, which needs a GUI application; never a screen. The
    // platform's own chatter (missing runtime folders and the like) is no output of ours.
    std::unique_ptr<QCoreApplication> app;
    if (o.command == u"picture"_s || o.command == u"note"_s) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietMessages);
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    if (!error.isEmpty()) {
        writeErr(error + u'\n' + usage());
        return Usage;
    }
    if (o.command == u"help"_s) {
        writeOut(usage());
        return Ok;
    }
    static const QStringList commands = {u"info"_s, u"tables"_s, u"query"_s, u"picture"_s, u"note"_s};
    if (!commands.contains(o.command)) {
        writeErr((o.command.isEmpty() ? QString() : u"Неизвестная команда: %1\n"_s.arg(o.command)) + usage());
        return Usage;
    }
    const bool material = o.command == u"picture"_s || o.command == u"note"_s;
    if (material && !o.person) {
        writeErr(u"Не указан код персоны (--person)\n"_s + usage());
        return Usage;
    }
    if (o.command == u"picture"_s && o.positional.size() != 1) {
        writeErr(u"Нужен ровно один файл для картинки\n"_s + usage());
        return Usage;
    }
    if (o.command != u"query"_s && o.command != u"picture"_s && !o.positional.isEmpty()) {
        writeErr(u"Лишние аргументы: %1\n"_s.arg(o.positional.join(u' ')) + usage());
        return Usage;
    }

    lineo::LineoDatabase db;
    if (!openDatabase(db, o.db))
        return NoDatabase;
    try {
        if (o.command == u"info"_s)
            return runInfo(db);
        if (o.command == u"tables"_s)
            return runTables(db, o);
        if (o.command == u"picture"_s)
            return runPicture(db, *o.person, o.index, o.positional.first());
        if (o.command == u"note"_s)
            return runNote(db, *o.person, o.html);
        return runQuery(db, o);
    } catch (const lineo::SqlError &e) {
        writeErr(e.message() + u'\n');
        return Failed;
    }
}
