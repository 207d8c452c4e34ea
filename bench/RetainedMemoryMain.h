// The main of a benchmark program measured with the memory policy of the client and the
// server programs: freed memory kept for reuse (plat::retainFreedMemory), as the windows'
// data sets and the server's answers have it.
#pragma once

#include "Memory.h"

#include <benchmark/benchmark.h>

inline int runBenchmarksRetainingMemory(int argc, char **argv)
{
    plat::retainFreedMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
