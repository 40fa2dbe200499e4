#!/usr/bin/env bash
# Strands on two displays (two RandR monitors on one X screen): a strand keyed to the second
# display hangs on it; when that display is taken away it moves to the first without the file
# being rewritten, and when the display comes back the strand returns to it.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"

harness_start_x 3840x1080x24 || harness_fail "no X server"
harness_two_monitors
harness_start_compositor || harness_fail "picom did not start"
harness_start_dbus || harness_fail "no session bus"
harness_start_tray || harness_fail "trayer did not start"

# Without EDIDs the displays are keyed by their numbers.
second=$("$tindlewick" --windows | sed -n 's/^  display \([0-9]*\) 1920x1080: .*/\1/p' | sed -n 2p)
[ -n "$second" ] || harness_fail "no second display in: $("$tindlewick" --windows)"

strands=$XDG_CONFIG_HOME/Tindlewick/strands.json
mkdir -p "$(dirname "$strands")"
printf '%s' '[{"bulbs":"classic","colors":"classic","display":"'"$second"'","id":"11111111-2222-3333-4444-555555555555","points":[[0.1,0.2],[0.3,0.35],[0.5,0.2]],"sag":0.4}]' >"$strands"
cp "$strands" "$HARNESS_DIR/seeded.json"
echo '{"rhythm": "steady"}' >"$settings"

# The strand's place on the left display, and the same place on the right one.
left="192 216 768 200"
right="2112 216 768 200"
on() {
  local counts
  read -r -a counts < <(colourful $left $right | tr '\n' ' ')
  if [ "$1" = left ]; then [ "${counts[0]}" -gt 300 ] && [ "${counts[1]}" -eq 0 ]
  else [ "${counts[0]}" -eq 0 ] && [ "${counts[1]}" -gt 300 ]; fi
}

start_tindlewick
harness_wait_for on right || harness_fail "the strand is not on the second display: $(colourful $left $right | tr '\n' ' ')"
shot strands-second-display

xrandr --delmonitor R >/dev/null || harness_fail "could not take the right monitor away"
harness_wait_for on left || harness_fail "with the second display gone the strand is not on the first: $(colourful $left $right | tr '\n' ' ')"
shot strands-moved-to-first
cmp -s "$strands" "$HARNESS_DIR/seeded.json" || harness_fail "the strands file was rewritten: $(cat "$strands")"

xrandr --setmonitor R 1920/508x1080/286+1920+0 none >/dev/null || harness_fail "could not add the right monitor back"
harness_wait_for on right || harness_fail "with the second display back the strand did not return: $(colourful $left $right | tr '\n' ' ')"
cmp -s "$strands" "$HARNESS_DIR/seeded.json" || harness_fail "the strands file was rewritten: $(cat "$strands")"
stop_tindlewick
echo "ok"
