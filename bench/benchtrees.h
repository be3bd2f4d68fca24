#pragma once
// The trees of the card's benchmarks on the generated million: a founder's descendant tree of
// at least DescendantNodes nodes, and the person of the largest code, whose ancestry is deepest.

#include "card/treebuilder.h"

#include "benchpersons.h"

namespace lineo::bench {

constexpr qint64 Founder = 1; // the first person of the generated data, no parents
constexpr int DescendantNodes = 100000;

// The smallest depth whose descendant tree of the founder has DescendantNodes nodes or more.
inline int descendantDepth(LineoDatabase *db)
{
    static const int depth = [db] {
        TreeOptions o = TreeOptions::initial(TreeKind::Descendants);
        TreeNodeStore store;
        for (o.depth = 1; o.depth < 200; ++o.depth) {
            TreeBuilder(db, TreeKind::Descendants).build(Founder, o, store);
            if (store.size() >= DescendantNodes)
                break;
        }
        return o.depth;
    }();
    return depth;
}

// The generator numbers persons from 1; the last has the most generations above it.
inline qint64 largestCode(LineoDatabase *db)
{
    static const qint64 code = [db] {
        TreeNodeStore store;
        TreeOptions o = TreeOptions::initial(TreeKind::Ancestors);
        o.depth = 1;
        qint64 c = Persons;
        while (c > 1 && !TreeBuilder(db, TreeKind::Ancestors).build(c, o, store).rootFound)
            --c;
        return c;
    }();
    return code;
}

} // namespace lineo::bench
