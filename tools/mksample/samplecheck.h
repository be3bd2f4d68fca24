#pragma once
// The consistency check run before anything is written: what a reader of the reference
// would take for a mistake of the sources (impossible family relations, dates that
// contradict each other, doubles) and what the tables cannot hold (widths). Each finding
// names its line; the build stops on any.

#include "diagnostics.h"
#include "samplemodel.h"

namespace lineo::mksample {

class SampleCheck
{
public:
    // Youngest age at which a parent is accepted.
    static constexpr int MinParentAge = 12;

    static void run(const SampleModel &model, Diagnostics &diagnostics);
};

} // namespace lineo::mksample
