#!/usr/bin/env bash
# The strand editor on a real desktop (no tray host, so the control panel opens as a window):
# "Hang" covers the display with a window the window manager does not manage, which takes the
# keys without a click; a drag across empty space hangs a strand from the press to the release
# (stored as fractions of the display), a short one hangs nothing, a drag of the cord moves the
# strand; Escape closes the editor, after which the strand hangs lit on the desktop and the
# next-strand settings are stored. Without a compositor the editor shows the desktop dimmed, not
# black.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
export TINDLEWICK_PANEL_TRACE=1
strands=$XDG_CONFIG_HOME/Tindlewick/strands.json

harness_start_x 1920x1080x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
picom=$HARNESS_LAST_PID
harness_start_dbus || harness_fail "no session bus"
mkdir -p "$(dirname "$settings")"
echo '{"rhythm": "steady", "welcomed": true}' >"$settings"

# Fails while there is none, so that waiting for it waits.
edit_panel() { xdotool search --onlyvisible --name '^Tindlewick edit panel$' | head -n 1 | grep .; }
# The stored strands, one line each: "x0 y0 x1 y1 ... | bulbs" in pixels of the 1920 by 1080 display.
stored() {
  python3 -c '
import json, sys
for s in json.load(open(sys.argv[1])):
    print(" ".join("%.1f %.1f" % (p[0] * 1920, p[1] * 1080) for p in s["points"]), "|", s["bulbs"])
' "$strands" 2>/dev/null
}
# The panel's window, moved to the right-hand side, away from where the strands hang and are
# counted (its switches and bulb preview are colourful too).
start_aside() {
  local w
  start_tindlewick
  harness_wait_for sh -c "xdotool search --onlyvisible --name '^Tindlewick\$' | grep -q ." || harness_fail "no panel window"
  w=$(xdotool search --onlyvisible --name '^Tindlewick$' | head -n 1)
  xdotool windowmove "$w" 1400 40
  sleep 0.7 # moved, and traced again
}
drag() {
  xdotool mousemove "$1" "$2" mousedown 1
  local i
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8))
  done
  xdotool mouseup 1
}

start_aside
panel_click Hang
harness_wait_for edit_panel || harness_fail "the editor did not open"
panel=$(edit_panel)
xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$panel")" && harness_fail "the edit panel is managed by the window manager"
harness_wait_for sh -c "[ \"\$(xdotool getwindowfocus)\" = $panel ]" || harness_fail "the edit panel does not have the keys: $(xdotool getwindowfocus) for $panel"

# A 20-point drag hangs nothing; one across the screen hangs a strand from the press to the release.
drag 300 600 320 600
sleep 0.6
[ -z "$(stored)" ] || harness_fail "a 20-point drag hung a strand: $(stored)"
drag 200 150 900 180
harness_wait_for sh -c "[ -n \"\$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1])))' '$strands' 2>/dev/null | grep classic)\" ]" ||
  harness_fail "no strand stored after the drag"
read -r x0 y0 x1 y1 _ bulbs <<<"$(stored)"
awk -v a="$x0" -v b="$y0" -v c="$x1" -v d="$y1" 'BEGIN { exit !(a > 199 && a < 201 && b > 149 && b < 151 && c > 899 && c < 901 && d > 179 && d < 181) }' ||
  harness_fail "the strand does not hang from the press to the release: $(stored)"

sleep 0.3
shot editor-open
# The cord's middle (105 points under the chord's: 700 points at sag 0.4) dragged by (40, 30) moves
# every point by that.
drag 550 270 590 300
moved() { read -r x0 y0 x1 y1 _ <<<"$(stored)"; awk -v a="$x0" -v d="$y1" 'BEGIN { exit !(a > 239 && a < 241 && d > 209 && d < 211) }'; }
harness_wait_for moved || harness_fail "the cord's drag did not move the strand by (40, 30): $(stored)"

# A double click on the cord's middle (now at 590, 300) ties a third point there; a drag takes it
# to (560, 420), and a double click on it there unties it again.
tied() { [ "$(stored | awk -F'|' '{ print split($1, a, " ") / 2 }')" = "$1" ]; }
xdotool mousemove 590 300 click --repeat 2 --delay 120 1
harness_wait_for tied 3 ||
  harness_fail "a double click on the cord did not tie a third point: $(stored)"
