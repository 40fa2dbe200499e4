#!/usr/bin/env bash
# The strand editor on two displays (two RandR monitors on one X screen): "Hang" clicked on the
# second display covers each display with an edit panel of its own, puts the bar on the second
# (the pointer's) display and gives the keys to the panel under the pointer; a strand drawn on the
# second display is stored as fractions of it and keyed to it; taking a display away while the
# editor is out closes the editor.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
export TINDLEWICK_PANEL_TRACE=1
strands=$XDG_CONFIG_HOME/Tindlewick/strands.json

harness_start_x 3840x1080x24 || harness_fail "no X server"
harness_two_monitors
harness_start_compositor || harness_fail "picom did not start"
harness_start_dbus || harness_fail "no session bus"
mkdir -p "$(dirname "$settings")"
echo '{"rhythm": "steady", "welcomed": true}' >"$settings"

# Without EDIDs the displays are keyed by their numbers.
second=$("$tindlewick" --windows | sed -n 's/^  display \([0-9]*\) 1920x1080: .*/\1/p' | sed -n 2p)
[ -n "$second" ] || harness_fail "no second display in: $("$tindlewick" --windows)"

# The latest place of a traced control ("x y w h"), of the control panel ("panel") or the bar.
control() { grep "^Tindlewick $1: control .* $2\$" "$trace" | tail -n 1 | awk '{print $4, $5, $6, $7}'; }
edit_panels() { xdotool search --onlyvisible --name '^Tindlewick edit panel$'; }
# "x y w h" of a window.
geometry() {
  xdotool getwindowgeometry "$1" |
    sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p; s/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' | tr '\n' ' '
}
# The edit panels' places, sorted, one a line.
panel_places() { for w in $(edit_panels); do geometry "$w"; echo; done | sort -n; }

start_tindlewick
harness_wait_for sh -c "grep -q ' control .* Hang\$' '$trace'" || harness_fail "the control panel shows no Hang"
# The control panel moved onto the second display, so that the click on Hang leaves the pointer
# there: the window under Hang, once the window manager has placed it (until then the traced
# place can be one the window has left), tried again until it is there.
on_second() { read -r x _ <<<"$(control panel Hang)"; [ "$x" -gt 1920 ]; }
to_second() {
  local x y w h
  read -r x y w h <<<"$(control panel Hang)"
  move_window_at $((x + w / 2)) $((y + h / 2)) 2600 200
  sleep 0.3
  on_second
}
harness_wait_for to_second || harness_fail "the control panel did not move to the second display: $(control panel Hang)"
read -r x y w h <<<"$(control panel Hang)"
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1

two() { [ "$(edit_panels | wc -l)" -eq 2 ]; }
harness_wait_for two || harness_fail "not one edit panel per display: $(panel_places)"
[ "$(panel_places)" = "$(printf '0 0 1920 1080 \n1920 0 1920 1080 ')" ] ||
  harness_fail "the edit panels do not cover the displays: $(panel_places)"
bar=$(xdotool search --onlyvisible --name '^Tindlewick strand bar$' | head -n 1)
[ -n "$bar" ] || harness_fail "no bar"
read -r bx by bw bh <<<"$(geometry "$bar")"
[ "$bx" -ge 1920 ] && [ $((bx + bw)) -le 3840 ] || harness_fail "the bar is not on the pointer's display: $bx $by $bw $bh"
[ "$bw" -eq 790 ] || harness_fail "the bar is not 790 points wide: $bw"
under_pointer=$(for w in $(edit_panels); do read -r px _ <<<"$(geometry "$w")"; [ "$px" -eq 1920 ] && echo "$w"; done)
harness_wait_for sh -c "[ \"\$(xdotool getwindowfocus)\" = $under_pointer ]" ||
  harness_fail "the edit panel under the pointer does not have the keys: $(xdotool getwindowfocus), not $under_pointer"
shot editor-two-displays

# A strand drawn on the second display: its points are fractions of that display, its key the
# display's.
drag 2120 150 2820 180
stored() {
  python3 -c '
import json, sys
for s in json.load(open(sys.argv[1])):
    print(s["display"], " ".join("%.1f %.1f" % (p[0] * 1920, p[1] * 1080) for p in s["points"]))
' "$strands" 2>/dev/null
}
hung() { [ -n "$(stored)" ]; }
harness_wait_for hung || harness_fail "no strand stored after the drag on the second display"
read -r key x0 y0 x1 y1 <<<"$(stored)"
[ "$key" = "$second" ] || harness_fail "the strand is keyed to display $key, not to the second display $second"
awk -v a="$x0" -v b="$y0" -v c="$x1" -v d="$y1" 'BEGIN { exit !(a > 199 && a < 201 && b > 149 && b < 151 && c > 899 && c < 901 && d > 179 && d < 181) }' ||
  harness_fail "the strand is not stored as fractions of the second display: $(stored)"

# A display taken away while the editor is out closes it.
xrandr --delmonitor R >/dev/null || harness_fail "could not take the right monitor away"
closed() { [ -z "$(edit_panels)" ] && [ -z "$(xdotool search --onlyvisible --name '^Tindlewick strand bar$')" ]; }
harness_wait_for closed || harness_fail "the editor stayed out after a display was taken away: $(panel_places)"
stop_tindlewick
echo "ok"
