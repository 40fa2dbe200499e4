#!/usr/bin/env bash
# The Dock's lights on a real desktop: with a panel (tint2) at the bottom edge, Tindlewick hangs
# its Dock chain along the panel's top edge; the panel moved to the left edge (tint2 restarted
# with another configuration) gets the chain along its right side, within the Dock's relocation
# cadence; with no panel there is no Dock chain and Tindlewick carries on.
#
# The engine's state is read from its trace ("dock bottom", "dock left", "dock none").
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"

harness_start_x 1280x800x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
harness_start_dbus || harness_fail "no session bus"


panel_config() {
  local name=$1
  shift
  { echo "panel_items = TC"; printf '%s\n' "$@"; } >"$HARNESS_DIR/$name.tint2rc"
}
panel_config bottom "panel_size = 100% 40" "panel_position = bottom center horizontal" "strut_policy = follow_size"
panel_config left "panel_size = 100% 40" "panel_position = center left vertical" "strut_policy = follow_size"
panel=
start_panel() {
  harness_spawn tint2 -c "$HARNESS_DIR/$1.tint2rc"
  panel=$HARNESS_LAST_PID
  harness_wait_for sh -c 'xprop -root _NET_WORKAREA | grep -q "= 0, 0, 1280, 760\|= 40, 0, 1240, 800"' ||
    harness_fail "tint2 reserved no space at the $1 edge: $(xprop -root _NET_WORKAREA)"
}
stop_panel() {
  kill "$panel"
  harness_wait_for sh -c "! kill -0 $panel" || harness_fail "tint2 did not end"
  harness_wait_for sh -c 'xprop -root _NET_WORKAREA | grep -q "= 0, 0, 1280, 800"' ||
    harness_fail "the panel's space was not given back: $(xprop -root _NET_WORKAREA)"
}

# Where the chain hangs: above the bottom panel's top edge (y 760), and right of the left
# panel's right edge (x 40), where the bough and its upright bulbs stand out into the screen.
# The bottom band leaves out the corner a chain on the left panel reaches down to.
above_bottom="120 700 1160 70"
beside_left="30 0 80 800"
# Away from any Dock and from the middle, where the program's own small window shows.
desk="760 440 400 200"

mkdir -p "$(dirname "$settings")"
cat >"$settings" <<EOF
{"prefsVersion": 2, "welcomed": true, "rhythm": "steady", "santa": false, "recordPlayer": false, "cabin": false, "snow": false, "windowLights": false}
EOF

echo "== a panel at the bottom edge gets the Dock chain along its top edge"
start_panel bottom
sleep 0.5
read -r base_bottom base_left base_desk < <(colourful $above_bottom $beside_left $desk | tr '\n' ' ')
shot bottom-bare
start_tindlewick
dock_is() { [ "$(traced dock)" = "$1" ]; }
harness_wait_for dock_is bottom || harness_fail "no Dock chain at the bottom; the engine says: $(tail -n 1 "$trace")"
lit_bottom() { read -r on_bottom on_desk < <(colourful $above_bottom $desk | tr '\n' ' '); [ $((on_bottom - base_bottom)) -gt 400 ]; }
harness_wait_for lit_bottom || harness_fail "few lit bulbs along the panel: $base_bottom -> $on_bottom"
[ $((on_desk - base_desk)) -lt 10 ] || harness_fail "the Dock overlay drew on the desktop: $base_desk -> $on_desk"
shot bottom
# Lit bulbs all along the panel, not in one place: each fifth of its length has some.
for i in 0 1 2 3 4; do
  n=$(colourful $((i * 256)) 700 256 70)
  [ "$n" -gt 40 ] || harness_fail "no lit bulbs in fifth $i of the panel ($n coloured pixels)"
done

echo "== the panel moves to the left edge: the chain follows it there"
stop_panel
start_panel left
# A change of the work area is a display change, which has the Dock located at once; the
# relocation cadence (at most 2.5 s) bounds it in any case.
moved_at=$(date +%s.%N)
harness_wait_for dock_is left || harness_fail "no Dock chain at the left; the engine says: $(tail -n 1 "$trace")"
harness_figure "chain at the left edge after the panel moved" "$(awk -v a="$moved_at" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')" s 30
read_left() { read -r on_bottom on_left on_desk < <(colourful $above_bottom $beside_left $desk | tr '\n' ' '); }
lit_left() { read_left; [ $((on_left - base_left)) -gt 400 ]; }
harness_wait_for lit_left || harness_fail "few lit bulbs along the left panel: $base_left -> $on_left"
gone_bottom() { read_left; [ "$on_bottom" -lt $((base_bottom + 20)) ]; }
harness_wait_for gone_bottom || harness_fail "bulbs stayed at the bottom: $base_bottom -> $on_bottom"
shot left
[ $((on_desk - base_desk)) -lt 10 ] || harness_fail "the Dock overlay drew on the desktop: $base_desk -> $on_desk"

echo "== no panel: no Dock chain, and Tindlewick runs on"
stop_panel
harness_wait_for dock_is none || harness_fail "the Dock chain stayed without a panel: $(tail -n 1 "$trace")"
unlit() { read -r on_bottom on_left < <(colourful $above_bottom $beside_left | tr '\n' ' '); [ "$on_left" -lt 10 ] && [ "$on_bottom" -lt 10 ]; }
harness_wait_for unlit || harness_fail "bulbs left on screen: $on_bottom, $on_left"
shot none
kill -0 "$running" || harness_fail "Tindlewick ended without a panel"
sleep 2
dock_is none || harness_fail "a Dock chain came without a panel: $(tail -n 1 "$trace")"
grep -iq 'error\|failed' "$trace" && harness_fail "Tindlewick reported trouble: $(grep -i 'error\|failed' "$trace")"
echo "ok"
