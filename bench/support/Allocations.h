#pragma once

// Counts every heap allocation of the process, for benchmarks that must show a frame allocating
// nothing. Linking this replaces the global operator new.
#include <benchmark/benchmark.h>

namespace tw::bench {
long allocations();

// Runs the benchmark's loop over `body` and reports the heap allocations the loop made, per
// iteration, as the counter `name`; only the body is counted.
template <class Body> void measuredAllocations(benchmark::State& state, const char* name, Body&& body) {
    long during = 0;
    for (auto _ : state) {
        const long before = allocations();
        body();
        during += allocations() - before;
    }
    state.counters[name] = benchmark::Counter(double(during), benchmark::Counter::kAvgIterations);
}
} // namespace tw::bench
