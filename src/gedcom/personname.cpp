#include "personname.h"

#include <QRegularExpression>
#include <QStringList>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

namespace {

QString cleanName(const QString &s)
{
    QString t = s;
    t.replace(u'_', u' ');
    return t.simplified();
}

bool isPatronymic(const QString &word)
{
    // One per thread: matches share the expression's reference count.
    static thread_local const QRegularExpression re(u"^[А-ЯЁ][а-яё]+(ович|евич|овна|евна|ична|инична|славна|доттир)$|^[А-ЯЁ][а-яё]{3,}ич$"_s);
    return re.match(word).hasMatch();
}

// The parts of "Given /Surname/ Suffix".
struct NameParts
{
    QString given, surname, suffix;
};

NameParts partsOf(const QString &text)
{
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0)
        return {text, {}, {}};
    const qsizetype close = text.indexOf(u'/', slash + 1);
    if (close < 0)
        return {text.left(slash), text.mid(slash + 1), {}};
    return {text.left(slash), text.mid(slash + 1, close - slash - 1), text.mid(close + 1)};
}

bool startsWithWords(const QStringList &words, const QStringList &prefix)
{
    if (prefix.isEmpty() || words.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (words[i].compare(prefix[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

} // namespace

PersonName PersonName::of(const GedcomName &n)
{
    NameParts parts = partsOf(n.text);
    if (!n.given.isEmpty())
        parts.given = n.given;
    if (!n.surname.isEmpty())
        parts.surname = n.surname;
    if (!n.suffix.isEmpty())
        parts.suffix = n.suffix;

    PersonName p;
    // A by-name in quotes among the given names: "Alexandra of_Denmark \"Alix\"".
    QString nick = n.nickname;
    static thread_local const QRegularExpression quoted(u"\"([^\"]*)\""_s);
    const QRegularExpressionMatch q = quoted.match(parts.given);
    if (q.hasMatch()) {
        if (nick.isEmpty())
            nick = q.captured(1);
        parts.given.remove(q.capturedStart(), q.capturedLength());
    }
    QStringList words = cleanName(parts.given).split(u' ', Qt::SkipEmptyParts);
    if (words.size() >= 2 && isPatronymic(words.last()))
        p.name2 = words.takeLast();
    // NPFX usually repeats what the NAME line already begins with ("Sir John /Smith/").
    const QStringList prefix = cleanName(n.prefix).split(u' ', Qt::SkipEmptyParts);
    QStringList first;
    if (!startsWithWords(words, prefix))
        first << prefix.join(u' ');
    first << words.join(u' ');
    first << cleanName(parts.suffix);
    first.removeAll(QString());
    p.name1 = first.join(u' ');
    p.surname = cleanName(parts.surname);
    p.nick = cleanName(nick);
    return p;
}

} // namespace lineo::gedcom
