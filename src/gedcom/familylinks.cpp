#include "familylinks.h"

#include "ancestorcycles.h"

#include <algorithm>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

namespace {

// Examples of one-sided links shown in the warnings; the rest only counted.
constexpr int MaxExamples = 20;

template<typename T>
std::span<const T> range(const std::vector<T> &items, const std::vector<size_t> &start, size_t i)
{
    return std::span<const T>(items.data() + start[i], start[i + 1] - start[i]);
}

} // namespace

FamilyLinks::FamilyLinks(const GedcomModel &model, GedcomImportReport &report)
    : m_own(std::make_unique<LinkSource>(LinkSource::of(model))), m_source(*m_own), m_report(report)
{
    build();
}

FamilyLinks::FamilyLinks(const LinkSource &source, GedcomImportReport &report) : m_source(source), m_report(report)
{
    build();
}

FamilyLinks::~FamilyLinks() = default;

void FamilyLinks::build()
{
    m_families.resize(m_source.familyCount());
    m_father.assign(m_source.personCount(), -1);
    m_mother.assign(m_source.personCount(), -1);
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
    const size_t persons = m_source.personCount();
    // lastFamily[p]: the last family that took p as a child; families are read one at a time.
    std::vector<int> lastFamily(persons, -1);
    std::vector<size_t> listedCount(persons, 0);
    for (size_t f = 0; f < m_source.familyCount(); ++f) {
        const LinkSource::Family &g = m_source.family(f);
        const QString &xref = m_source.text(g.xref);
        auto partner = [&](int x) {
            if (x < 0)
                return -1;
            const int p = m_source.personOf(x);
            if (p < 0)
                missing(g.line, xref, m_source.text(x));
            return p;
        };
        m_families[f].husband = partner(g.husband);
        m_families[f].wife = partner(g.wife);
        for (const int c : m_source.children(f)) {
            const int p = m_source.personOf(c);
            if (p < 0) {
                missing(g.line, xref, m_source.text(c));
                ++m_report.unwrittenLinks[u"CHIL ссылается на отсутствующую персону"_s];
                continue;
            }
            if (lastFamily[size_t(p)] == int(f))
                continue;
            lastFamily[size_t(p)] = int(f);
            m_families[f].children.push_back(p);
            ++listedCount[size_t(p)];
        }
    }
    // The families of each child, in family order.
    m_listedStart.assign(persons + 1, 0);
    for (size_t p = 0; p < persons; ++p)
        m_listedStart[p + 1] = m_listedStart[p] + listedCount[p];
    m_listed.resize(m_listedStart[persons]);
    std::vector<size_t> next(m_listedStart.begin(), m_listedStart.end() - 1);
    for (size_t f = 0; f < m_families.size(); ++f)
        for (const int p : m_families[f].children)
            m_listed[next[size_t(p)]++] = int(f);
}

void FamilyLinks::readPersons()
{
    const size_t families = m_source.familyCount();
    // Marks by family, set to the person being read: a family naming them as a child, and
    // one already among their families.
    std::vector<int> listing(families, -1), known(families, -1);
    m_childOfStart.assign(1, 0);
    m_childOfStart.reserve(m_source.personCount() + 1);
    for (size_t p = 0; p < m_source.personCount(); ++p) {
        const LinkSource::Person &g = m_source.person(p);
        const QString &xref = m_source.text(g.xref);
        const auto listed = range(m_listed, m_listedStart, p);
        for (const int f : listed)
            listing[size_t(f)] = int(p);
        for (const LinkSource::ChildLink &link : m_source.childOf(p)) {
            const int f = m_source.familyOf(link.family);
            if (f < 0) {
                missing(link.line, xref, m_source.text(link.family));
                ++m_report.unwrittenLinks[u"FAMC ссылается на отсутствующую семью"_s];
                continue;
            }
            if (known[size_t(f)] == int(p))
                continue;
            known[size_t(f)] = int(p);
            m_childOf.push_back({f, link.pedigree});
            if (listing[size_t(f)] != int(p)) {
                m_families[size_t(f)].children.push_back(int(p));
                oneSided(u"строка %1: %2 указывает FAMC %3, а семья не называет его ребёнком; связь взята"_s
                             .arg(link.line).arg(xref, m_source.text(link.family)));
            }
        }
        for (const int f : listed) {
            if (known[size_t(f)] != int(p)) {
                known[size_t(f)] = int(p);
                m_childOf.push_back({f, -1});
                oneSided(u"строка %1: семья %2 называет ребёнком %3 без FAMC; связь взята"_s
                             .arg(m_source.family(size_t(f)).line).arg(xrefOfFamily(size_t(f)), xref));
            }
        }
        m_childOfStart.push_back(m_childOf.size());
        for (const int x : m_source.spouseOf(p))
            placePartner(p, x);
    }
    // Only the choice of parents needs them from here on.
    std::vector<size_t>().swap(m_listedStart);
    std::vector<int>().swap(m_listed);
}

