#pragma once
// Pedigree helpers of the common-ancestor benchmarks: how deep each person's ancestry goes,
// the founder of a male line, and the file's persons three times over.

#include "kinship/pedigree.h"

#include <algorithm>
#include <vector>

namespace lineo::bench {

// Generations of each person's deepest line of ancestry (0: no parents), by code; cyclic data
// reads as 0 where the cycle closes.
inline std::vector<int> ancestryDepths(const Pedigree &pedigree)
{
    const qint32 n = pedigree.largestCode();
    std::vector<int> depth(size_t(n) + 1, -1);
    std::vector<qint32> stack;
    for (qint32 start = 1; start <= n; ++start) {
        if (depth[size_t(start)] >= 0 || !pedigree.contains(start))
            continue;
        stack.push_back(start);
        while (!stack.empty()) {
            const qint32 c = stack.back();
            if (depth[size_t(c)] == -1) {
                depth[size_t(c)] = -2;   // open
                for (const qint32 p : {pedigree.father(c), pedigree.mother(c)})
                    if (p > 0 && depth[size_t(p)] == -1)
                        stack.push_back(p);
                continue;
            }
            stack.pop_back();
            if (depth[size_t(c)] != -2)
                continue;
            int d = 0;
            for (const qint32 p : {pedigree.father(c), pedigree.mother(c)})
                if (p > 0)
                    d = std::max(d, std::max(depth[size_t(p)], 0) + 1);
            depth[size_t(c)] = d;
        }
    }
    return depth;
}

inline qint32 maleLineTop(const Pedigree &pedigree, qint32 person)
{
    qint32 c = person;
    for (int guard = 0; guard < 1000 && pedigree.father(c) > 0; ++guard)
        c = pedigree.father(c);
    return c;
}

// The file's persons three times, each further copy with codes (and parents) raised by the
// largest code; in the second copy the founder `top` is given the same founder of the first
// copy as father. Persons of the first and third copies are unrelated, of the first and second
// related only at the top of their ancestries: both climbs go the whole depth.
inline std::vector<PedigreeLink> tripledLinks(const Pedigree &pedigree, qint32 top)
{
    const qint32 offset = pedigree.largestCode();
    std::vector<PedigreeLink> links;
    links.reserve(size_t(pedigree.size()) * 3);
    for (int copy = 0; copy < 3; ++copy)
        for (qint32 c = 1; c <= offset; ++c) {
            if (!pedigree.contains(c))
                continue;
            const qint32 shift = copy * offset;
            const qint32 f = pedigree.father(c), m = pedigree.mother(c);
            PedigreeLink l{c + shift, f > 0 ? f + shift : 0, m > 0 ? m + shift : 0};
            if (copy == 1 && c == top)
                l.father = top;
            links.push_back(l);
        }
    return links;
}

} // namespace lineo::bench
