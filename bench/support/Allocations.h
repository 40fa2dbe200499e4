#pragma once

// Counts every heap allocation of the process, for benchmarks that must show a frame allocating
// nothing. Linking this replaces the global operator new.
namespace tw::bench {
long allocations();
} // namespace tw::bench
