#!/usr/bin/env bash
# Runs every benchmark binary of the build.
set -euo pipefail
build=${1:-build}
found=0
for b in "$build"/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b" --benchmark_counters_tabular=true
done
[ "$found" = 1 ] || echo "no benchmarks built yet"
