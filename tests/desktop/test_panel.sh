#!/usr/bin/env bash
# The control panel under the tray icon on a real desktop (openbox, picom, trayer, the session bus,
# pulseaudio, one xterm): a click on the icon drops the panel under it; its master switch stores
# `enabled` and takes the xterm's lights away and brings them back; a tile stores its setting;
# Escape closes the panel, the icon opens it again on Home and a second click on the icon closes
# it for good. Without a compositor it is square; at scale 2 it is 688 pixels wide, capped at the
# available height, and the keyboard reaches Quit. The panel's state is read from its trace.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
export TINDLEWICK_PANEL_TRACE=1

harness_start_x 1920x1080x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
picom=$HARNESS_LAST_PID
harness_start_dbus || harness_fail "no session bus"
harness_start_pulse || harness_fail "no sound server"
harness_start_tray || harness_fail "trayer did not start"

mkdir -p "$(dirname "$settings")"
cat >"$settings" <<EOF2
{"prefsVersion": 2, "welcomed": true, "rhythm": "steady", "santa": false, "snow": false, "clockCard": false, "adventCard": false, "notesCard": true}
EOF2
stored() { python3 -c "import json,sys; print(json.dumps(json.load(open(sys.argv[1])).get(sys.argv[2])))" "$settings" "$1" 2>/dev/null; }
stored_is() { [ "$(stored "$1")" = "$2" ]; }

harness_spawn xterm -geometry 100x30+500+400
harness_wait_for sh -c "xdotool search --onlyvisible --class '^XTerm$' | grep -q ." || harness_fail "no xterm"
xterm=$(xdotool search --onlyvisible --class '^XTerm$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$xterm")"
band="$((X - 20)) $((Y - 40)) $((WIDTH + 40)) 120"
sleep 0.5
# The xterm's own coloured pixels (its title bar's icon), before any lights.
bare=$(colourful $band)
lights() { echo $(($(colourful $band) - bare)); }
lit() { [ "$(lights)" -gt 150 ]; }

panel_window() { xdotool search --onlyvisible --name '^Tindlewick$' | head -n 1; }
shown() { [ -n "$(panel_window)" ]; }
openings() { grep -c "^Tindlewick panel: opened in" "$trace"; }
click_icon() {
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  iconX=$X iconY=$Y iconW=$WIDTH iconH=$HEIGHT
  xdotool mousemove $((iconX + iconW / 2)) $((iconY + iconH / 2)) click 1
}
# Starts Tindlewick (environment as given) and waits for its icon in the tray.
start() {
  start_tindlewick
  harness_wait_for has_icon || harness_fail "no icon in the tray"
  icon=$(icon_window)
  sleep 1
}
# Clicks the icon and waits for the panel's first paint.
open_panel() {
  local before
  before=$(openings)
  click_icon
  harness_wait_for sh -c "[ \$(grep -c '^Tindlewick panel: opened in' '$trace') -gt $before ]" ||
    harness_fail "a click on the icon opened no panel: $(grep panel: "$trace" | tail -n 3)"
  harness_wait_for shown || harness_fail "no panel window"
  sleep 0.5
}

start
harness_wait_for lit || harness_fail "no lights on the xterm ($(lights))"

echo "== a click on the icon drops the panel under it"
open_panel
ms=$(grep "^Tindlewick panel: opened in" "$trace" | tail -n 1 | awk '{print $5}')
harness_figure "panel opened in" "$ms" ms 3000
eval "$(xdotool getwindowgeometry --shell "$(panel_window)")"
middle=$((iconX + iconW / 2))
[ "$WIDTH" -eq 344 ] || harness_fail "the panel is $WIDTH pixels wide"
[ "$Y" -ge $((iconY + iconH)) ] && [ $((Y - iconY - iconH)) -le 20 ] ||
  harness_fail "the panel is not just under the icon (panel y $Y, icon bottom $((iconY + iconH)))"
[ "$X" -le "$middle" ] && [ $((X + WIDTH)) -ge "$middle" ] && [ $((X + WIDTH)) -le 1920 ] ||
  harness_fail "the panel does not hang under the icon (x $X, width $WIDTH, icon middle $middle)"
grep -q "^Tindlewick panel: page home" "$trace" || harness_fail "the panel did not say it shows Home"
shot panel-rounded

echo "== the master switch"
panel_click "Tindlewick"
harness_wait_for stored_is enabled false || harness_fail "the master switch did not store enabled false"
harness_wait_for grep -q "^Tindlewick panel: status Switched off" "$trace" || harness_fail "the status line did not change"
unlit() { [ "$(lights)" -lt 30 ]; }
harness_wait_for unlit || harness_fail "the xterm's lights stayed ($(lights) coloured pixels)"
shot panel-off
panel_click "Tindlewick"
harness_wait_for stored_is enabled true || harness_fail "the second click did not store enabled true"
harness_wait_for lit || harness_fail "the lights did not come back ($(lights))"

echo "== a tile, Escape, and the icon twice"
panel_click "Notes"
harness_wait_for stored_is notesCard false || harness_fail "the Notes tile did not store notesCard false"
xdotool key Escape
harness_wait_for sh -c "! xdotool search --onlyvisible --name '^Tindlewick\$' | grep -q ." || harness_fail "Escape did not close the panel"
grep -q "^Tindlewick panel: closed" "$trace" || harness_fail "no closing in the trace"
open_panel
[ "$(grep '^Tindlewick panel: page' "$trace" | tail -n 1)" = "Tindlewick panel: page home" ] || harness_fail "the panel did not open on Home"
click_icon
harness_wait_for sh -c "! xdotool search --onlyvisible --name '^Tindlewick\$' | grep -q ." || harness_fail "a click on the icon did not close the panel"
sleep 1
shown && harness_fail "the panel opened again after the click that closed it"
stop_tindlewick

echo "== without a compositor"
kill "$picom"
harness_wait_for sh -c "[ \"\$('$probe' compositor)\" = none ]" || harness_fail "picom did not end"
start
open_panel
shot panel-square
stop_tindlewick

echo "== at scale 2"
harness_start_compositor || harness_fail "picom did not start again"
export QT_SCALE_FACTOR=2
start
open_panel
eval "$(xdotool getwindowgeometry --shell "$(panel_window)")"
[ "$WIDTH" -eq 688 ] || harness_fail "at scale 2 the panel is $WIDTH pixels wide"
# Capped: 8 points (16 pixels) short of the screen's bottom edge, a page too tall to show whole.
[ $((Y + HEIGHT)) -le $((1080 - 16)) ] && [ "$HEIGHT" -lt 1500 ] ||
  harness_fail "at scale 2 the panel reaches from $Y to $((Y + HEIGHT)), more than there is room for"
shot panel-scale2
# Backwards from the panel's own focus is the last control: Quit, scrolled into view; Return
# presses it.
xdotool key shift+Tab
sleep 0.3
xdotool key Return
harness_wait_for sh -c "! kill -0 $running" || harness_fail "the keyboard did not reach Quit"
echo "ok"
