#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each, on JOBS processes each, keeping what it
# finds in the build folder's corpus (seeded from fuzz/corpus/<target> where it exists).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}
jobs=${3:-2}
status=0
for target in "$build"/fuzz/*Fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  echo "== $name: $seconds s on $jobs processes"
  log="$build/$name.log"
  if ! "$target" -max_total_time="$seconds" -fork="$jobs" -artifact_prefix="$build/$name-" \
      "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    status=1
    echo "$name failed; see $log"
    grep -E "ERROR|SUMMARY|crash-|leak-|timeout-" "$log" | head -10 || true
  fi
  # The last line with the executions so far and the coverage reached.
  grep -E "^#[0-9]+" "$log" | tail -1 || true
done
exit "$status"
