#!/usr/bin/env bash
# Builds and runs every benchmark binary of the build.
set -euo pipefail
build=${1:-build}
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target tw_benchmarks
found=0
for b in "$build"/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b" --benchmark_counters_tabular=true
done
[ "$found" = 1 ] || echo "no benchmarks built yet"
