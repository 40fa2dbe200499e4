#!/usr/bin/env bash
# Builds every target with AddressSanitizer and UndefinedBehaviorSanitizer and runs a tier of the
# tests with them: `unit`, `desktop` or `all`. Every process the tests start (the test binaries,
# and each tindlewick the desktop scripts launch) writes its sanitizer reports to one folder;
# the run fails when any report is there, whatever the exit status of the process that wrote it.
# SAN_CXX=clang++ builds with clang instead of gcc. The unit tier builds only the unit test binaries
# (and what they link), at -Og: the optimisation the sanitizers need to run at a fair speed, at
# about half the compile time of -O1 with both sanitizers' checks (gcc spends most of a -O1 build
# optimising the checks), and it keeps every check the sanitizers make; with line tables only
# (-g1), all a report's stack needs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-sanitize}
tier=${2:-all}
cxx=${SAN_CXX:-g++}
case "$cxx" in *clang*) cc=clang ;; *) cc=gcc ;; esac
jobs=${JOBS:-$(nproc)}

if [ ! -f "$build/build.ninja" ]; then
  CC=$cc CXX=$cxx cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-Og -g1 -DNDEBUG" -DTW_SANITIZE=address,undefined -DTW_BENCH=OFF
fi

reports=$(pwd)/$build/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
# Reports go to files named after the process, so that a report of a child process that a test
# script starts and stops is not lost with its standard error.
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"

case "$tier" in
  unit) cmake --build "$build" -j "$jobs" --target tw_unit_tests ;;
  *) cmake --build "$build" -j "$jobs" ;;
esac

status=0
case "$tier" in
  unit) (cd "$build" && ctest --output-on-failure -j "$jobs" -L unit) || status=$? ;;
  desktop) (cd "$build" && ctest --output-on-failure -j "$jobs" -L desktop --timeout 600) || status=$? ;;
  all) (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=$? ;;
  *) echo "sanitize.sh: the tier is unit, desktop or all" >&2; exit 2 ;;
esac

if compgen -G "$reports/*" >/dev/null; then
  echo "Sanitizer reports:"
  for f in "$reports"/*; do
    echo "== $f"
    head -60 "$f"
  done
  exit 1
fi
exit "$status"
