#!/usr/bin/env bash
# Runs bench_x11 on Xvfb with openbox, a panel along the bottom and ten xterms. Usage: bench/x11.sh [build dir] [benchmark args]
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
shift || true
cmake --build "$build" --target bench_x11 || exit 1
source "$here/../tests/desktop/harness.sh"
harness_start_x 1920x1080x24 || exit 1
harness_spawn tint2 -c /etc/xdg/tint2/tint2rc
for i in $(seq 0 9); do
  harness_spawn xterm -geometry 80x24+$(( 60 + 120 * i ))+$(( 40 + 60 * i ))
done
harness_wait_for sh -c '[ "$(xprop -root _NET_CLIENT_LIST_STACKING | tr "," "\n" | grep -c 0x)" -ge 11 ]' || exit 1
sleep 0.5
"$build/bench/bench_x11" "$@"
