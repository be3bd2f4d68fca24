#include "nameforms.h"

#include "db/sql/jettext.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

// Characters a LIKE pattern would read as more than themselves.
bool isPatternCharacter(QChar c)
{
    return c == u'*' || c == u'?' || c == u'#' || c == u'[' || c == u']';
}

} // namespace

NameForms NameForms::parse(const QString &text, QStringList *errors)
{
    NameForms table;
    const auto fail = [errors](int number, const QString &what) {
        if (errors)
            *errors << u"строка %1: %2"_s.arg(number).arg(what);
    };
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u'|');
        if (parts.size() > 3) {
            fail(number, u"больше трёх частей через «|»"_s);
            continue;
        }
        Line entry;
        QStringList *targets[] = {&entry.names, &entry.sons, &entry.daughters};
        QString problem;
        for (int p = 0; p < parts.size() && problem.isEmpty(); ++p) {
            for (const QString &raw : parts[p].split(u',')) {
                const QString form = raw.trimmed();
                if (form.isEmpty()) {
                    problem = u"пустая форма"_s;
                    break;
                }
                if (std::any_of(form.begin(), form.end(), isPatternCharacter)) {
                    problem = u"знак шаблона в форме «%1»"_s.arg(form);
                    break;
                }
                targets[p]->append(form);
            }
        }
        if (problem.isEmpty() && entry.names.isEmpty())
            problem = u"нет имени"_s;
        // Every form stands in one line only, so that a typed form names one set of forms.
        QHash<QString, Place> names = table.m_names;
        QHash<QString, Place> patronymics = table.m_patronymics;
        const int index = int(table.m_lines.size());
        for (int p = 0; p < 3 && problem.isEmpty(); ++p) {
            QHash<QString, Place> &into = p == 0 ? names : patronymics;
            for (const QString &form : *targets[p]) {
                const QString key = jetFold(form);
                if (const auto it = into.constFind(key); it != into.cend()) {
                    problem = it->line == index ? u"форма «%1» повторена"_s.arg(form)
                                                : u"форма «%1» уже есть в другой строке"_s.arg(form);
                    break;
                }
                into.insert(key, {index, p});
            }
        }
        if (!problem.isEmpty()) {
            fail(number, problem);
            continue;
        }
        table.m_lines.push_back(std::move(entry));
        table.m_names = std::move(names);
        table.m_patronymics = std::move(patronymics);
    }
    return table;
}

const NameForms &NameForms::shipped()
{
    static const NameForms table = [] {
        QFile file(u":/search/nameforms.txt"_s);
        if (!file.open(QIODevice::ReadOnly))
            return NameForms();
        return parse(QString::fromUtf8(file.readAll()));
    }();
    return table;
}

const QStringList &NameForms::part(const Place &p) const
{
    const Line &line = m_lines[size_t(p.line)];
    return p.part == 0 ? line.names : p.part == 1 ? line.sons : line.daughters;
}

QStringList NameForms::otherForms(Field field, const QString &typed) const
{
    const QHash<QString, Place> &index = field == GivenName ? m_names : m_patronymics;
    const QString key = jetFold(typed);
    const auto it = index.constFind(key);
    if (it == index.cend())
        return {};
    QStringList others;
    for (const QString &form : part(*it))
        if (jetFold(form) != key)
            others << form;
    return others;
}

int NameForms::nameWithPatronymicsCount() const
{
    return int(std::count_if(m_lines.begin(), m_lines.end(), [](const Line &l) { return !l.sons.isEmpty(); }));
}

} // namespace lineo
