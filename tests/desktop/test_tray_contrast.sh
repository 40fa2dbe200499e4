#!/usr/bin/env bash
# The tray icon can be seen on a dark panel and on a light one: embedded in tint2's tray on its
# packaged default (black) panel, at 100 % and at 200 %, and in trayer's light one, a good part
# of the icon's pixels stand apart from the panel's colour beside it.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"

# Nothing drawn near the panels but the icon: no Dock lights, snow or Santa.
watch_desktop '{"prefsVersion": 2, "welcomed": true, "rhythm": "steady", "santa": false, "snow": false, "dock": false}'

# Waits for the icon in the tray window of class $1, then for the icon to be drawn for the tray's
# colour (it is read within half a second of showing, and every 2 s), and checks how much of it
# stands out; $2 names the case.
check_icon() {
  local tray place
  tray=$(xdotool search --classname "^$1\$" | head -n 1)
  [ -n "$tray" ] || harness_fail "no $1 window"
  embedded() { [ -n "$(tray_icon_place "$tray")" ]; }
  harness_wait_for embedded || harness_fail "the icon did not join $1's tray"
  # Read again every 2 s: once it stands out, it stays so.
  standing() { place=$(tray_icon_place "$tray"); stands=$("$probe" contrast $place); [ "$stands" -ge 15 ]; }
  harness_wait_for standing
  place=$(tray_icon_place "$tray")
  shot "tray-$2"
  read -r x y w h <<<"$place"
  "$probe" grab "$HARNESS_DIR/tray-$2-zoom.png" $((x - 12)) $((y - 4)) $((w + 24)) $((h + 8)) 8
  [ -n "${TW_SHOTS:-}" ] && cp "$HARNESS_DIR/tray-$2-zoom.png" "$TW_SHOTS/"
  stands=$("$probe" contrast $place)
  echo "$2: icon at $place, $stands % of it stands out from the panel"
  [ "$stands" -ge 15 ] || harness_fail "the icon can hardly be seen on $2: $stands % of it stands out"
}

echo "== tint2, its packaged default panel: black"
harness_spawn tint2 -c /etc/xdg/tint2/tint2rc
panel=$HARNESS_LAST_PID
harness_wait_for sh -c 'xprop -root _NET_WORKAREA | grep -q "= 0, 0, 1280, 770"' || harness_fail "tint2 kept no space"
start_tindlewick
check_icon tint2 tint2

echo "== the same at 200 %"
stop_tindlewick
echo "Xft.dpi: 192" | xrdb -merge
start_tindlewick
check_icon tint2 tint2-200
stop_tindlewick
kill "$panel"
echo "Xft.dpi: 96" | xrdb -merge

echo "== trayer: light"
harness_start_tray || harness_fail "trayer did not start"
start_tindlewick
check_icon panel trayer
echo "ok"
