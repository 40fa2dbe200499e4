#!/usr/bin/env bash
# With no tray host at launch, the panel opens as a window; a tray host that starts later gets
# the icon; the panel's Quit button ends the program with status 0.
source "$(dirname "$0")/harness.sh"
tindlewick=$1
export TINDLEWICK_PANEL_TRACE=1
trace=$HARNESS_DIR/trace

harness_start_x 1920x1080x24
harness_start_dbus || harness_fail "no session bus"

harness_spawn sh -c 'exec "$0" 2>"$1"' "$tindlewick" "$trace"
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

# Quit sits at the right end of the panel's footer, where the trace says it is on the screen.
quit() { grep "^Tindlewick panel: control .* Quit\$" "$trace" | tail -n 1 | awk '{print $4, $5, $6, $7}'; }
harness_wait_for sh -c "grep -q '^Tindlewick panel: control .* Quit\$' '$trace'" || harness_fail "no Quit in the panel's trace"
sleep 0.5 # placed by the window manager, traced again
read -r x y w h <<<"$(quit)"
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
harness_wait_for sh -c "! kill -0 $first" || harness_fail "Quit did not end the program"
wait "$first"
status=$?
[ "$status" -eq 0 ] || harness_fail "Quit ended the program with status $status"
echo "ok"
