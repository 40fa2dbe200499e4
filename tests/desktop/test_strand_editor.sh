#!/usr/bin/env bash
# The strand editor on a real desktop (no tray host, so the control panel opens as a window):
# "Hang" covers the display with a window the window manager does not manage, dimmed, which takes
# the keys without a click and the clicks meant for the xterm under it; a drag across empty space
# hangs a strand from the press to the release (stored as fractions of the display), a short one
# hangs nothing, a drag of the cord moves the strand; Escape closes the editor, after which the
# strand hangs lit on the desktop and the next-strand settings are stored. In the editor again,
# "Globe" and the sag slider in the bar change the chosen strand; after "Done" a click on the
# xterm reaches it and gives it the keys. Without a compositor the editor shows the desktop
# dimmed, not black, and each strand once.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
export TINDLEWICK_PANEL_TRACE=1
# The strands' trace, once a second: "Tindlewick strands: windows N ...".
export TINDLEWICK_STRANDS_TRACE=1
strands=$XDG_CONFIG_HOME/Tindlewick/strands.json

harness_start_x 1920x1080x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
picom=$HARNESS_LAST_PID
harness_start_dbus || harness_fail "no session bus"
mkdir -p "$(dirname "$settings")"
echo '{"rhythm": "steady", "welcomed": true}' >"$settings"

# Moves the control panel's window to the middle of the top edge, clear of the strand and the
# xterm (where the window manager puts it, its switches, preview and title bar would count as
# colourful).
panel_aside() {
  harness_wait_for panel_has Hang || harness_fail "no Hang in the panel's trace"
  # The window under Hang, once the window manager has placed it (until then the traced place can
  # be one the window has left): tried again until it is there.
  aside() {
    local x y w h
    read -r x y w h <<<"$(panel_control Hang)"
    move_window_at $((x + w / 2)) $((y + h / 2)) 980 0
    sleep 0.3
    read -r x _ <<<"$(panel_control Hang)"
    [ "$x" -ge 980 ]
  }
  harness_wait_for aside || harness_fail "the control panel did not move aside: $(panel_control Hang)"
}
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

# A white xterm that records the clicks and keys it gets, away from where the strand will hang.
term_clicks=$HARNESS_DIR/term.clicks
xterm_at term "$term_clicks" white
place term 1400 450 500 300
term=$(window_of term)
# A point inside the xterm, clear of its frame.
tx=1500 ty=640

