#include "lcacommand.h"

#include "arguments.h"
#include "cliio.h"
#include "console.h"
#include "datasetoutput.h"

#include "db/sql/jetsql.h"
#include "db/connection/lineodatabase.h"
#include "kinship/commonancestorsearch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace lineo::cli {

namespace {

std::vector<qint32> personCodes(const Arguments &args)
{
    std::vector<qint32> codes;
    for (const QString &a : args.positional()) {
        bool ok = false;
        const qint64 code = a.toLongLong(&ok);
        if (!ok || code > std::numeric_limits<qint32>::max() || code < std::numeric_limits<qint32>::min())
            throw CliError::usage(u"Код персоны должен быть целым числом: "_s + a);
        codes.push_back(qint32(code));
    }
    return codes;
}

QString outcomeName(LcaOutcome outcome)
{
    switch (outcome) {
    case LcaOutcome::Found: return u"found"_s;
    case LcaOutcome::None: return u"none"_s;
    case LcaOutcome::Stopped: return u"stopped"_s;
    }
    return {};
}

QJsonValue json(const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
QJsonValue json(const std::optional<int> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

QJsonArray pathJson(const std::vector<LcaPathRow> &path)
{
    QJsonArray rows;
    for (const LcaPathRow &r : path)
        rows.append(QJsonObject{{u"Name_ID"_s, r.nameId}, {u"NameFull"_s, r.nameFull}});
    return rows;
}

// The kinship through the first result row, when there is one.
std::optional<LcaKinship> firstKinship(CommonAncestorSearch &search, const LcaResult &r, qint32 p1, qint32 p2)
{
    if (r.outcome != LcaOutcome::Found || r.resultTable.empty())
        return std::nullopt;
    return search.kinship(p1, p2, r.resultTable.front().nameId);
}

void writeJson(const LcaResult &r, const std::optional<LcaKinship> &kinship, const Console &console)
{
    QJsonArray ancestors;
    for (const LcaAncestorRow &a : r.resultTable)
        ancestors.append(QJsonObject{
            {u"Name_ID"_s, a.nameId}, {u"Name1"_s, json(a.name1)}, {u"Name2"_s, json(a.name2)},
            {u"Surname"_s, json(a.surname)}, {u"NickName"_s, json(a.nickName)}, {u"Dinasty"_s, json(a.dinasty)},
            {u"Birth_Year"_s, json(a.birthYear)}, {u"Death_Year"_s, json(a.deathYear)},
            {u"Dynasty"_s, json(a.dynasty)}});
    QJsonValue names(QJsonValue::Null);
    QJsonValue degree(QJsonValue::Null);
    if (kinship) {
        names = QJsonObject{{u"first"_s, kinship->names.first}, {u"second"_s, kinship->names.second}};
        degree = QJsonObject{{u"n1"_s, kinship->degree.n1},
                             {u"n2"_s, kinship->degree.n2},
                             {u"halfBlood"_s, kinship->degree.halfBlood}};
    }
    const QJsonObject o{
        {u"outcome"_s, outcomeName(r.outcome)},
        {u"G1"_s, double(r.statistics.g1)},
        {u"G2"_s, double(r.statistics.g2)},
        {u"V1"_s, double(r.statistics.v1)},
        {u"V2"_s, double(r.statistics.v2)},
        {u"warning"_s, r.warning},
        {u"ResultTable"_s, ancestors},
        {u"PathTbl1"_s, pathJson(r.pathTbl1)},
        {u"PathTbl2"_s, pathJson(r.pathTbl2)},
        {u"kinship"_s, names},
        {u"degree"_s, degree},
    };
    console.out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
}

// A year as the result grid shows it: "?" for none.
QString yearText(const std::optional<int> &year)
{
    return year && *year != 0 ? QString::number(*year) : u"?"_s;
}

void writePath(const QString &title, const std::vector<LcaPathRow> &path, const Console &console)
{
    console.out(title + u'\n');
    if (path.empty()) {
        console.out(u"  (пусто: общий предок - родитель персоны или сама персона)\n"_s);
        return;
    }
    console.out(u"  Колено\tКод\tПерсона\n"_s);
    for (size_t i = 0; i < path.size(); ++i)
        console.out(u"  %1\t%2\t%3\n"_s.arg(i + 1).arg(path[i].nameId).arg(path[i].nameFull));
}

void writeText(CommonAncestorSearch &search, const LcaResult &r, const std::optional<LcaKinship> &kinship, qint32 p1,
               qint32 p2, const Console &console)
{
    for (const auto &[side, code] : {std::pair{1, p1}, std::pair{2, p2}}) {
        const std::optional<LcaPersonEntry> person = search.lookup(code);
        console.out(u"Персона %1: %2 %3\n"_s.arg(side).arg(code).arg(person ? person->text : u"(нет в базе)"_s));
    }
    switch (r.outcome) {
    case LcaOutcome::Found: console.out(u"Результат поиска: общие предки найдены\n"_s); break;
    case LcaOutcome::None: console.out(u"Результат поиска: общих предков нет\n"_s); break;
    case LcaOutcome::Stopped: console.out(u"Результат поиска: поиск остановлен\n"_s); break;
    }
    if (r.outcome == LcaOutcome::Found) {
        console.out(u"Общие предки:\n  Код\tИмя\tОтчество\tФамилия\tПрозвище\tДинастия (Дом)\tГод рождения\tГод смерти\n"_s);
        for (const LcaAncestorRow &a : r.resultTable)
            console.out(u"  "_s + QString::number(a.nameId) + u'\t' + a.name1.value_or(QString()) + u'\t'
                     + a.name2.value_or(QString()) + u'\t' + a.surname.value_or(QString()) + u'\t'
                     + a.nickName.value_or(QString()) + u'\t' + a.dynasty.value_or(QString()) + u'\t'
                     + (a.name1 ? yearText(a.birthYear) : QString()) + u'\t'
                     + (a.name1 ? yearText(a.deathYear) : QString()) + u'\n');
        if (kinship)
            console.out(u"Родство через общего предка %1: %2\n"_s.arg(r.resultTable.front().nameId).arg(kinship->line));
        writePath(u"Путь от общего предка до Персоны 1:"_s, r.pathTbl1, console);
        writePath(u"Путь от общего предка до Персоны 2:"_s, r.pathTbl2, console);
    }
    const LcaStatistics &s = r.statistics;
    console.out(u"Статистика:\n"_s);
    console.out(u"  Колен от 1-й персоны: %1\n"_s.arg(s.g1));
    console.out(u"  Колен от 2-й персоны: %1\n"_s.arg(s.g2));
    console.out(u"  Предков от 1-й персоны: %1\n"_s.arg(s.v1));
    console.out(u"  Предков от 2-й персоны: %1\n"_s.arg(s.v2));
    console.out(u"  Просмотрено персон всего: %1\n"_s.arg(s.v1 + s.v2));
    console.out(u"  Время: "_s + r.elapsedText + u'\n');
    if (!r.warning.isEmpty())
        console.out(u"Предупреждение: "_s + r.warning + u'\n');
}

} // namespace

int runLca(const Arguments &args, Console &console)
{
    const std::vector<qint32> codes = personCodes(args);
    for (int side = 1; side <= 2; ++side)
        if (codes[size_t(side - 1)] <= 0)
            throw CliError(Usage, CommonAncestorSearch::missingPersonMessage(side));
    LineoDatabase db;
    openDatabase(db, args, console);
    CommonAncestorSearch search(&db);
    const LcaResult result = search.run(codes[0], codes[1]);
    const std::optional<LcaKinship> kinship = firstKinship(search, result, codes[0], codes[1]);
    if (args.isSet(u"json"_s))
        writeJson(result, kinship, console);
    else
        writeText(search, result, kinship, codes[0], codes[1], console);
    return result.outcome == LcaOutcome::Stopped ? Failed : Ok;
}

} // namespace lineo::cli
