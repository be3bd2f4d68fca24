#include "titlekinds.h"

#include <algorithm>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

namespace {

QString fold(const QString &s)
{
    return s.toCaseFolded();
}

QString simplified(const QString &s)
{
    return s.simplified();
}

} // namespace

TitleKinds::Raw TitleKinds::rawSplit(const QString &text)
{
    const QString t = simplified(text);
    const qsizetype comma = t.indexOf(u',');
    if (comma > 0)
        return {t.left(comma).trimmed(), t.mid(comma + 1).trimmed(), u", "_s};
    const qsizetype of = t.indexOf(u" of "_s, 0, Qt::CaseInsensitive);
    if (of > 0)
        return {t.left(of).trimmed(), t.mid(of + 4).trimmed(), t.mid(of, 4)};
    return {t, QString(), QString()};
}

QString TitleKinds::shortened(const QString &kind, QString *rest) const
{
    // Cutting to the longest shorter kind until none is left ends at the shortest kind the
    // words begin with.
    rest->clear();
    const QStringList words = kind.split(u' ');
    int node = 0;
    for (qsizetype n = 1; n < words.size(); ++n) {
        const auto it = m_words[size_t(node)].next.constFind(fold(words[n - 1]));
        if (it == m_words[size_t(node)].next.cend())
            break;
        node = *it;
        if (m_words[size_t(node)].kind) {
            *rest = words.mid(n).join(u' ');
            return words.mid(0, n).join(u' ');
        }
    }
    return kind;
}

TitleKinds::Entry TitleKinds::entry(const QString &text, const QString &kind)
{
    const bool given = !kind.trimmed().isEmpty();
    const Raw r = given ? Raw{simplified(kind), {}, {}} : rawSplit(text);
    if (r.kind.isEmpty())
        return {};
    return {r.kind, fold(r.kind), given};
}

void TitleKinds::add(const Entry &e)
{
    if (e.kind.isEmpty())
        return;
    const QString &key = e.key;
    if (e.given)
        m_given.insert(key);
    if (m_spelling.contains(key))
        return;
    m_spelling.insert(key, e.kind);
    int node = 0;
    for (const QString &word : key.split(u' ')) {
        auto it = m_words[size_t(node)].next.constFind(word);
        if (it == m_words[size_t(node)].next.cend()) {
            const int added = int(m_words.size());
            m_words[size_t(node)].next.insert(word, added);
            m_words.emplace_back();
            node = added;
        } else {
            node = *it;
        }
    }
    m_words[size_t(node)].kind = true;
}

TitleKinds::Split TitleKinds::split(const QString &text, const QString &kind) const
{
    Split s;
    if (const QString given = simplified(kind); !given.isEmpty()) {
        QString free = simplified(text);
        if (free.startsWith(given, Qt::CaseInsensitive)) {
            free = free.mid(given.size());
            while (free.startsWith(u',') || free.startsWith(u' '))
                free.remove(0, 1);
        }
        s.code = m_codes.value(fold(given), 0);
        s.kind = m_kinds.value(s.code);
        s.free = free;
        return s;
    }
    const Raw r = rawSplit(text);
    if (r.kind.isEmpty())
        return s;
    QString rest;
    const QString found = shortened(r.kind, &rest);
    if (rest.isEmpty())
        s.free = r.free;
    else if (r.free.isEmpty())
        s.free = rest;
    else
        s.free = rest + r.separator + r.free;
    s.code = m_codes.value(fold(found), 0);
    s.kind = m_kinds.value(s.code);
    return s;
}

void TitleKinds::finish()
{
    // Only the kinds that survive shortening get codes.
    QHash<QString, QString> used;
    for (auto it = m_spelling.cbegin(); it != m_spelling.cend(); ++it) {
        QString rest;
        const QString kind = m_given.contains(it.key()) ? it.value() : shortened(it.value(), &rest);
        used.insert(fold(kind), m_spelling.value(fold(kind)));
    }
    QStringList keys = used.keys();
    std::sort(keys.begin(), keys.end());
    m_kinds = QStringList{QString()};
    m_codes.clear();
    for (const QString &k : keys) {
        m_codes.insert(k, int(m_kinds.size()));
        m_kinds << used.value(k);
    }
}

} // namespace lineo::gedcom
