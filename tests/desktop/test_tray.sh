#!/usr/bin/env bash
# The candy cane sits in a real tray host; a click on it drops the panel under it; a second
# launch without arguments opens the panel and ends at once with status 0.
source "$(dirname "$0")/harness.sh"
tindlewick=$1

harness_start_x 1024x768x24
harness_start_dbus || harness_fail "no session bus"
harness_start_tray || harness_fail "trayer did not start"

# (The desk cards stay off: their windows share the icon's class, which finds the icon below.)
mkdir -p "$XDG_CONFIG_HOME/Tindlewick"
echo '{"snowman": false, "recordPlayer": false, "cabin": false, "welcomed": true, "clockCard": false, "adventCard": false, "notesCard": false}' >"$XDG_CONFIG_HOME/Tindlewick/settings.json"

harness_spawn "$tindlewick"
first=$HARNESS_LAST_PID

# trayer embeds the icon's window inside its panel.
embedded() {
  local panel
  panel=$(xdotool search --classname '^panel$' | head -n 1)
  [ -n "$panel" ] && xwininfo -tree -id "$panel" | grep -q '("tindlewick" "Tindlewick")'
}
harness_wait_for embedded || harness_fail "no icon in the tray"
icon=$(xdotool search --classname '^tindlewick$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$icon")"
iconX=$X iconY=$Y iconW=$WIDTH iconH=$HEIGHT

panel_window() { xdotool search --onlyvisible --name '^Tindlewick$' | head -n 1; }
[ -z "$(panel_window)" ] || harness_fail "the panel was open before any click"

xdotool mousemove $((iconX + iconW / 2)) $((iconY + iconH / 2)) click 1
harness_wait_for sh -c "xdotool search --onlyvisible --name '^Tindlewick$' | grep -q ." ||
  harness_fail "a click on the icon opened no panel"
eval "$(xdotool getwindowgeometry --shell "$(panel_window)")"
# Dropped down just under the icon, across its middle (pushed in from the screen's edge if need be).
middle=$((iconX + iconW / 2))
[ "$Y" -ge $((iconY + iconH)) ] && [ $((Y - iconY - iconH)) -le 20 ] ||
  harness_fail "the panel is not just under the icon (panel y $Y, icon bottom $((iconY + iconH)))"
[ "$X" -le "$middle" ] && [ $((X + WIDTH)) -ge "$middle" ] && [ $((X + WIDTH)) -le 1024 ] ||
  harness_fail "the panel does not hang under the icon (x $X, width $WIDTH, icon middle $middle)"

# A click elsewhere closes the dropped-down panel.
xdotool mousemove 300 500 click 1
harness_wait_for sh -c "! xdotool search --onlyvisible --name '^Tindlewick\$' | grep -q ." ||
  harness_fail "the panel stayed open after a click elsewhere"

"$tindlewick"
status=$?
[ "$status" -eq 0 ] || harness_fail "a second launch ended with status $status"
harness_wait_for sh -c "xdotool search --onlyvisible --name '^Tindlewick\$' | grep -q ." ||
  harness_fail "a second launch did not open the panel"
kill -0 "$first" || harness_fail "the first Tindlewick is gone"
echo "ok"
