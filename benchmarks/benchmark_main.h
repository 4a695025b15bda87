#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <functional>

namespace kelmora::test {

// The body of a benchmark program's main: runs the benchmarks the command line names inside a
// QCoreApplication, once `prepare` (if any) has run in it.
inline int runBenchmarksInApplication(int argc, char** argv, const std::function<void()>& prepare = {})
{
    QCoreApplication application(argc, argv);
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kelmora::test
