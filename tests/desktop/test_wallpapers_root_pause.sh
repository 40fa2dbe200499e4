#!/usr/bin/env bash
# Choosing a painting for a 5120 by 2880 root keeps the main thread from waiting, without a
# compositor and with picom: the server's work for the set (the 59 MB upload, the root's
# repaint, then the compositor's repaint of the whole screen from the new picture) takes tens of
# milliseconds, and a round trip the main thread made meanwhile waited for it. What is bounded is
# the main thread's sleep between two ticks of a 1 ms timer, its time neither running nor waiting
# for a processor, so other work on a shared machine counts only where it delays the server's
# answers; the screen is larger than 4K so that the waits this guards against (16-27 ms here)
# stand well clear of that on an idle machine. On two processors shared with other work the main
# thread sleeps 20 ms and more now and then under picom (the server and the compositor starved),
# so the bound here is ten times the idle figure, 40 ms, met by one of up to three pictures set one
# after the other; bench/wallpapers_root_pause.sh measures the figure itself on a quiet machine,
# where the waits this guards against stand out. The bare root has no picture of the user's to
# save.
source "$(dirname "$0")/harness.sh"
tests=${TW_DESKTOP_TESTS:-$(dirname "$1")/tests/tw_desktop_tests}
unset XDG_CURRENT_DESKTOP

harness_start_x 5120x2880x24 || harness_fail "no X server"
[ -r /proc/thread-self/schedstat ] || harness_fail "the kernel keeps no scheduler statistics to tell sleep from a busy machine"
folder=$XDG_DATA_HOME/Tindlewick/Wallpapers
choose() {
  TW_WALLPAPER_SAVED=no TW_WALLPAPER_STEP=apply TW_WALLPAPER_ID=$1 "$tests" --gtest_filter='WallpapersOnTheDesktop.*' >"$HARNESS_DIR/step" 2>&1 ||
    harness_fail "choosing $1 failed: $(tail -n 20 "$HARNESS_DIR/step")"
  ls "$folder/$1-5120x2880".* >/dev/null 2>&1 || harness_fail "no file of $1 at 5120x2880 in $(ls "$folder")"
  grep "after the call returned" "$HARNESS_DIR/step"
  asleep=$(sed -n 's/^longest main-thread sleep between ticks after the call returned: \([0-9.]*\) ms/\1/p' "$HARNESS_DIR/step")
  [ -n "$asleep" ] || harness_fail "no sleep measured: $(cat "$HARNESS_DIR/step")"
  harness_figure "longest main-thread sleep while $1 was set $2" "$asleep" ms
  awk -v s="$asleep" 'BEGIN { exit !(s < 40) }'
}
# choose_one CASE PICTURE...: the first picture set without a sleep of 40 ms or more passes.
choose_one() {
  local case=$1 id sleeps=()
  shift
  for id in "$@"; do
    choose "$id" "$case" && return 0
    sleeps+=("$asleep")
  done
  harness_fail "the main thread slept at once for ${sleeps[*]} ms while $* were set $case"
}

echo "== without a compositor"
choose_one "without a compositor" cabin snowday village
echo "== with picom"
harness_start_compositor || harness_fail "picom did not start"
choose_one "under picom" candy sleigh nook
echo "PASS"
