// The main of a benchmark program that needs a Qt application object.
#pragma once

#include <benchmark/benchmark.h>

namespace kelvara::bench {

// Runs the benchmarks named on the command line with the application object alive for the whole
// run and destroyed before main returns. A static one would be destroyed among the exit handlers,
// after Qt's own globals: its destructor then crashes, and Qt's font caches are never freed.
template <class Application>
int RunWithApplication(int argc, char** argv)
{
    Application app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}

}  // namespace kelvara::bench
