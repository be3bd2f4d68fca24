#include "searchcommand.h"

#include "cliio.h"
#include "datasetoutput.h"

#include "db/dataset/dataset.h"
#include "db/sql/jetsql.h"
#include "db/connection/lineodatabase.h"
#include "db/connection/programfolder.h"
#include "db/connection/settings.h"
#include "db/dates/datetext.h"
#include "search/searchstatement.h"

#include <QDate>
#include <QRegularExpression>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace lineo::cli {

namespace {

QString searchUsage()
{
    return u"Использование: lineo-cli search [--db ФАЙЛ] [КРИТЕРИИ] [--hcal N] [--all] [--sql] [--json]\n"
           "Критерии (тексты - начало значения, * ? # [..] как в Access):\n"
           "  --surname Т  --name1 Т  --name2 Т  --nickname Т  --origin Т  --death-reason Т\n"
           "  --title-text Т (часть титула, где угодно)  --title N (вид титула)\n"
           "  --dynasty N  --sex 1|2  --nochildren 1|2 (1 бездетный, 2 не бездетный)  --code N\n"
           "  --founder  --single  --note  --photo  --except (отрицает эти четыре)\n"
           "  --birth-year ОП:ГОД  --death-year ОП:ГОД  --birth-date ОП:ДД.ММ.ГГГГ  --death-date ОП:ДД.ММ.ГГГГ\n"
           "  ОП - один из = > < (или eq gt lt)\n"
           "--hcal: 0 юлианский календарь, иначе григорианский (по умолчанию из lineo.ini);\n"
           "--all: без критериев вывести всех; --sql: вывести запрос и параметры вместо строк.\n"_s;
}

struct Parsed
{
    SearchCriteria criteria;
    QString db = u"Lineo.mdb"_s;
    std::optional<int> hCal;
    bool all = false;
    bool sql = false;
    bool json = false;
};

std::optional<int> parseOperator(const QString &op)
{
    static const std::map<QString, int> ops = {{u"="_s, SearchCriteria::Equal},   {u"eq"_s, SearchCriteria::Equal},
                                               {u">"_s, SearchCriteria::Greater}, {u"gt"_s, SearchCriteria::Greater},
                                               {u"<"_s, SearchCriteria::Less},    {u"lt"_s, SearchCriteria::Less}};
    const auto it = ops.find(op.toLower());
    if (it == ops.end())
        return std::nullopt;
    return it->second;
}

// "OP:VALUE", split at the first colon.
bool splitOperator(const QString &value, int *op, QString *rest)
{
    const qsizetype colon = value.indexOf(u':');
    if (colon <= 0)
        return false;
    const auto parsed = parseOperator(value.left(colon));
    if (!parsed)
        return false;
    *op = *parsed;
    *rest = value.mid(colon + 1);
    return true;
}

// Returns an error text, empty on success.
QString parse(const QStringList &args, Parsed *p)
{
    SearchCriteria &c = p->criteria;
    using Setter = std::function<QString(const QString &)>;
    auto number = [](const QString &v, qint64 low, qint64 high, qint64 *out) {
        bool ok = false;
        *out = v.toLongLong(&ok);
        return ok && *out >= low && *out <= high;
    };
    auto text = [](QString *field) { return Setter([field](const QString &v) { *field = v; return QString(); }); };
    auto integer = [&](const QString &name, qint64 low, qint64 high, std::function<void(qint64)> set) {
        return Setter([=](const QString &v) {
            qint64 n = 0;
            if (!number(v, low, high, &n))
                return u"%1: нужно целое число от %2 до %3, а не «%4»"_s.arg(name).arg(low).arg(high).arg(v);
            set(n);
            return QString();
        });
    };
    auto year = [&](const QString &name, SearchCriteria::Year *field) {
        return Setter([=](const QString &v) {
            QString rest;
            qint64 n = 0;
            if (!splitOperator(v, &field->op, &rest) || !number(rest, 0, 2999, &n))
                return u"%1: нужно ОП:ГОД (ОП - = > <, год до 2999), а не «%2»"_s.arg(name, v);
            field->year = int(n);
            return QString();
        });
    };
    auto date = [&](const QString &name, SearchCriteria::Date *field) {
        return Setter([=](const QString &v) {
            QString rest;
            const bool split = splitOperator(v, &field->op, &rest);
            const QDate d = parseShortDate(rest);
            if (!split || !d.isValid())
                return u"%1: нужно ОП:ДД.ММ.ГГГГ, а не «%2»"_s.arg(name, v);
            field->date = d;
            return QString();
        });
    };
    const std::map<QString, Setter> withValue = {
        {u"--db"_s, text(&p->db)},
        {u"--surname"_s, text(&c.surname)},
        {u"--name1"_s, text(&c.name1)},
        {u"--name2"_s, text(&c.name2)},
        {u"--nickname"_s, text(&c.nickname)},
        {u"--origin"_s, text(&c.origin)},
        {u"--title-text"_s, text(&c.titleText)},
        {u"--death-reason"_s, text(&c.deathReason)},
        {u"--dynasty"_s, integer(u"--dynasty"_s, 0, 32767, [&c](qint64 n) { c.dynasty = int(n); })},
        {u"--sex"_s, integer(u"--sex"_s, 0, 2, [&c](qint64 n) { c.sex = int(n); })},
        {u"--nochildren"_s, integer(u"--nochildren"_s, 0, 2, [&c](qint64 n) { c.noChildren = int(n); })},
        {u"--title"_s, integer(u"--title"_s, 0, 32767, [&c](qint64 n) { c.title = int(n); })},
        {u"--code"_s, integer(u"--code"_s, 0, 2147483647, [&c](qint64 n) { c.personCode = n; })},
        {u"--hcal"_s, integer(u"--hcal"_s, -2147483647, 2147483647, [p](qint64 n) { p->hCal = int(n); })},
        {u"--birth-year"_s, year(u"--birth-year"_s, &c.birthYear)},
        {u"--death-year"_s, year(u"--death-year"_s, &c.deathYear)},
        {u"--birth-date"_s, date(u"--birth-date"_s, &c.birthDate)},
        {u"--death-date"_s, date(u"--death-date"_s, &c.deathDate)},
    };
    const std::map<QString, bool *> flags = {
        {u"--founder"_s, &c.founder}, {u"--single"_s, &c.single}, {u"--note"_s, &c.note},
        {u"--photo"_s, &c.photo},     {u"--except"_s, &c.except}, {u"--all"_s, &p->all},
        {u"--sql"_s, &p->sql},        {u"--json"_s, &p->json},
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString a = args.at(i);
        std::optional<QString> value;
        if (const qsizetype eq = a.indexOf(u'='); a.startsWith(u"--"_s) && eq > 0) {
            value = a.mid(eq + 1);
            a = a.left(eq);
        }
        if (const auto f = flags.find(a); f != flags.end() && !value) {
            *f->second = true;
            continue;
        }
        const auto s = withValue.find(a);
        if (s == withValue.end())
            return u"Неизвестный ключ: %1"_s.arg(a);
        if (!value) {
            if (i + 1 >= args.size())
                return u"Не указано значение после %1"_s.arg(a);
            value = args.at(++i);
        }
        if (const QString error = s->second(*value); !error.isEmpty())
            return error;
    }
    if (c.founder && c.single)
        return u"Критерии «Основатель династии» и «Одиночка» исключают друг друга"_s;
    return {};
}

QString parameterText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(u"dd.MM.yyyy"_s);
    return tsvEscape(v.toString());
}

} // namespace