start_tindlewick
panel_aside
panel_click Hang
harness_wait_for edit_panel || harness_fail "the editor did not open"
panel=$(edit_panel)
xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$panel")" && harness_fail "the edit panel is managed by the window manager"
harness_wait_for sh -c "[ \"\$(xdotool getwindowfocus)\" = $panel ]" || harness_fail "the edit panel does not have the keys: $(xdotool getwindowfocus) for $panel"
# The display is dimmed by black at 0.3: the xterm's white reads about 70 %.
grey() {
  local c
  c=$("$probe" pixel "$1" "$2" | tr -d '#\n')
  [ -n "$c" ] && awk -v r=$((16#${c:0:2})) -v g=$((16#${c:2:2})) -v b=$((16#${c:4:2})) -v want="$3" \
    'BEGIN { exit !((r - want) ^ 2 + (g - want) ^ 2 + (b - want) ^ 2 <= 27) }'
}
harness_wait_for grey $tx $ty 179 || { shot editor-dimmed; harness_fail "the xterm does not show dimmed to 70 %: $("$probe" pixel $tx $ty)"; }
# A click where the xterm is goes to the editor, not to the xterm.
xdotool mousemove $tx $ty click 1
sleep 0.5
[ -s "$term_clicks" ] && harness_fail "a click meant for the editor reached the xterm: $(od -c "$term_clicks")"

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

# After a restart the strand hangs on the desktop again. In the editor a click on its cord chooses
# it, "Globe" and the sag slider (clicked at its right end) in the bar change it; a click on it
# and BackSpace take it down, and the list is written empty; after "Done" nothing is left lit,
# and a click on the xterm reaches it and gives it the keys.
start_tindlewick
harness_wait_for lit || harness_fail "after a restart the strand does not show: $(colourful 240 170 700 160)"
panel_aside
panel_click Hang
harness_wait_for edit_panel || harness_fail "the editor did not open after the restart"
xdotool mousemove 590 300 click 1
# The strand's bulbs and sag as stored.
looks() {
  python3 -c '
import json, sys
for s in json.load(open(sys.argv[1])):
    print(s["bulbs"], s["sag"])
' "$strands" 2>/dev/null
}
bar=bar panel_click Globe
harness_wait_for sh -c "[ \"\$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[0][\"bulbs\"])' '$strands' 2>/dev/null)\" = globe ]" ||
  harness_fail "\"Globe\" did not turn the chosen strand to globes: $(looks)"
bar=bar harness_wait_for panel_has Sag || harness_fail "no sag slider in the bar's trace"
read -r x y w h <<<"$(bar=bar panel_control Sag)"
xdotool mousemove $((x + w - 1)) $((y + h / 2)) click 1
harness_wait_for python3 -c 'import json,sys; sys.exit(json.load(open(sys.argv[1]))[0]["sag"] < 0.999)' "$strands" ||
  harness_fail "the sag slider did not change the chosen strand's sag to 1: $(looks)"
# Its tie point, where a deeper sag does not move it.
xdotool mousemove 240 180 click 1
sleep 0.3
xdotool key BackSpace
harness_wait_for sh -c "[ \"\$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1])))' '$strands' 2>/dev/null)\" = '[]' ]" ||
  harness_fail "BackSpace did not take the strand down: $(cat "$strands")"
bar=bar panel_click Done
harness_wait_for sh -c "[ -z \"\$(xdotool search --onlyvisible --name '^Tindlewick edit panel\$')\" ]" ||
  harness_fail "Done did not close the editor"
# No strand window is mapped again: the trace says none, and still none a while after.
strand_windows() { grep '^Tindlewick strands:' "$trace" | tail -n 1 | sed -n 's/.* windows \([0-9]*\).*/\1/p'; }
harness_wait_for sh -c "[ \"\$(grep '^Tindlewick strands:' '$trace' | tail -n 1 | sed -n 's/.* windows \([0-9]*\).*/\1/p')\" = 0 ]" ||
  harness_fail "the strand window stays mapped with no strand left: $(grep '^Tindlewick strands:' "$trace" | tail -n 1)"
sleep 2.2
strand_windows=$(strand_windows)
[ "$strand_windows" = 0 ] || harness_fail "a strand window is mapped with no strand left: $(grep '^Tindlewick strands:' "$trace" | tail -n 1)"
[ "$(colourful 240 170 700 160)" -eq 0 ] || { shot editor-taken-down; harness_fail "the strand still shows after it was taken down: $(colourful 240 170 700 160)"; }
# The keyboard goes back to the xterm with a click: the click reaches it, and so do the keys.
xdotool mousemove $tx $ty click 1
harness_wait_for test -s "$term_clicks" || harness_fail "after Done a click on the xterm did not reach it"
harness_wait_for sh -c "[ \"\$(xdotool getwindowfocus)\" = $term ]" ||
  harness_fail "after Done the xterm did not take the keys with a click: $(xdotool getwindowfocus), not $term"
xdotool type --delay 50 tw
harness_wait_for grep -q tw "$term_clicks" || harness_fail "the keys typed after Done did not reach the xterm: $(od -c "$term_clicks")"
stop_tindlewick

# Without a compositor, over a desktop window of one colour: the editor shows it dimmed by black at
# 0.3, not black, and each strand once: the display's picture under the dimming is taken after the
# strand window has closed, so a strand dragged away leaves nothing of itself behind.
kill "$picom"
harness_wait_for sh -c "[ \"\$('$probe' compositor)\" = none ]" || harness_fail "picom did not end"
harness_spawn sh -c 'exec "$0" desktop 6080a0 >"$1"' "$probe" "$HARNESS_DIR/desktop.out"
harness_wait_for grep -q shown "$HARNESS_DIR/desktop.out" || harness_fail "the probe's desktop window did not show"
# The strand of the first run again, where it hung when the editor closed.
printf '%s' '[{"bulbs":"classic","colors":"classic","display":"1","id":"11111111-2222-3333-4444-555555555555","points":[[0.125,0.16666666666666666],[0.4895833333333333,0.19444444444444445]],"sag":0.4}]' >"$strands"
start_tindlewick
harness_wait_for lit || harness_fail "without a compositor the strand does not show: $(colourful 240 170 700 160)"
panel_aside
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
# Its cord dragged 250 points down: the strand shows at its new place only.
drag 590 300 590 550
moved_down() { [ "$(colourful 240 420 700 160)" -gt 300 ] && [ "$(colourful 240 170 700 160)" -eq 0 ]; }
harness_wait_for moved_down || {
  shot editor-uncomposited-moved
  harness_fail "without a compositor the strand shows twice: $(colourful 240 170 700 160) where it hung, $(colourful 240 420 700 160) where it was dragged"
}
# The keypad's Enter ends the editor as Return does.
xdotool key KP_Enter
harness_wait_for sh -c "[ -z \"\$(xdotool search --onlyvisible --name '^Tindlewick edit panel\$')\" ]" ||
  harness_fail "the keypad's Enter did not close the editor without a compositor"
stop_tindlewick
echo "ok"
