#pragma once
// Persons who are their own ancestors: the groups of persons joined by a cycle of parent
// links (strongly connected parts of the graph person -> father, mother), each with one
// shortest cycle through its first person. Linear in the number of persons.

#include <vector>

namespace lineo::gedcom {

struct AncestorCycle
{
    // From the group's first person (lowest index) to a parent, that parent's parent, ...,
    // back to the first person, who is thus both the first and the last entry.
    std::vector<int> path;
    int groupSize = 0; // persons in the group; more than the cycle's when cycles cross
};

// father[p], mother[p]: indexes of the parents, -1 for none. Groups in order of their first
// person.
std::vector<AncestorCycle> findAncestorCycles(const std::vector<int> &father, const std::vector<int> &mother);

} // namespace lineo::gedcom
