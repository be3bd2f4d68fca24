#include "listcommand.h"

#include "arguments.h"
#include "cliio.h"
#include "console.h"
#include "datasetoutput.h"

#include "lists/personlist.h"
#include "lists/referencetables.h"
#include "db/connection/lineodatabase.h"
#include "db/dataset/dataset.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace lineo::cli {

namespace {

const QString DateFormat = u"dd.MM.yyyy"_s;

struct ListKind
{
    const char16_t *name;
    bool personList;
    ReferenceTables::Kind table;   // the table listed, or the table the code names a row of
    int mode;                      // of a person list
};

constexpr ListKind Kinds[] = {
    {u"states", false, ReferenceTables::States, 0},     {u"dynasties", false, ReferenceTables::Dynasties, 0},
    {u"causes", false, ReferenceTables::Causes, 0},     {u"rulers", true, ReferenceTables::States, PersonList::Rulers},
    {u"dynasty", true, ReferenceTables::Dynasties, PersonList::Dynasty},
    {u"cause", true, ReferenceTables::Causes, PersonList::Cause},
};

const ListKind &listKind(const QString &name)
{
    for (const ListKind &k : Kinds)
        if (name == QString::fromUtf16(k.name))
            return k;
    throw CliError::usage(u"Неизвестный список: %1 (states, dynasties, causes, rulers, dynasty или cause)"_s.arg(name));
}

QString notFound(ReferenceTables::Kind kind, qint64 code)
{
    switch (kind) {
    case ReferenceTables::States:
        return u"Государство %1 не найдено"_s.arg(code);
    case ReferenceTables::Dynasties:
        return u"Династия %1 не найдена"_s.arg(code);
    case ReferenceTables::Causes:
        return u"Причина смерти %1 не найдена"_s.arg(code);
    }
    return {};
}

void writeReference(const Dataset &table, ReferenceTables::Kind kind, bool json, const Console &console)
{
    QStringList fields{ReferenceTables::keyField(kind)};
    for (const ReferenceTables::Column &c : ReferenceTables::columns(kind))
        if (c.field.compare(fields.first(), Qt::CaseInsensitive) != 0)
            fields << c.field;
    QList<int> indexes;
    for (const QString &f : fields)
        indexes << table.fieldIndex(f);
    const int rows = table.recordCount();
    if (json) {
        QJsonArray out;
        for (int r = 0; r < rows; ++r) {
            QJsonArray row;
            for (int f : indexes)
                row.append(cellJson(table.valueAt(r, f)));
            out.append(row);
        }
        const QJsonObject doc{{u"columns"_s, QJsonArray::fromStringList(fields)}, {u"rows"_s, out}};
        console.out(QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact)) + u'\n');
        return;
    }
    QString text = fields.join(u'\t') + u'\n';
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int f : indexes)
            cells << cellText(table.valueAt(r, f), DateFormat);
        text += cells.join(u'\t') + u'\n';
    }
    console.out(text);
}

void writePersons(const Dataset &persons, int mode, const QString &caption, bool json, const Console &console)
{
    const int rows = persons.recordCount();
    if (json) {
        QJsonArray out;
        for (int r = 0; r < rows; ++r) {
            QJsonObject row = rowJson(persons, r);
            row.insert(u"bold"_s, PersonList::isBold(persons, r, mode));
            out.append(row);
        }
        const QJsonObject doc{{u"caption"_s, caption},
                              {u"count"_s, rows},
                              {u"countLabel"_s, PersonList::countLabel(rows)},
                              {u"rows"_s, out}};
        console.out(QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact)) + u'\n');
        return;
    }
    QStringList header;
    for (int f = 0; f < persons.fieldCount(); ++f)
        header << tsvEscape(persons.field(f).name);
    QString text = tsvEscape(caption) + u'\n' + header.join(u'\t') + u'\n';
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int f = 0; f < persons.fieldCount(); ++f)
            cells << cellText(persons.valueAt(r, f), DateFormat);
        text += cells.join(u'\t') + u'\n';
    }
    console.out(text + PersonList::countLabel(rows) + u'\n');
}

} // namespace

int runList(const Arguments &arguments, Console &console)
{
    const QStringList &positional = arguments.positional();
    const ListKind &kind = listKind(positional.first());
    const bool json = arguments.isSet(u"json"_s);
    if (!kind.personList) {
        if (positional.size() > 1)
            throw CliError::usage(u"Списку %1 код не нужен: %2"_s.arg(positional.first(), positional.at(1)));
        LineoDatabase db;
        openDatabase(db, arguments, console);
        Dataset table(&db);
        ReferenceTables::open(table, kind.table);
        writeReference(table, kind.table, json, console);
        return Ok;
    }
    if (positional.size() < 2)
        throw CliError::usage(u"Для списка %1 нужен код"_s.arg(positional.first()));
    bool ok = false;
    const qint64 code = positional.at(1).toLongLong(&ok);
    if (!ok)
        throw CliError::usage(u"Код должен быть целым числом: %1"_s.arg(positional.at(1)));
    LineoDatabase db;
    openDatabase(db, arguments, console);
    const std::optional<QString> name = ReferenceTables::nameOf(&db, kind.table, code);
    if (!name)
        throw CliError(Failed, notFound(kind.table, code));
    Dataset persons(&db);
    PersonList::open(persons, kind.mode, code);
    writePersons(persons, kind.mode, PersonList::caption(*name, kind.mode), json, console);
    return Ok;
}

} // namespace lineo::cli