int runSearch(const QStringList &args)
{
    Parsed p;
    if (const QString error = parse(args, &p); !error.isEmpty()) {
        writeErr(error + u'\n' + searchUsage());
        return Usage;
    }
    const int hCal = p.hCal ? *p.hCal : SettingsFile::read(programFolder() + u"lineo.ini"_s).hCal;
    SearchStatement statement = SearchStatement::build(p.criteria, hCal);
    if (!statement.hasCriteria()) {
        if (!p.all) {
            writeErr(u"Вы не выбрали ни одного критерия поиска! Чтобы вывести все персоны, укажите --all.\n"_s);
            return Usage;
        }
        statement = SearchStatement::allPersons();
    }
    if (p.sql) {
        writeOut(statement.text() + u'\n');
        for (const auto &[name, value] : statement.parameters())
            writeOut(u':' + name + u'\t' + parameterText(value) + u'\n');
        return Ok;
    }

    LineoDatabase db;
    if (!openDatabase(db, p.db))
        return NoDatabase;
    try {
        Dataset result(&db);
        result.setSql(statement.text());
        for (const auto &[name, value] : statement.parameters())
            result.setParam(name, value);
        result.open();
        result.sortBy(u"[Name_ID] ASC"_s);
        writeDataset(result, p.json);
        writeErr(u"Найдено %1 персон\n"_s.arg(result.recordCount()));
    } catch (const SqlError &e) {
        writeErr(e.message() + u'\n');
        return Failed;
    }
    return Ok;
}

} // namespace lineo::cli
