#!/usr/bin/env bash
# The popup's closing paths that need another client or a changing screen: another client holds
# the keyboard as the panel opens (a screen locker, a game), so the popup's grab fails and is
# tried again for half a second and given up, leaving the pointer's grab to close it on a press
# outside; a keyboard let go while the popup tries is taken, so that Escape reaches the popup; and the
# popup closes when the monitor it shows on is taken away. The panel's state is read from its
# trace.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
export TINDLEWICK_PANEL_TRACE=1

# Two monitors; the tray stands at the top right of the first, the left one.
harness_start_x 3840x1080x24 || harness_fail "no X server"
harness_two_monitors
harness_start_dbus || harness_fail "no session bus"
harness_start_pulse || harness_fail "no sound server"
harness_start_tray || harness_fail "trayer did not start"

mkdir -p "$(dirname "$settings")"
cat >"$settings" <<EOF2
{"prefsVersion": 2, "welcomed": true, "santa": false, "snow": false, "clockCard": false, "adventCard": false, "notesCard": false}
EOF2

harness_spawn xterm -geometry 80x20+300+500
harness_wait_for sh -c "xdotool search --onlyvisible --class '^XTerm$' | grep -q ." || harness_fail "no xterm"
xterm=$(xdotool search --onlyvisible --class '^XTerm$' | head -n 1)

icon_window() {
  local panel
  panel=$(xdotool search --classname '^panel$' | head -n 1)
  [ -n "$panel" ] && xwininfo -tree -id "$panel" | grep '("tindlewick" "Tindlewick")' | awk '{print $1}' | head -n 1
}
has_icon() { [ -n "$(icon_window)" ]; }
shown() { [ -n "$(xdotool search --onlyvisible --name '^Tindlewick$' | head -n 1)" ]; }
gone() { ! shown; }
count() { grep -c "^Tindlewick panel: $1" "$trace"; }
last() { grep "^Tindlewick panel: $1" "$trace" | tail -n 1; }
# The milliseconds of the last "grab $1 after N ms".
grab_ms() { last "grab $1 after" | sed -n 's/.* after \([0-9]*\) ms$/\1/p'; }
# The number of grabs taken or given up so far.
grabs() { count "grab \(taken\|given up\)"; }
click_icon() {
  eval "$(xdotool getwindowgeometry --shell "$(icon_window)")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
}
# Clicks the icon and waits for the panel's first paint.
open_panel() {
  local before
  before=$(count "opened in")
  click_icon
  harness_wait_for sh -c "[ \$(grep -c '^Tindlewick panel: opened in' '$trace') -gt $before ]" ||
    harness_fail "a click on the icon opened no panel: $(grep "panel:" "$trace" | tail -n 6)"
  harness_wait_for shown || harness_fail "no panel window"
}
# Another client takes the keyboard, for $1 ms or for good; its process id is in $holder.
hold_keys() {
  : >"$HARNESS_DIR/holder"
  harness_spawn sh -c 'exec "$0" holdkeys $1 >"$2"' "$probe" "${1:-}" "$HARNESS_DIR/holder"
  holder=$HARNESS_LAST_PID
  harness_wait_for grep -q '^holding' "$HARNESS_DIR/holder" || harness_fail "the probe could not take the keyboard"
}

start_tindlewick
harness_wait_for has_icon || harness_fail "no icon in the tray"
sleep 1

echo "== the keyboard held by another client for good"
hold_keys
grabs=$(grabs)
open_panel
harness_wait_for sh -c "[ \$(grep -c '^Tindlewick panel: grab \(taken\|given up\)' '$trace') -gt $grabs ]" || harness_fail "the grab was neither taken nor given up"
echo "$(last "grab ")"
ms=$(grab_ms "given up")
[ -n "$ms" ] || harness_fail "the grab took although another client held the keyboard: $(last "grab ")"
# Half a second of tries: not fewer; more only as far as a busy machine delays the last one.
[ "$ms" -ge 500 ] || harness_fail "the grab was given up after $ms ms, before half a second"
harness_figure "grab given up after" "$ms" ms 5000
sleep 0.5
shown || harness_fail "the panel closed by itself"
# Its pointer grab took: a press outside closes it.
xdotool mousemove 400 900 click 1
harness_wait_for gone || harness_fail "a press outside did not close the popup without its keyboard grab: $(grep "panel:" "$trace" | tail -n 6)"
kill "$holder"

echo "== the keyboard held until the popup is seen trying for it"
sleep 0.5
hold_keys
grabs=$(grabs)
seen=$(wc -l <"$trace")
click_icon
# Let go the moment the trace says the grab was refused: woken by the file's change, not by a
# poll, since the popup tries for half a second only.
timeout "$HARNESS_WAIT" grep -q -m 1 '^Tindlewick panel: grab refused' <(tail -n +$((seen + 1)) -f --pid=$$ "$trace") ||
  harness_fail "the popup did not find the keyboard held: $(grep "panel:" "$trace" | tail -n 6)"
kill "$holder"
harness_wait_for shown || harness_fail "no panel window"
harness_wait_for sh -c "[ \$(grep -c '^Tindlewick panel: grab \(taken\|given up\)' '$trace') -gt $grabs ]" || harness_fail "the grab was neither taken nor given up"
echo "$(last "grab ")"
ms=$(grab_ms taken)
[ -n "$ms" ] && [ "$ms" -gt 0 ] || harness_fail "the grab was not taken again once the keyboard was free: $(last "grab ")"
# Under its grab the popup keeps the keyboard: a window that asks for the focus does not close it.
xdotool windowactivate "$xterm" 2>/dev/null || xdotool windowfocus "$xterm"
sleep 1
shown || harness_fail "the popup closed under its own grab"
xdotool key Escape
harness_wait_for gone || harness_fail "Escape did not close the popup"

echo "== its monitor taken away"
sleep 0.5
open_panel
harness_wait_for grep -q "^Tindlewick panel: grab taken" "$trace" || harness_fail "no grab on a free keyboard"
closed=$(count "closed")
xrandr --delmonitor L >/dev/null || harness_fail "could not take the left monitor away"
harness_wait_for sh -c "[ \$(grep -c '^Tindlewick panel: closed' '$trace') -gt $closed ]" ||
  harness_fail "the popup stayed open when its monitor went: $(grep "panel:" "$trace" | tail -n 6)"
harness_wait_for gone || harness_fail "the popup's window still shows"
stop_tindlewick
echo "ok"
