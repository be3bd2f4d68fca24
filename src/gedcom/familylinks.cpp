#include "familylinks.h"

#include "ancestorcycles.h"

#include <algorithm>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

namespace {

// Examples of one-sided links shown in the warnings; the rest only counted.
constexpr int MaxExamples = 20;

} // namespace

FamilyLinks::FamilyLinks(const GedcomModel &model, GedcomImportReport &report)
    : m_model(model), m_report(report), m_families(model.families.size()),
      m_listedAsChild(model.individuals.size()), m_childOf(model.individuals.size()),
      m_father(model.individuals.size(), -1), m_mother(model.individuals.size(), -1)
{
    const auto &people = model.individuals;
    const auto &families = model.families;
    // A repeated xref: links go to its first record.
    for (int i = 0; i < int(people.size()); ++i)
        if (!people[size_t(i)].xref.isEmpty() && !m_personIndex.contains(people[size_t(i)].xref))
            m_personIndex.insert(people[size_t(i)].xref, i);
    for (int i = 0; i < int(families.size()); ++i)
        if (!families[size_t(i)].xref.isEmpty() && !m_familyIndex.contains(families[size_t(i)].xref))
            m_familyIndex.insert(families[size_t(i)].xref, i);

    readFamilies();
    readPersons();
    checkPartnersNamedByFamilyOnly();
    chooseParents();
    listAncestorCycles();
}

void FamilyLinks::missing(int line, const QString &from, const QString &pointer)
{
    m_report.warnings << u"строка %1: %2 ссылается на отсутствующую запись %3"_s.arg(line).arg(from, pointer);
}

void FamilyLinks::oneSided(const QString &text)
{
    ++m_report.oneSidedLinks;
    if (m_examples < MaxExamples)
        m_report.warnings << text;
    else if (m_examples == MaxExamples)
        m_report.warnings << u"(дальнейшие связи, указанные только с одной стороны, только подсчитаны)"_s;
    ++m_examples;
}

void FamilyLinks::readFamilies()
{
    // lastFamily[p]: the last family that took p as a child; families are read one at a time.
    std::vector<int> lastFamily(m_model.individuals.size(), -1);
    for (size_t f = 0; f < m_model.families.size(); ++f) {
        const GedcomFamily &g = m_model.families[f];
        auto partner = [&](const QString &x) {
            if (x.isEmpty())
                return -1;
            const int p = m_personIndex.value(x, -1);
            if (p < 0)
                missing(g.line, g.xref, x);
            return p;
        };
        m_families[f].husband = partner(g.husband);
        m_families[f].wife = partner(g.wife);
        for (const QString &c : g.children) {
            const int p = m_personIndex.value(c, -1);
            if (p < 0) {
                missing(g.line, g.xref, c);
                ++m_report.unwrittenLinks[u"CHIL ссылается на отсутствующую персону"_s];
                continue;
            }
            if (lastFamily[size_t(p)] == int(f))
                continue;
            lastFamily[size_t(p)] = int(f);
            m_families[f].children.push_back(p);
            m_listedAsChild[size_t(p)].push_back(int(f));
        }
    }
}

void FamilyLinks::readPersons()
{
    const auto &families = m_model.families;
    // Marks by family, set to the person being read: a family naming them as a child, and
    // one already among their families.
    std::vector<int> listing(families.size(), -1), known(families.size(), -1);
    for (size_t p = 0; p < m_model.individuals.size(); ++p) {
        const GedcomIndividual &g = m_model.individuals[p];
        auto &childOf = m_childOf[p];
        for (const int f : m_listedAsChild[p])
            listing[size_t(f)] = int(p);
        for (const GedcomChildLink &link : g.childOf) {
            const int f = m_familyIndex.value(link.family, -1);
            if (f < 0) {
                missing(link.line, g.xref, link.family);
                ++m_report.unwrittenLinks[u"FAMC ссылается на отсутствующую семью"_s];
                continue;
            }
            if (known[size_t(f)] == int(p))
                continue;
            known[size_t(f)] = int(p);
            childOf.push_back({f, link.pedigree});
            if (listing[size_t(f)] != int(p)) {
                m_families[size_t(f)].children.push_back(int(p));
                oneSided(u"строка %1: %2 указывает FAMC %3, а семья не называет его ребёнком; связь взята"_s
                             .arg(link.line).arg(g.xref, link.family));
            }
        }
        for (const int f : m_listedAsChild[p]) {
            if (known[size_t(f)] != int(p)) {
                known[size_t(f)] = int(p);
                childOf.push_back({f, QString()});
                oneSided(u"строка %1: семья %2 называет ребёнком %3 без FAMC; связь взята"_s
                             .arg(families[size_t(f)].line).arg(families[size_t(f)].xref, g.xref));
            }
        }
        for (const QString &x : g.spouseOf)
            placePartner(p, x);
    }
}

