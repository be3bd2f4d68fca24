#pragma once
// The partners and children of each family, and the parents of each person, from both sides
// of a GEDCOM file: FAM HUSB/WIFE/CHIL and INDI FAMS/FAMC, taken as their union. A partner
// named only by FAMS takes the free side its sex fits. A child's parents come from its first
// birth family (PEDI birth or none; the person's own FAMC order first, then the families
// that list it as CHIL) that has a parent; its other families are reported, as is every link
// stated on one side only and every link that cannot be written. Persons who are their own
// ancestors are listed; their links are written as the file states them.

#include "gedcomimportreport.h"
#include "gedcommodel.h"
#include "linksource.h"

#include <memory>
#include <vector>

namespace lineo::gedcom {

class FamilyLinks
{
public:
    // Indexes into GedcomModel::individuals; -1 for none.
    struct Couple
    {
        int husband = -1, wife = -1;
        std::vector<int> children;
    };

    FamilyLinks(const GedcomModel &model, GedcomImportReport &report);
    // The source must outlive the links.
    FamilyLinks(const LinkSource &source, GedcomImportReport &report);
    ~FamilyLinks();

    // By index into GedcomModel::families.
    const std::vector<Couple> &families() const { return m_families; }
    // By index into GedcomModel::individuals.
    int father(size_t person) const { return m_father[person]; }
    int mother(size_t person) const { return m_mother[person]; }

private:
    struct ChildOf
    {
        int family;
        int pedigree; // symbol, -1 when not given
    };

    void build();
    void readFamilies();
    void readPersons();
    void checkPartnersNamedByFamilyOnly();
    void chooseParents();
    void listAncestorCycles();
    void placePartner(size_t person, int familySymbol);

    void missing(int line, const QString &from, const QString &pointer);
    // A disagreement between the two sides: the first few are shown, the rest counted.
    void oneSided(const QString &text);
    const QString &xrefOfPerson(size_t p) const { return m_source.text(m_source.person(p).xref); }
    const QString &xrefOfFamily(size_t f) const { return m_source.text(m_source.family(f).xref); }

    std::unique_ptr<LinkSource> m_own;
    const LinkSource &m_source;
    GedcomImportReport &m_report;
    std::vector<Couple> m_families;
    // Families naming the person in CHIL, by person (m_listedStart: where each one's begin).
    std::vector<size_t> m_listedStart;
    std::vector<int> m_listed;
    // Both sides, the person's FAMC first.
    std::vector<size_t> m_childOfStart;
    std::vector<ChildOf> m_childOf;
    std::vector<int> m_father, m_mother;
    int m_examples = 0;
};

} // namespace lineo::gedcom
