#!/usr/bin/env bash
# Every test tier once, sized for a two-processor machine (`make test`, and so CI):
# - the unit tier under AddressSanitizer and UndefinedBehaviorSanitizer (any sanitizer report fails
#   the run): the same tests as `make unit`, built once, so that the sanitizers' build of the
#   libraries serves both the unit tier and the sanitizers' check;
# - an ordinary build, as users run it, without the unit tests: the desktop tier on it, the heap
#   allocation tests (which the sanitizers' allocator would hide) and the benchmarks' build.
# Both builds keep only line tables for debugging (-g1): a failure's backtrace and a sanitizer's
# report need no more, and full debug information made the compiles about a third slower.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
./scripts/sanitize.sh build-sanitize unit
build=${TEST_BUILD:-build-desktop}
[ -f "$build/build.ninja" ] ||
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    -DTW_UNIT_TESTS=OFF
cmake --build "$build" -j "$jobs"
cd "$build"
# Each desktop test counts as two processors and spends much of its time waiting on the servers
# it started: ask ctest for at least four, so that a two-processor machine runs two at once.
ctest --output-on-failure -j "$(( jobs < 4 ? 4 : jobs ))" -L 'desktop|alloc'
