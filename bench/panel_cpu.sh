#!/usr/bin/env bash
# The CPU time Tindlewick takes on a real desktop (Xvfb 1920x1080, openbox, picom, trayer) with the
# decorations switched off, over a span of seconds each: the panel never opened; the panel opened
# and closed again (a closed panel must cost nothing, so these two should be equal within noise);
# and Home open (the preview's 30 frames a second and the status line's tick).
# Prints the CPU share of one core used by Tindlewick (user + system) in each.
#
# Usage: bench/panel_cpu.sh [build dir] [seconds, 30 by default]
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
seconds=${2:-30}
source "$here/../tests/desktop/harness.sh"
settings=$XDG_CONFIG_HOME/Tindlewick/settings.json
mkdir -p "$(dirname "$settings")"
echo '{"prefsVersion": 2, "welcomed": true, "enabled": false, "clockCard": false, "adventCard": false, "notesCard": false}' >"$settings"

harness_start_x 1920x1080x24 || exit 1
harness_start_compositor || exit 1
harness_start_dbus || exit 1
harness_start_tray || exit 1

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
share() { # share NAME: the CPU share over the span
  local t0 t1
  t0=$(ticks "$running")
  sleep "$seconds"
  t1=$(ticks "$running")
  awk -v n="$1" -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%-22s %6.2f %%\n", n, 100 * d / hz / s }'
}
icon_window() {
  local panel
  panel=$(xdotool search --classname '^panel$' | head -n 1)
  [ -n "$panel" ] && xwininfo -tree -id "$panel" | grep '("tindlewick" "Tindlewick")' | awk '{print $1}' | head -n 1
}
has_icon() { [ -n "$(icon_window)" ]; }
click_icon() {
  eval "$(xdotool getwindowgeometry --shell "$(icon_window)")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
}

harness_spawn "$build/tindlewick"
running=$HARNESS_LAST_PID
harness_wait_for has_icon || exit 1
sleep 3 # start-up, and the panel made at the first idle moment
share "never opened"
click_icon
sleep 2
xdotool key Escape
sleep 2
share "opened and closed"
click_icon
sleep 2
share "Home open"
harness_stop
