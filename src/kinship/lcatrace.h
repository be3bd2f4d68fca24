#pragma once
// What a common-ancestor walk finds, in codes: the outcome, the statistics, the common
// ancestors in the order they were recorded and the two completed kinship paths. The fast
// walk and the literal reference walk of the tests both report it, so they can be compared.

#include <QtGlobal>

#include <vector>

namespace lineo {

enum class LcaOutcome { Found, None, Stopped };

struct LcaStatistics
{
    qint64 g1 = 0;   // generations climbed from person 1
    qint64 g2 = 0;
    qint64 v1 = 0;   // persons examined from person 1
    qint64 v2 = 0;

    bool operator==(const LcaStatistics &) const = default;
};

struct LcaTrace
{
    LcaOutcome outcome = LcaOutcome::None;
    LcaStatistics statistics;
    std::vector<qint32> ancestors;   // the rows of ResultTable, in recorded order
    // From the child of the common ancestor (first) down to the parent of the person (last);
    // empty when the ancestor is a parent of the person, or the person itself.
    std::vector<qint32> path1;
    std::vector<qint32> path2;

    bool operator==(const LcaTrace &) const = default;
};

} // namespace lineo
