#!/usr/bin/env bash
# The longest wait of a 1 ms timer on the main thread while a painting is prepared and set as the
# root window's picture of one large display (openbox, no desktop window), with and without picom,
# and the longest of those waits the thread spent asleep (not running, not queued for a
# processor): on a busy machine the gaps grow with the queueing, the sleep only with real waits.
# Usage: bench/wallpapers_root_pause.sh [tw_desktop_tests] [WxH] [runs]
here=$(cd "$(dirname "$0")" && pwd)
tests=${1:-$here/../build/tests/tw_desktop_tests}
size=${2:-3840x2160}
runs=${3:-3}
# The default program is built here first; one given is taken as it is.
[ -n "${1:-}" ] || cmake --build "$here/../build" --target tw_desktop_tests || exit 1
source "$here/../tests/desktop/harness.sh"
unset XDG_CURRENT_DESKTOP
harness_start_x "${size}x24" || exit 1
ids=(cabin snowday village treefarm sweater fireside aurora candy sleigh nook cookies ornaments)
apply() {
  TW_WALLPAPER_STEP=apply TW_WALLPAPER_ID=$1 "$tests" --gtest_filter='WallpapersOnTheDesktop.*' 2>&1 |
    sed -n -e 's/^longest main-thread timer gap after the call returned: \(.*\)/gap \1/p' \
      -e 's/^longest main-thread sleep between ticks after the call returned: \(.*\)/, asleep \1/p' | tr -d '\n'
}
n=0
for compositor in none picom; do
  [ $compositor = picom ] && { harness_start_compositor || exit 1; }
  for _ in $(seq 1 "$runs"); do
    id=${ids[$(( n % ${#ids[@]} ))]}
    n=$((n + 1))
    echo "$compositor $id: $(apply "$id")"
  done
done
