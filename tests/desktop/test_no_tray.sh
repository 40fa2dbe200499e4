#!/usr/bin/env bash
# With no tray host at launch, the panel opens as a window; a tray host that starts later gets
# the icon; the panel's Quit button ends the program with status 0.
source "$(dirname "$0")/harness.sh"
tindlewick=$1

harness_start_x 1024x768x24
harness_start_dbus || harness_fail "no session bus"

harness_spawn "$tindlewick"
first=$HARNESS_LAST_PID
harness_wait_for sh -c "xdotool search --onlyvisible --name '^Tindlewick\$' | grep -q ." ||
  harness_fail "no panel window at launch without a tray"
window=$(xdotool search --onlyvisible --name '^Tindlewick$' | head -n 1)
# An ordinary window: the window manager frames it and lists it.
xprop -root _NET_CLIENT_LIST | grep -q "$(printf '0x%x' "$window")" ||
  harness_fail "the panel window is not a managed window"

harness_start_tray || harness_fail "trayer did not start"
embedded() {
  local panel
  panel=$(xdotool search --classname '^panel$' | head -n 1)
  [ -n "$panel" ] && xwininfo -tree -id "$panel" | grep -q '("tindlewick" "Tindlewick")'
}
harness_wait_for embedded || harness_fail "the icon did not join a tray that started later"

# The Quit button fills the lower part of the panel. (Positions inside a framed window are given
# relative to the window: the window manager's frame shifts what xdotool reports.)
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT * 2 / 3)) click 1
harness_wait_for sh -c "! kill -0 $first" || harness_fail "Quit did not end the program"
wait "$first"
status=$?
[ "$status" -eq 0 ] || harness_fail "Quit ended the program with status $status"
echo "ok"