void FamilyLinks::placePartner(size_t p, const QString &x)
{
    const GedcomIndividual &g = m_model.individuals[p];
    const int f = m_familyIndex.value(x, -1);
    if (f < 0) {
        missing(g.line, g.xref, x);
        return;
    }
    Couple &family = m_families[size_t(f)];
    if (family.husband == int(p) || family.wife == int(p))
        return;
    const bool female = g.sex == u"F"_s;
    const bool male = g.sex == u"M"_s;
    int *side = nullptr;
    if (family.husband < 0 && !female && (male || family.wife >= 0))
        side = &family.husband;
    else if (family.wife < 0 && !male)
        side = &family.wife;
    else if (family.husband < 0 && !female)
        side = &family.husband;
    if (side) {
        *side = int(p);
        oneSided(u"%1 указывает FAMS %2, а семья не называет его супругом; связь взята"_s.arg(g.xref, x));
    } else {
        m_report.warnings << u"%1 указывает FAMS %2, но в семье нет свободного места супруга; связь не записана"_s
                                 .arg(g.xref, x);
    }
}

void FamilyLinks::checkPartnersNamedByFamilyOnly()
{
    const auto &people = m_model.individuals;
    const auto &families = m_model.families;
    // By family: its husband and its wife point to it by FAMS.
    std::vector<char> husbandNamesIt(families.size(), 0), wifeNamesIt(families.size(), 0);
    for (size_t p = 0; p < people.size(); ++p) {
        for (const QString &x : people[p].spouseOf) {
            const int f = m_familyIndex.value(x, -1);
            if (f < 0)
                continue;
            husbandNamesIt[size_t(f)] |= char(m_families[size_t(f)].husband == int(p));
            wifeNamesIt[size_t(f)] |= char(m_families[size_t(f)].wife == int(p));
        }
    }
    for (size_t f = 0; f < families.size(); ++f) {
        const int husband = m_families[f].husband, wife = m_families[f].wife;
        if (husband >= 0 && !husbandNamesIt[f])
            oneSided(u"семья %1 называет супругом %2 без FAMS; связь взята"_s.arg(families[f].xref, people[size_t(husband)].xref));
        if (wife >= 0 && !wifeNamesIt[f])
            oneSided(u"семья %1 называет супругом %2 без FAMS; связь взята"_s.arg(families[f].xref, people[size_t(wife)].xref));
    }
}

void FamilyLinks::chooseParents()
{
    const auto &people = m_model.individuals;
    const auto &families = m_model.families;
    const QString noParents = u"в семье нет родителей (дети остаются только братьями и сёстрами)"_s;
    const QString notBirth = u"у ребёнка только неродные семьи (PEDI adopted, foster и т. п.)"_s;
    const QString ownParent = u"ребёнок назван и супругом той же семьи"_s;
    auto isBirth = [](const ChildOf &c) { return c.pedigree.isEmpty() || c.pedigree == u"BIRTH"_s; };
    auto hasParent = [&](const ChildOf &c) {
        return m_families[size_t(c.family)].husband >= 0 || m_families[size_t(c.family)].wife >= 0;
    };
    for (size_t p = 0; p < people.size(); ++p) {
        const auto &cands = m_childOf[p];
        if (cands.empty())
            continue;
        int chosen = -1;
        for (size_t i = 0; i < cands.size() && chosen < 0; ++i)
            if (isBirth(cands[i]) && hasParent(cands[i]))
                chosen = int(i);
        for (size_t i = 0; i < cands.size() && chosen < 0; ++i)
            if (isBirth(cands[i]))
                chosen = int(i);
        if (chosen < 0) {
            ++m_report.unwrittenLinks[notBirth];
        } else {
            const Couple &f = m_families[size_t(cands[size_t(chosen)].family)];
            if (f.husband < 0 && f.wife < 0)
                ++m_report.unwrittenLinks[noParents];
            if (f.husband == int(p) || f.wife == int(p)) {
                ++m_report.unwrittenLinks[ownParent];
                m_report.ancestorCycles.push_back({people[p].line, people[p].xref, {people[p].xref, people[p].xref}, 1,
                                                   ownParent + u"; связь с этим родителем не записана"_s});
            }
            if (f.husband >= 0 && f.husband != int(p)) {
                m_father[p] = f.husband;
                ++m_report.fatherLinks;
            }
            if (f.wife >= 0 && f.wife != int(p)) {
                m_mother[p] = f.wife;
                ++m_report.motherLinks;
            }
        }
        for (size_t i = 0; i < cands.size(); ++i) {
            if (int(i) == chosen)
                continue;
            ++m_report.otherFamilies;
            const QString pedi = cands[i].pedigree.isEmpty() ? QString() : u" (PEDI %1)"_s.arg(cands[i].pedigree.toLower());
            m_report.warnings << u"%1: семья %2%3 не записана как родители%4"_s.arg(
                people[p].xref, families[size_t(cands[i].family)].xref, pedi,
                chosen >= 0 ? u", родители из семьи %1"_s.arg(families[size_t(cands[size_t(chosen)].family)].xref) : QString());
        }
    }
}

void FamilyLinks::listAncestorCycles()
{
    const auto &people = m_model.individuals;
    for (const AncestorCycle &c : findAncestorCycles(m_father, m_mother)) {
        const GedcomIndividual &first = people[size_t(c.path.front())];
        QStringList path;
        for (const int p : c.path)
            path << people[size_t(p)].xref;
        m_report.ancestorCycles.push_back({first.line, first.xref, path, c.groupSize, u"связи записаны"_s});
    }
    std::stable_sort(m_report.ancestorCycles.begin(), m_report.ancestorCycles.end(),
                     [](const GedcomAncestorCycle &a, const GedcomAncestorCycle &b) { return a.line < b.line; });
}

} // namespace lineo::gedcom
