#!/usr/bin/env bash
# Two monitors side by side on one X screen, made with RandR as a desktop with two monitors
# shows them, and a panel (tint2) along the bottom of one or the other: each display keeps only
# what the panel on it takes free, "tindlewick --windows" finds the Dock and decorates windows
# on both monitors, and a running Tindlewick hangs its Dock lights along the panel wherever it
# stands, with chains on the windows of both monitors.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
tests=${TW_DESKTOP_TESTS:-$(dirname "$1")/tests/tw_desktop_tests}

harness_start_x 3840x1080x24 || harness_fail "no X server"
harness_two_monitors
xrandr --listmonitors | grep -q '^Monitors: 2$' || harness_fail "not two monitors: $(xrandr --listmonitors)"

export TW_PANEL_CONFIGS=$HARNESS_DIR/panels
mkdir -p "$TW_PANEL_CONFIGS"
panel_config() {
  printf '%s\n' "panel_items = TC" "panel_size = 100% 40" "panel_position = bottom center horizontal" \
    "strut_policy = follow_size" "panel_monitor = $2" >"$TW_PANEL_CONFIGS/$1.tint2rc"
}
panel_config left 1
panel_config right 2

echo "== the displays and the Dock locator"
"$tests" --gtest_filter='TwoMonitors.*' || harness_fail "the two-monitor tests failed"

panel=
start_panel() {
  harness_spawn tint2 -c "$TW_PANEL_CONFIGS/$1.tint2rc"
  panel=$HARNESS_LAST_PID
  # The partial strut names the columns along the bottom that the panel keeps.
  harness_wait_for sh -c "xprop -id \$(xdotool search --classname '^tint2\$' | head -n 1) _NET_WM_STRUT_PARTIAL | grep -q '$2\$'" ||
    harness_fail "tint2 kept no space along the bottom of the $1 monitor"
}
stop_panel() {
  kill "$panel"
  harness_wait_for sh -c "! kill -0 $panel" || harness_fail "tint2 did not end"
}

xterm_at() {
  harness_spawn xterm -bg '#505050' -fg '#505050' -geometry "$1"
  local id
  id=$(xdotool search --sync --pid "$HARNESS_LAST_PID" | head -n 1)
  harness_wait_for sh -c "xprop -id $id _NET_FRAME_EXTENTS | grep -q =" || harness_fail "xterm $1 not managed"
  echo "$id"
}
left=$(xterm_at 100x30+200+200)
right=$(xterm_at 100x30+2300+200)

echo "== --windows"
for side in left right; do
  if [ $side = left ]; then start_panel left '0, 1919'; else start_panel right '1920, 3839'; fi
  out=$("$tindlewick" --windows 2>"$HARNESS_DIR/stderr") || harness_fail "status $? from --windows: $(cat "$HARNESS_DIR/stderr")"
  echo "$out"
  first=$(sed -n '2s/^  display \([0-9]*\) 1920x1080: desktop$/\1/p' <<<"$out")
  second=$(sed -n '3s/^  display \([0-9]*\) 1920x1080: desktop$/\1/p' <<<"$out")
  [[ -n $first && -n $second ]] || harness_fail "not two desktop displays in:
$out"
  grep -qx "  lights on window $left at .* on display $first" <<<"$out" || harness_fail "no lights on the left xterm"
  grep -qx "  lights on window $right at .* on display $second" <<<"$out" || harness_fail "no lights on the right xterm"
  if [ $side = left ]; then
    want="Its lights go at 1,1041 1917x31, along the bottom of display $first"
  else
    want="Its lights go at 1921,1041 1917x31, along the bottom of display $second"
  fi
  grep -qx "$want" <<<"$out" || harness_fail "the Dock on the $side monitor was not found:
$out"
  stop_panel
done

echo "== a running Tindlewick"
harness_start_compositor || harness_fail "picom did not start"
harness_start_dbus || harness_fail "no session bus"
mkdir -p "$(dirname "$settings")"
cat >"$settings" <<EOF
{"prefsVersion": 2, "welcomed": true, "rhythm": "steady", "santa": false, "recordPlayer": false, "cabin": false, "snow": false, "frontOnly": false}
EOF
# Just above each panel's top edge (y 1040), where the bough and its bulbs stand, clear of the
# xterms; and each xterm's top edge, where its chain hangs.
above_left="40 990 1840 50"
above_right="1960 990 1840 50"
read -r lx ly lw lh <<<"$(xwininfo -id "$left" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} END {print x, y, w, 1}')"
read -r rx ry rw rh <<<"$(xwininfo -id "$right" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} END {print x, y, w, 1}')"
top_left="$lx $((ly - 60)) $lw 120"
top_right="$rx $((ry - 60)) $rw 120"

start_panel left '0, 1919'
start_tindlewick
chains_on_both() { local c; c=$(traced chains); has_id "$c" "$left" && has_id "$c" "$right"; }
has_id() { [[ ",$1," == *",$2,"* ]]; }
dock_is() { [ "$(traced dock)" = "$1" ]; }
harness_wait_for chains_on_both || harness_fail "no chains on both xterms: $(tail -n 1 "$trace")"
harness_wait_for dock_is bottom || harness_fail "no Dock chain: $(tail -n 1 "$trace")"
lit_left() {
  read -r on_left on_right chain_left chain_right < <(colourful $above_left $above_right $top_left $top_right | tr '\n' ' ')
  [ "$on_left" -gt 400 ] && [ "$chain_left" -gt 100 ] && [ "$chain_right" -gt 100 ]
}
harness_wait_for lit_left || harness_fail "few lit bulbs along the left panel ($on_left) or the xterms ($chain_left, $chain_right)"
shot two-left
[ "$on_right" -lt 20 ] || harness_fail "lit bulbs above the right monitor's bottom without a panel: $on_right"
[ "$chain_left" -gt 100 ] || harness_fail "few lit bulbs on the left xterm: $chain_left"
[ "$chain_right" -gt 100 ] || harness_fail "few lit bulbs on the right xterm: $chain_right"

echo "== the panel moves to the right monitor: the Dock lights follow it"
stop_panel
start_panel right '1920, 3839'
moved() { read -r l r < <(colourful $above_left $above_right | tr '\n' ' '); [ "$r" -gt 400 ] && [ "$l" -lt 20 ]; }
harness_wait_for moved || { shot two-right; harness_fail "the Dock lights did not follow the panel: $(colourful $above_left $above_right | tr '\n' ' ')"; }
shot two-right
dock_is bottom || harness_fail "no Dock chain: $(tail -n 1 "$trace")"
chains_on_both || harness_fail "the chains went: $(tail -n 1 "$trace")"
echo "ok"
