#pragma once
// Readable LcaTrace values in GoogleTest messages.

#include "kinship/lcatrace.h"

#include <ostream>
#include <vector>

namespace lineo {

inline void printCodes(const std::vector<qint32> &codes, std::ostream *os)
{
    *os << '[';
    for (size_t i = 0; i < codes.size(); ++i)
        *os << (i ? " " : "") << codes[i];
    *os << ']';
}

inline void PrintTo(const LcaTrace &trace, std::ostream *os)
{
    static const char *const outcomes[] = {"Found", "None", "Stopped"};
    const LcaStatistics &s = trace.statistics;
    *os << outcomes[int(trace.outcome)] << " G1=" << s.g1 << " G2=" << s.g2 << " V1=" << s.v1 << " V2=" << s.v2
        << " ancestors=";
    printCodes(trace.ancestors, os);
    *os << " path1=";
    printCodes(trace.path1, os);
    *os << " path2=";
    printCodes(trace.path2, os);
}

} // namespace lineo
