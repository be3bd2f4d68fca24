#include "treecommand.h"

#include "arguments.h"
#include "cliio.h"
#include "console.h"
#include "datasetoutput.h"

#include "card/treebuilder.h"
#include "db/connection/lineodatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

using namespace Qt::StringLiterals;

namespace lineo::cli {

namespace {

qint64 personCode(const Arguments &args)
{
    const QString text = args.positional().first();
    bool ok = false;
    const qint64 code = text.toLongLong(&ok);
    if (!ok || code < std::numeric_limits<qint32>::min() || code > std::numeric_limits<qint32>::max())
        throw CliError::usage(u"Код персоны должен быть целым числом: "_s + text);
    return code;
}

TreeKind treeKind(const Arguments &args)
{
    const QString kind = args.value(u"kind"_s).value_or(QString());
    if (kind == u"descendants"_s)
        return TreeKind::Descendants;
    if (kind == u"ancestors"_s)
        return TreeKind::Ancestors;
    throw CliError::usage(u"Вид дерева (--kind) - descendants или ancestors, а не: "_s + kind);
}

} // namespace

int runTree(const Arguments &args, Console &console)
{
    const qint64 code = personCode(args);
    const TreeKind kind = treeKind(args);
    TreeOptions options = TreeOptions::initial(kind);
    if (const auto depth = args.integer(u"depth"_s, std::numeric_limits<qint64>::min() / 2,
                                        std::numeric_limits<qint64>::max() / 2, u"Число колен (--depth) - целое число"_s))
        options.depth = TreeOptions::depthFromEdit(*depth);
    options.code = args.isSet(u"code"_s);
    options.dates = !args.isSet(u"no-dates"_s);
    options.notes = !args.isSet(u"no-notes"_s);
    options.childless = !args.isSet(u"no-childless"_s);
    options.photo = !args.isSet(u"no-photo"_s);
    options.femaleLine = !args.isSet(u"no-female-line"_s);
    options.spouses = kind == TreeKind::Descendants && args.isSet(u"spouses"_s);

    LineoDatabase db;
    openDatabase(db, args, console);
    TreeBuilder builder(&db, kind);
    TreeNodeStore store;
    TreeStop::clear(kind);
    const TreeResult result = builder.build(code, options, store);
    if (!result.rootFound)
        throw CliError(Failed, u"Персоны с кодом %1 нет в базе"_s.arg(code));

    const std::vector<int> order = store.displayOrder();
    if (args.isSet(u"json"_s)) {
        QJsonArray nodes;
        for (int node : order)
            nodes.append(QJsonObject{{u"level"_s, store.level(node)},
                                     {u"code"_s, store.code(node)},
                                     {u"sex"_s, store.sex(node)},
                                     {u"text"_s, store.displayText(node)},
                                     {u"spouses"_s, store.spousesText(node)}});
        const QJsonObject o{{u"nodes"_s, nodes}, {u"count"_s, result.count}, {u"stopped"_s, result.stopped}};
        console.out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
        return Ok;
    }
    QString out;
    for (int node : order) {
        out += QString::number(store.level(node)) + u'\t' + store.displayText(node);
        if (options.spouses)
            out += u'\t' + store.spousesText(node);
        out += u'\n';
    }
    out += TreeBuilder::counterText(kind, result.count) + u'\n';
    console.out(out);
    return Ok;
}

} // namespace lineo::cli
