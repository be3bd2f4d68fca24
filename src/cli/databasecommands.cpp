#include "databasecommands.h"

#include "arguments.h"
#include "cliio.h"
#include "console.h"
#include "datasetoutput.h"

#include "db/connection/lineodatabase.h"
#include "db/dataset/databaseinfo.h"
#include "db/dataset/dataset.h"
#include "db/dates/datetext.h"
#include "db/workingcopy/workingcopy.h"

#include <QDate>
#include <QRegularExpression>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace lineo::cli {

namespace {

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

// An integer, else a date, else text; --text values are always text.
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

QString jetTypeName(jet::ColumnType t)
{
    using T = jet::ColumnType;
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

} // namespace

int runInfo(const Arguments &arguments, Console &console)
{
    LineoDatabase db;
    openDatabase(db, arguments, console);
    const DatabaseInfo info(&db);
    const qint64 persons = info.personCount();
    const QDateTime changed = info.lastUpdate();
    const QString updated = changed.isValid() ? shortDateText(changed.date()) : QString();
    console.out(u"Версия базы персон - %1\n"_s.arg(persons));
    console.out(u"Дата обновления базы персон: %1\n"_s.arg(updated));
    return Ok;
}

int runTables(const Arguments &arguments, Console &console)
{
    LineoDatabase db;
    openDatabase(db, arguments, console);
    const bool columns = arguments.isSet(u"columns"_s);
    const std::shared_ptr<WorkingCopy> copy = db.workingCopy();
    for (const SqlTable &t : copy->catalog().tables) {
        Dataset table(&db);
        table.setTable(t.name);
        table.open();
        console.out(t.name + u'\t' + QString::number(table.recordCount()) + u'\n');
        if (columns)
            for (const SqlColumn &c : t.columns)
                console.out(u"\t"_s + c.name + u'\t' + jetTypeName(c.type) + u'\n');
    }
    return Ok;
}

int runQuery(const Arguments &arguments, Console &console)
{
    struct Param
    {
        QString name;
        QVariant value;
    };
    std::vector<Param> params;
    for (const auto &[option, spec] : arguments.given()) {
        if (option != u"param"_s && option != u"text"_s)
            continue;
        const qsizetype eq = spec.indexOf(u'=');
        if (eq <= 0)
            throw CliError::usage(u"Параметр должен иметь вид ИМЯ=ЗНАЧЕНИЕ: %1"_s.arg(spec));
        QString name = spec.left(eq).trimmed();
        if (name.startsWith(u':'))
            name = name.mid(1);
        params.push_back(Param{name, parseValue(spec.mid(eq + 1), option == u"text"_s)});
    }

    LineoDatabase db;
    openDatabase(db, arguments, console);
    Dataset ds(&db);
    ds.setSql(arguments.positional().first());
    static const QRegularExpression number(u"^\\d+$"_s);
    for (const Param &p : params) {
        if (number.match(p.name).hasMatch())
            ds.setParam(p.name.toInt(), p.value);
        else
            ds.setParam(p.name, p.value);
    }
    ds.open();
    writeDataset(ds, arguments.isSet(u"json"_s), console);
    return Ok;
}

} // namespace lineo::cli
