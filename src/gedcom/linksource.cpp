#include "linksource.h"

#include <algorithm>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

LinkSource LinkSource::of(const GedcomModel &model)
{
    LinkSource s;
    for (const GedcomIndividual &p : model.individuals)
        s.addPerson(p);
    for (const GedcomFamily &f : model.families)
        s.addFamily(f);
    return s;
}

namespace {

// Prefixes with a table of their own, and the numbers those tables take; other xrefs are
// found by their text.
constexpr size_t MaxPrefixes = 4;
constexpr qint64 MaxNumber = 1 << 21;
constexpr qsizetype MaxPrefixLength = 3;

bool isLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

int LinkSource::numbered(QStringView text, int **slot)
{
    // "@", letters, a number without leading zeros, "@".
    const qsizetype n = text.size();
    if (n < 4 || text[0] != u'@' || text[n - 1] != u'@')
        return -1;
    qsizetype i = 1;
    while (i < n - 1 && i <= MaxPrefixLength && isLetter(text[i]))
        ++i;
    if (i == 1 || i >= n - 1 || text[i] < u'1' || text[i] > u'9')
        return -1;
    const QStringView prefix = text.sliced(1, i - 1);
    qint64 number = 0;
    for (; i < n - 1; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return -1;
        number = number * 10 + (text[i].unicode() - u'0');
        if (number >= MaxNumber)
            return -1;
    }
    Numbered *table = nullptr;
    for (Numbered &t : m_numbered)
        if (t.prefix == prefix)
            table = &t;
    if (!table) {
        if (m_numbered.size() >= MaxPrefixes)
            return -1;
        table = &m_numbered.emplace_back(Numbered{prefix.toString(), {}});
    }
    if (size_t(number) >= table->symbols.size())
        table->symbols.resize(std::min(std::max(size_t(number) + 1, table->symbols.size() * 2), size_t(MaxNumber)), -1);
    *slot = &table->symbols[size_t(number)];
    return 1;
}

int LinkSource::symbol(const QString &text)
{
    // A text is numbered or not whatever came before it: the same text, the same symbol.
    if (int *slot = nullptr; numbered(text, &slot) > 0) {
        if (*slot < 0) {
            *slot = int(m_texts.size());
            m_texts.push_back(text);
            m_personOf.push_back(-1);
            m_familyOf.push_back(-1);
        }
        return *slot;
    }
    const auto it = m_symbols.constFind(text);
    if (it != m_symbols.cend())
        return *it;
    const int s = int(m_texts.size());
    m_symbols.insert(text, s);
    m_texts.push_back(text);
    m_personOf.push_back(-1);
    m_familyOf.push_back(-1);
    return s;
}

void LinkSource::addPerson(const GedcomIndividual &g, int xref)
{
    Person p;
    p.xref = xref >= 0 ? xref : symbol(g.xref);
    p.line = g.line;
    p.sex = g.sex == u"M"_s ? Sex::Male : g.sex == u"F"_s ? Sex::Female : Sex::Other;
    // A repeated xref: links go to its first record.
    if (!g.xref.isEmpty() && m_personOf[size_t(p.xref)] < 0)
        m_personOf[size_t(p.xref)] = int(m_persons.size());
    m_persons.push_back(p);
    m_childOfStart.push_back(m_childOf.size());
    for (const GedcomChildLink &c : g.childOf)
        m_childOf.push_back({symbol(c.family), c.pedigree.isEmpty() ? -1 : symbol(c.pedigree), c.line});
    m_spouseOfStart.push_back(m_spouseOf.size());
    for (const QString &x : g.spouseOf)
        m_spouseOf.push_back(symbol(x));
}

void LinkSource::addFamily(const GedcomFamily &g, int xref)
{
    Family f;
    f.xref = xref >= 0 ? xref : symbol(g.xref);
    f.line = g.line;
    f.husband = g.husband.isEmpty() ? -1 : symbol(g.husband);
    f.wife = g.wife.isEmpty() ? -1 : symbol(g.wife);
    if (!g.xref.isEmpty() && m_familyOf[size_t(f.xref)] < 0)
        m_familyOf[size_t(f.xref)] = int(m_families.size());
    m_families.push_back(f);
    m_childrenStart.push_back(m_children.size());
    for (const QString &c : g.children)
        m_children.push_back(symbol(c));
}

} // namespace lineo::gedcom
