#include "linksource.h"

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

int LinkSource::symbol(const QString &text)
{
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
