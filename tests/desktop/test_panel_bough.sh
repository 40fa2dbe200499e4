#!/usr/bin/env bash
# The Dock's bough on tint2's packaged default panel (30 pixels at the bottom edge), at 100 % and
# at 200 %: the bough lies along the panel, just outside it, and the panel shows what it showed
# before Tindlewick started (its launcher, task button and clock), but for Tindlewick's own tray
# icon and the first rows at its top edge, where needle tips and the bough's shadow fall.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"

# Only the Dock's decoration: no window lights, snow or Santa.
watch_desktop '{"prefsVersion": 2, "welcomed": true, "rhythm": "steady", "santa": false, "snow": false, "windowLights": false}'

harness_spawn tint2 -c /etc/xdg/tint2/tint2rc
harness_wait_for sh -c 'xprop -root _NET_WORKAREA | grep -q "= 0, 0, 1280, 770"' || harness_fail "tint2 kept no space"
tint2=$(xdotool search --classname '^tint2$' | head -n 1)
# A window, so that the panel shows a task button.
harness_spawn xterm -geometry 60x10+300+200
harness_wait_for xdotool search --classname '^xterm$' || harness_fail "no xterm"
sleep 1

dock_is() { [ "$(traced dock)" = "$1" ]; }
embedded() { [ -n "$(tray_icon_place "$tint2")" ]; }

# $1: the display's scale, $2: the case's name.
check_bough() {
  local s=$1 name=$2 edge rest whole above icon_rest icon_whole
  "$probe" grab "$HARNESS_DIR/bare-$name.png"
  [ -n "${TW_SHOTS:-}" ] && cp "$HARNESS_DIR/bare-$name.png" "$TW_SHOTS/"
  start_tindlewick
  harness_wait_for dock_is bottom || harness_fail "no Dock chain on the $name panel: $(tail -n 1 "$trace")"
  harness_wait_for embedded || harness_fail "no tray icon in the panel"
  # The panel (rows 770 to 799), its first 3 points, the rest of it, and 1 to 5 points above it.
  edge=$((3 * s))
  # Painted over: more than 64 off in some channel. The bulbs' soft glow, through which the
  # panel shows, changes its top rows by less.
  measure() {
    read -r x y w h <<<"$(tray_icon_place "$tint2")"
    read -r whole rest above icon_whole icon_rest < <("$probe" changed "$HARNESS_DIR/bare-$name.png" 64 \
      0 770 1280 30 0 $((770 + edge)) 1280 $((30 - edge)) 40 $((770 - 5 * s)) 1200 $((4 * s)) \
      $((x - 2)) 770 $((w + 4)) 30 $((x - 2)) $((770 + edge)) $((w + 4)) $((30 - edge)) | tr '\n' ' ')
  }
  drawn() { measure; [ "$above" -ge $((1200 * 4 * s / 4)) ]; }
  harness_wait_for drawn || harness_fail "no bough along the $name panel: $above pixels above it changed"
  # The bough drawn whole, the icon in its place: measured again for the panel's pixels.
  harness_wait_for embedded || harness_fail "no tray icon in the panel"
  measure
  shot "bough-$name"
  # Tindlewick's own icon is not the bough.
  whole=$((whole - icon_whole))
  rest=$((rest - icon_rest))
  echo "$name: panel pixels changed: $whole in all, $rest below its first $edge rows; $above of the band above it"
  [ "$rest" -le $((1280 * (30 - edge) / 100)) ] ||
    harness_fail "the bough covers the $name panel: $rest of its pixels below its first $edge rows changed"
  [ "$whole" -le $((1280 * 30 * 3 / 100)) ] || harness_fail "the bough covers the $name panel: $whole of its pixels changed"
  [ "$above" -ge $((1200 * 4 * s / 4)) ] || harness_fail "no bough along the $name panel: $above pixels above it changed"
  stop_tindlewick
  harness_wait_for sh -c "! xwininfo -tree -id $tint2 | grep -q tindlewick" || harness_fail "the icon stayed in the tray"
  sleep 0.5
}

echo "== 100 %"
check_bough 1 default
echo "== 200 %"
echo "Xft.dpi: 192" | xrdb -merge
check_bough 2 default-200
echo "ok"
