#!/usr/bin/env bash
# Runs the desktop tier as a small, busy machine would: the tests pinned to two processors while
# two busy loops share those processors with them, so that every wait and every figure of the
# tier meets a machine slower than any developer's.
#
#   scripts/ci-load.sh [BUILD [CTEST ARGS...]]   e.g. scripts/ci-load.sh build -R test_santa
#   RUNS=3 scripts/ci-load.sh                     the tier three times in a row
#   CI_LOAD_CPUS=2,3 scripts/ci-load.sh           other processors (a list for taskset -c)
#
# Exits non-zero when any run had a failing test.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift $(( $# > 0 ? 1 : 0 ))
cpus=${CI_LOAD_CPUS:-0,1}
runs=${RUNS:-1}
[ -f "$build/CTestTestfile.cmake" ] || { echo "ci-load.sh: $build is not configured (make desktop-load configures it)" >&2; exit 2; }
# The tier's programs, built before the busy loops start and on every processor.
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target tw_desktop_tier || exit 2

busy=()
stop_busy() { local p; for p in "${busy[@]}"; do kill "$p" 2>/dev/null; done; }
trap stop_busy EXIT
for _ in 1 2; do
  taskset -c "$cpus" sh -c 'while :; do :; done' &
  busy+=($!)
done

# As many tests at once as `make test` runs on that many processors (each desktop test counts as
# two, and at least two run at once).
jobs=$(taskset -c "$cpus" nproc)
jobs=$(( jobs < 4 ? 4 : jobs ))
# Every speed figure the tests log, one "test what value unit" a line.
export TW_FIGURES=${TW_FIGURES:-$(cd "$build" && pwd)/desktop-load-figures.txt}
: >"$TW_FIGURES"
failed=0
for i in $(seq 1 "$runs"); do
  echo "== run $i of $runs on processors $cpus with two busy loops; load average $(cut -d' ' -f1-3 /proc/loadavg)"
  start=$(date +%s)
  if (cd "$build" && taskset -c "$cpus" ctest --output-on-failure -L desktop -j "$jobs" "$@"); then
    echo "== run $i passed in $(( $(date +%s) - start )) s"
  else
    echo "== run $i FAILED after $(( $(date +%s) - start )) s"
    failed=$((failed + 1))
  fi
done
echo "== $((runs - failed)) of $runs runs passed; load average $(cut -d' ' -f1-3 /proc/loadavg); figures in $TW_FIGURES"
[ "$failed" -eq 0 ]
