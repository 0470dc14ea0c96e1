#pragma once
// The end of every benchmark program's main: each program first sets up what
// its benchmarks need (Qt application, profile, temporary folders), then hands
// over here. Unknown arguments are refused, so a mistyped filter does not
// silently run everything.

#include <benchmark/benchmark.h>

inline int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