void FamilyLinks::placePartner(size_t p, int x)
{
    const LinkSource::Person &g = m_source.person(p);
    const int f = m_source.familyOf(x);
    if (f < 0) {
        missing(g.line, xrefOfPerson(p), m_source.text(x));
        return;
    }
    Couple &family = m_families[size_t(f)];
    if (family.husband == int(p) || family.wife == int(p))
        return;
    const bool female = g.sex == LinkSource::Sex::Female;
    const bool male = g.sex == LinkSource::Sex::Male;
    int *side = nullptr;
    if (family.husband < 0 && !female && (male || family.wife >= 0))
        side = &family.husband;
    else if (family.wife < 0 && !male)
        side = &family.wife;
    else if (family.husband < 0 && !female)
        side = &family.husband;
    if (side) {
        *side = int(p);
        oneSided(u"%1 указывает FAMS %2, а семья не называет его супругом; связь взята"_s.arg(xrefOfPerson(p), m_source.text(x)));
    } else {
        m_report.warnings << u"%1 указывает FAMS %2, но в семье нет свободного места супруга; связь не записана"_s
                                 .arg(xrefOfPerson(p), m_source.text(x));
    }
}

void FamilyLinks::checkPartnersNamedByFamilyOnly()
{
    const size_t families = m_source.familyCount();
    // By family: its husband and its wife point to it by FAMS.
    std::vector<char> husbandNamesIt(families, 0), wifeNamesIt(families, 0);
    for (size_t p = 0; p < m_source.personCount(); ++p) {
        for (const int x : m_source.spouseOf(p)) {
            const int f = m_source.familyOf(x);
            if (f < 0)
                continue;
            husbandNamesIt[size_t(f)] |= char(m_families[size_t(f)].husband == int(p));
            wifeNamesIt[size_t(f)] |= char(m_families[size_t(f)].wife == int(p));
        }
    }
    for (size_t f = 0; f < families; ++f) {
        const int husband = m_families[f].husband, wife = m_families[f].wife;
        if (husband >= 0 && !husbandNamesIt[f])
            oneSided(u"семья %1 называет супругом %2 без FAMS; связь взята"_s.arg(xrefOfFamily(f), xrefOfPerson(size_t(husband))));
        if (wife >= 0 && !wifeNamesIt[f])
            oneSided(u"семья %1 называет супругом %2 без FAMS; связь взята"_s.arg(xrefOfFamily(f), xrefOfPerson(size_t(wife))));
    }
}

void FamilyLinks::chooseParents()
{
    const QString noParents = u"в семье нет родителей (дети остаются только братьями и сёстрами)"_s;
    const QString notBirth = u"у ребёнка только неродные семьи (PEDI adopted, foster и т. п.)"_s;
    const QString ownParent = u"ребёнок назван и супругом той же семьи"_s;
    auto isBirth = [&](const ChildOf &c) { return c.pedigree < 0 || m_source.text(c.pedigree) == u"BIRTH"_s; };
    auto hasParent = [&](const ChildOf &c) {
        return m_families[size_t(c.family)].husband >= 0 || m_families[size_t(c.family)].wife >= 0;
    };
    for (size_t p = 0; p < m_source.personCount(); ++p) {
        const auto cands = range(m_childOf, m_childOfStart, p);
        if (cands.empty())
            continue;
        const LinkSource::Person &person = m_source.person(p);
        const QString &xref = xrefOfPerson(p);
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
                m_report.ancestorCycles.push_back({person.line, xref, {xref, xref}, 1,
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
            const QString pedi = cands[i].pedigree < 0 ? QString() : u" (PEDI %1)"_s.arg(m_source.text(cands[i].pedigree).toLower());
            m_report.warnings << u"%1: семья %2%3 не записана как родители%4"_s.arg(
                xref, xrefOfFamily(size_t(cands[i].family)), pedi,
                chosen >= 0 ? u", родители из семьи %1"_s.arg(xrefOfFamily(size_t(cands[size_t(chosen)].family))) : QString());
        }
    }
}

void FamilyLinks::listAncestorCycles()
{
    for (const AncestorCycle &c : findAncestorCycles(m_father, m_mother)) {
        const size_t first = size_t(c.path.front());
        QStringList path;
        for (const int p : c.path)
            path << xrefOfPerson(size_t(p));
        m_report.ancestorCycles.push_back({m_source.person(first).line, xrefOfPerson(first), path, c.groupSize, u"связи записаны"_s});
    }
    std::stable_sort(m_report.ancestorCycles.begin(), m_report.ancestorCycles.end(),
                     [](const GedcomAncestorCycle &a, const GedcomAncestorCycle &b) { return a.line < b.line; });
}

} // namespace lineo::gedcom