drag 590 300 560 420
at560() { read -r _ _ x y _ <<<"$(stored)"; awk -v a="$x" -v b="$y" 'BEGIN { exit !(a > 559 && a < 561 && b > 419 && b < 421) }'; }
harness_wait_for at560 || harness_fail "the tied point was not dragged to (560, 420): $(stored)"
sleep 0.5
xdotool mousemove 560 420 click --repeat 2 --delay 120 1
harness_wait_for tied 2 ||
  harness_fail "a double click on the tied point did not untie it: $(stored)"
moved || harness_fail "untying the point moved the ends: $(stored)"

# Escape (no click on the bar first) closes the editor; the strand then hangs on the desktop, lit.
xdotool key Escape
harness_wait_for sh -c "[ -z \"\$(xdotool search --onlyvisible --name '^Tindlewick edit panel\$')\" ]" ||
  harness_fail "Escape did not close the editor"
lit() { [ "$(colourful 240 170 700 160)" -gt 300 ]; }
harness_wait_for lit || harness_fail "the strand does not show on the desktop: $(colourful 240 170 700 160)"
shot editor-after
grep -q strandNextBulbs "$settings" || harness_fail "the next-strand settings were not stored: $(cat "$settings")"
stop_tindlewick

# After a restart the strand hangs on the desktop again; in the editor a click on its cord and
# BackSpace take it down, and the list is written empty; after Escape nothing is left lit.
start_aside
harness_wait_for lit || harness_fail "after a restart the strand does not show: $(colourful 240 170 700 160)"
panel_click Hang
harness_wait_for edit_panel || harness_fail "the editor did not open after the restart"
xdotool mousemove 590 300 click 1
sleep 0.3
xdotool key BackSpace
harness_wait_for sh -c "[ \"\$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1])))' '$strands' 2>/dev/null)\" = '[]' ]" ||
  harness_fail "BackSpace did not take the strand down: $(cat "$strands")"
xdotool key Escape
harness_wait_for sh -c "[ -z \"\$(xdotool search --onlyvisible --name '^Tindlewick edit panel\$')\" ]" ||
  harness_fail "Escape did not close the editor after the restart"
sleep 0.5
[ "$(colourful 240 170 700 160)" -eq 0 ] || harness_fail "the strand still shows after it was taken down: $(colourful 240 170 700 160)"
stop_tindlewick

# Without a compositor, over a desktop window of one colour: the editor shows it dimmed by black at
# 0.3, not black.
kill "$picom"
harness_wait_for sh -c "[ \"\$('$probe' compositor)\" = none ]" || harness_fail "picom did not end"
harness_spawn sh -c 'exec "$0" desktop 6080a0 >"$1"' "$probe" "$HARNESS_DIR/desktop.out"
harness_wait_for grep -q shown "$HARNESS_DIR/desktop.out" || harness_fail "the probe's desktop window did not show"
start_aside
panel_click Hang
harness_wait_for edit_panel || harness_fail "the editor did not open without a compositor"
# #6080a0 at 0.7: (67, 90, 112), within 2 for rounding.
dimmed() {
  local c
  c=$("$probe" pixel 1700 900 | tr -d '#\n')
  [ -n "$c" ] && awk -v r=$((16#${c:0:2})) -v g=$((16#${c:2:2})) -v b=$((16#${c:4:2})) \
    'BEGIN { d = (r - 67) ^ 2 + (g - 90) ^ 2 + (b - 112) ^ 2; exit !(d <= 12) }'
}
harness_wait_for dimmed || { shot editor-uncomposited; harness_fail "without a compositor the editor does not show the desktop dimmed: $("$probe" pixel 1700 900)"; }
xdotool key Escape
harness_wait_for sh -c "[ -z \"\$(xdotool search --onlyvisible --name '^Tindlewick edit panel\$')\" ]" ||
  harness_fail "Escape did not close the editor without a compositor"
stop_tindlewick
echo "ok"
