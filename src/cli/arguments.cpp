#include "arguments.h"

#include "cliio.h"
#include "commandspec.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lineo::cli {

Arguments Arguments::parse(const CommandSpec &command, const QStringList &arguments)
{
    Arguments result;
    // The first fault is reported after the whole line is read, so that --help anywhere wins.
    QString fault;
    const auto failOnce = [&fault](const QString &message) {
        if (fault.isEmpty())
            fault = message;
    };
    bool optionsEnd = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (optionsEnd || !a.startsWith(u"--"_s) || a == u"-h"_s) {
            if (!optionsEnd && a == u"-h"_s)
                result.m_help = true;
            else
                result.m_positional << a;
            continue;
        }
        if (a == u"--"_s) {
            optionsEnd = true;
            continue;
        }
        const qsizetype eq = a.indexOf(u'=');
        const QString key = eq > 0 ? a.left(eq) : a;
        if (key == u"--help"_s) {
            result.m_help = true;
            continue;
        }
        const auto spec = std::find_if(command.options.begin(), command.options.end(),
                                       [name = key.mid(2)](const OptionSpec &o) { return o.name == name; });
        if (spec == command.options.end()) {
            failOnce(u"Неизвестный ключ: %1"_s.arg(key));
            continue;
        }
        QString value;
        if (spec->value.isEmpty()) {
            if (eq > 0)
                failOnce(u"Ключ %1 не принимает значения"_s.arg(key));
        } else if (eq > 0) {
            value = a.mid(eq + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments.at(++i);
        } else {
            failOnce(u"Не указано значение после %1"_s.arg(key));
            continue;
        }
        result.m_given.emplace_back(spec->name, value);
    }
    if (result.m_help)
        return result;
    if (!fault.isEmpty())
        throw CliError::usage(fault);
    for (const OptionSpec &o : command.options)
        if (o.is(OptionSpec::Required) && !result.isSet(o.name))
            throw CliError::usage(u"Не указан ключ --%1 %2"_s.arg(o.name, o.value));
    if (command.argumentCount >= 0 && result.m_positional.size() != command.argumentCount) {
        if (!command.argumentError.isEmpty())
            throw CliError::usage(command.argumentError);
        throw CliError::usage(u"Лишние аргументы: %1"_s.arg(result.m_positional.join(u' ')));
    }
    return result;
}

bool Arguments::isSet(const QString &option) const
{
    return std::any_of(m_given.begin(), m_given.end(), [&](const auto &g) { return g.first == option; });
}

std::optional<QString> Arguments::value(const QString &option) const
{
    for (auto it = m_given.rbegin(); it != m_given.rend(); ++it)
        if (it->first == option)
            return it->second;
    return std::nullopt;
}

std::optional<qint64> Arguments::integer(const QString &option, qint64 low, qint64 high, const QString &message) const
{
    const std::optional<QString> text = value(option);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 n = text->toLongLong(&ok);
    if (!ok || n < low || n > high)
        throw CliError::usage(message);
    return n;
}

} // namespace lineo::cli
