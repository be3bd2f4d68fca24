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

    // By index into GedcomModel::families.
    const std::vector<Couple> &families() const { return m_families; }
    // By index into GedcomModel::individuals.
    int father(size_t person) const { return m_father[person]; }
    int mother(size_t person) const { return m_mother[person]; }

private:
    struct ChildOf
    {
        int family;
        QString pedigree;
    };

    void readFamilies();
    void readPersons();
    void checkPartnersNamedByFamilyOnly();
    void chooseParents();
    void listAncestorCycles();
    void placePartner(size_t person, const QString &familyXref);

    void missing(int line, const QString &from, const QString &pointer);
    // A disagreement between the two sides: the first few are shown, the rest counted.
    void oneSided(const QString &text);

    const GedcomModel &m_model;
    GedcomImportReport &m_report;
    QHash<QString, int> m_personIndex, m_familyIndex;
    std::vector<Couple> m_families;
    std::vector<std::vector<int>> m_listedAsChild; // families naming the person in CHIL
    std::vector<std::vector<ChildOf>> m_childOf;   // both sides, the person's FAMC first
    std::vector<int> m_father, m_mother;
    int m_examples = 0;
};

} // namespace lineo::gedcom
