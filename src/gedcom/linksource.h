#pragma once
// What FamilyLinks reads of a file, in file order: each person's xref, line and sex with its
// FAMC and FAMS, and each family's xref, line, partners and children. Every text is held
// once and named by a number (a symbol), so that a million persons take little memory. A
// pointer finds the first person or family of its xref.

#include "gedcommodel.h"

#include <QHash>
#include <QString>
#include <span>
#include <vector>

namespace lineo::gedcom {

class LinkSource
{
public:
    enum class Sex : char { Other, Male, Female };

    struct Person
    {
        int xref = 0; // symbol
        int line = 0;
        Sex sex = Sex::Other;
    };
    struct ChildLink
    {
        int family = 0;    // symbol of the FAMC value
        int pedigree = -1; // symbol of PEDI, -1 when not given
        int line = 0;
    };
    struct Family
    {
        int xref = 0; // symbol
        int line = 0;
        int husband = -1, wife = -1; // symbols, -1 when not given
    };

    static LinkSource of(const GedcomModel &model);

    // xref: the symbol of the record's xref when known.
    void addPerson(const GedcomIndividual &person, int xref = -1);
    void addFamily(const GedcomFamily &family, int xref = -1);

    size_t personCount() const { return m_persons.size(); }
    size_t familyCount() const { return m_families.size(); }
    const Person &person(size_t p) const { return m_persons[p]; }
    std::span<const ChildLink> childOf(size_t p) const { return range(m_childOf, m_childOfStart, p); }
    std::span<const int> spouseOf(size_t p) const { return range(m_spouseOf, m_spouseOfStart, p); }
    const Family &family(size_t f) const { return m_families[f]; }
    std::span<const int> children(size_t f) const { return range(m_children, m_childrenStart, f); }

    const QString &text(int symbol) const { return m_texts[size_t(symbol)]; }
    // The first person or family whose xref the symbol is; -1 when none.
    int personOf(int symbol) const { return m_personOf[size_t(symbol)]; }
    int familyOf(int symbol) const { return m_familyOf[size_t(symbol)]; }

    // The symbol of a text, made on first use.
    int symbol(const QString &text);
    size_t symbolCount() const { return m_texts.size(); }

private:
    template<typename T>
    static std::span<const T> range(const std::vector<T> &items, const std::vector<size_t> &start, size_t i)
    {
        const size_t end = i + 1 < start.size() ? start[i + 1] : items.size();
        return std::span<const T>(items.data() + start[i], end - start[i]);
    }

    // "@I123@": a prefix of a few letters and a number, found by number in a table of the
    // prefix (the usual xrefs); -1 for texts of another form.
    int numbered(QStringView text, int **slot);

    QHash<QString, int> m_symbols; // texts not numbered
    struct Numbered
    {
        QString prefix;
        std::vector<int> symbols; // by number, -1 for none
    };
    std::vector<Numbered> m_numbered;
    std::vector<QString> m_texts;
    std::vector<int> m_personOf, m_familyOf; // by symbol

    std::vector<Person> m_persons;
    std::vector<size_t> m_childOfStart, m_spouseOfStart; // by person
    std::vector<ChildLink> m_childOf;
    std::vector<int> m_spouseOf;

    std::vector<Family> m_families;
    std::vector<size_t> m_childrenStart; // by family
    std::vector<int> m_children;
};

} // namespace lineo::gedcom
