#pragma once
// The father and mother of every person code from 0 to the largest code of Names01, held in
// memory for the common-ancestor search. A parent code of 0 or less, or above the largest
// code (a dangling link, or one of the values above 1000000 that mean "no parent"), reads as
// no parent: such a code has no place in the search's per-code tables.

#include <QtGlobal>

#include <memory>
#include <vector>

namespace lineo {

class WorkingCopy;

struct PedigreeLink
{
    qint32 code = 0;
    qint32 father = 0;
    qint32 mother = 0;
};

class Pedigree
{
public:
    Pedigree() = default;
    // Persons given directly (tests, generators). The largest code is the largest given
    // code, or 0 when there is none; codes of 0 or less are left out.
    explicit Pedigree(const std::vector<PedigreeLink> &persons);

    // Every row of Names01 (Name_ID, Father_ID, Mother_ID; an empty parent reads as 0).
    // Throws lineo::SqlError when the table or a column is missing or the copy fails.
    static Pedigree load(const WorkingCopy &copy);

    // "Select max(Name_ID) from Names01"; 0 when the table is empty.
    qint32 largestCode() const { return m_largest; }
    // Whether Names01 has a row with this code.
    bool contains(qint32 code) const
    {
        return code > 0 && code <= m_largest && (m_present[size_t(code) >> 6] >> (code & 63) & 1u);
    }
    // 0 when the person has none, or is not in the table.
    qint32 father(qint32 code) const { return code > 0 && code <= m_largest ? m_father[size_t(code)] : 0; }
    qint32 mother(qint32 code) const { return code > 0 && code <= m_largest ? m_mother[size_t(code)] : 0; }
    // Number of rows.
    qint64 size() const { return m_size; }

private:
    void reserve(qint32 largest);
    void set(qint32 code, qint64 father, qint64 mother);

    qint32 m_largest = 0;
    qint64 m_size = 0;
    std::vector<qint32> m_father{0};
    std::vector<qint32> m_mother{0};
    std::vector<quint64> m_present{0};
};

} // namespace lineo
