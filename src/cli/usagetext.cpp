#include "usagetext.h"

#include "commandspec.h"

#include "db/connection/lineodatabase.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lineo::cli {

namespace {

QString optionText(const OptionSpec &o)
{
    return o.value.isEmpty() ? u"--"_s + o.name : u"--%1 %2"_s.arg(o.name, o.value);
}

// Help lines of options, their names in one column.
QString optionLines(const std::vector<const OptionSpec *> &options)
{
    qsizetype width = 0;
    for (const OptionSpec *o : options)
        width = std::max(width, optionText(*o).size());
    QString text;
    for (const OptionSpec *o : options)
        text += u"  "_s + optionText(*o).leftJustified(width + 2) + o->help + u'\n';
    return text;
}

} // namespace

QString synopsis(const CommandSpec &command, int nameWidth)
{
    QStringList parts{command.name.leftJustified(nameWidth)};
    bool criteria = false;
    for (const OptionSpec &o : command.options) {
        if (o.is(OptionSpec::Criterion)) {
            if (!criteria)
                parts << u"[КРИТЕРИИ]"_s;
            criteria = true;
        } else if (o.is(OptionSpec::Required)) {
            parts << optionText(o);
        } else {
            parts << u'[' + optionText(o) + u']' + (o.is(OptionSpec::Repeated) ? u"..."_s : QString());
        }
    }
    if (!command.arguments.isEmpty())
        parts << command.arguments;
    return parts.join(u' ');
}

QString overallUsage(const std::vector<CommandSpec> &commands)
{
    QString text = u"Использование:\n"_s;
    for (const CommandSpec &c : commands)
        text += u"  lineo-cli "_s + synopsis(c, 6) + u"\n      "_s + c.summary + u'\n';
    text += u"База данных по умолчанию - %1 в текущей папке, пароль базы - настройка установки.\n"
            "Подробнее о команде: lineo-cli КОМАНДА --help\n"_s.arg(LineoDatabase().fileName());
    return text;
}

QString commandUsage(const CommandSpec &command)
{
    QString text = u"Использование: lineo-cli "_s + synopsis(command) + u'\n' + command.summary + u'\n';
    std::vector<const OptionSpec *> plain, criteria;
    for (const OptionSpec &o : command.options)
        (o.is(OptionSpec::Criterion) ? criteria : plain).push_back(&o);
    text += optionLines(plain);
    if (!criteria.empty())
        text += command.criteria + u'\n' + optionLines(criteria);
    return text + command.details;
}

} // namespace lineo::cli
