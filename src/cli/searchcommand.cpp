#include "searchcommand.h"

#include "arguments.h"
#include "cliio.h"
#include "console.h"
#include "datasetoutput.h"

#include "db/dataset/dataset.h"
#include "db/sql/jetsql.h"
#include "db/connection/lineodatabase.h"
#include "db/connection/programfolder.h"
#include "db/connection/settings.h"
#include "db/dates/datetext.h"
#include "search/personsearch.h"

#include <QDate>
#include <QRegularExpression>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace lineo::cli {

namespace {

struct Parsed
{
    SearchCriteria criteria;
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
QString parse(const Arguments &args, Parsed *p)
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
        {u"--name-forms"_s, &c.nameForms},
    };
    for (const auto &[name, value] : args.given()) {
        if (const auto f = flags.find(u"--"_s + name); f != flags.end()) {
            *f->second = true;
            continue;
        }
        if (const auto s = withValue.find(u"--"_s + name); s != withValue.end())
            if (const QString error = s->second(value); !error.isEmpty())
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

std::vector<OptionSpec> searchOptions(const OptionSpec &database)
{
    using O = OptionSpec;
    const unsigned C = O::Criterion;
    return {
        database,
        {u"surname"_s, u"Т"_s, u"фамилия"_s, C},
        {u"name1"_s, u"Т"_s, u"имя"_s, C},
        {u"name2"_s, u"Т"_s, u"отчество"_s, C},
        {u"nickname"_s, u"Т"_s, u"прозвище"_s, C},
        {u"origin"_s, u"Т"_s, u"происхождение"_s, C},
        {u"death-reason"_s, u"Т"_s, u"причина смерти"_s, C},
        {u"title-text"_s, u"Т"_s, u"часть титула, где угодно"_s, C},
        {u"title"_s, u"N"_s, u"вид титула"_s, C},
        {u"dynasty"_s, u"N"_s, u"династия"_s, C},
        {u"sex"_s, u"1|2"_s, u"пол: 1 мужской, 2 женский"_s, C},
        {u"nochildren"_s, u"1|2"_s, u"1 бездетный, 2 не бездетный"_s, C},
        {u"code"_s, u"N"_s, u"код персоны"_s, C},
        {u"founder"_s, {}, u"основатель династии"_s, C},
        {u"single"_s, {}, u"одиночка"_s, C},
        {u"note"_s, {}, u"есть примечание"_s, C},
        {u"photo"_s, {}, u"есть картинки"_s, C},
        {u"except"_s, {}, u"отрицает четыре предыдущих"_s, C},
        {u"birth-year"_s, u"ОП:ГОД"_s, u"год рождения"_s, C},
        {u"death-year"_s, u"ОП:ГОД"_s, u"год смерти"_s, C},
        {u"birth-date"_s, u"ОП:ДД.ММ.ГГГГ"_s, u"дата рождения"_s, C},
        {u"death-date"_s, u"ОП:ДД.ММ.ГГГГ"_s, u"дата смерти"_s, C},
        {u"name-forms"_s, {}, u"имя и отчество также в других формах (Иван и Иоанн, Фёдор и Феодор)"_s},
        {u"hcal"_s, u"N"_s, u"0 юлианский календарь, иначе григорианский (по умолчанию из lineo.ini)"_s},
        {u"all"_s, {}, u"без критериев вывести всех"_s},
        {u"sql"_s, {}, u"вывести запрос и параметры вместо строк"_s},
        {u"json"_s, {}, u"вывести строки как JSON"_s},
    };
}

int runSearch(const Arguments &args, Console &console)
{
    Parsed p;
    if (const QString error = parse(args, &p); !error.isEmpty())
        throw CliError::usage(error);
    const int hCal = p.hCal ? *p.hCal : SettingsFile::read(programFolder() + u"lineo.ini"_s).hCal;
    PersonSearch search(p.criteria, hCal);
    if (!search.hasCriteria()) {
        if (!p.all) {
            throw CliError(Usage, u"Вы не выбрали ни одного критерия поиска! Чтобы вывести все персоны, укажите --all."_s);
        }
        search.listEveryone();
    }
    if (p.sql) {
        console.out(search.statement().text() + u'\n');
        for (const auto &[name, value] : search.statement().parameters())
            console.out(u':' + name + u'\t' + parameterText(value) + u'\n');
        return Ok;
    }

    LineoDatabase db;
    openDatabase(db, args, console);
    Dataset result(&db);
    search.prepare(result);
    result.open();
    writeDataset(result, p.json, console);
    console.err(PersonSearch::countText(result.recordCount()) + u'\n');
    return Ok;
}

} // namespace lineo::cli
