#!/usr/bin/env bash
# With no tray host the control panel is an ordinary window, and it takes the height of each page
# it shows, as the panel dropped from a tray icon does: Home, then each page opened from Home and
# left with its Back button. A page's own height is the height of the panel drawn on that page by
# `tindlewick --panel` (the page it opens on is the one stored under "panelPage").
#
# Controls are clicked by name from the panel's trace, which names the pages as they come.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
export TINDLEWICK_PANEL_TRACE=1

harness_start_x 1920x1080x24 || harness_fail "no X server"
harness_start_dbus || harness_fail "no session bus"
mkdir -p "$(dirname "$settings")"
base='"prefsVersion": 2, "welcomed": true, "santa": false, "snow": false, "lights": true, "dock": false, "clockCard": false,
 "adventCard": false, "notesCard": false, "recordPlayer": false, "snowman": false, "cabin": false'

# Each page's own height, in pixels: the panel drawn on that page.
declare -A fits
for page in home lights snow wallpapers settings; do
  echo "{$base, \"panelPage\": \"$page\"}" >"$settings"
  "$tindlewick" --panel "$HARNESS_DIR/$page.png" 2>>"$HARNESS_DIR/log" || harness_fail "no panel drawn on $page"
  fits[$page]=$(python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); print(struct.unpack('>II', d[16:24])[1])" "$HARNESS_DIR/$page.png")
  echo "$page: $((fits[$page])) pixels high"
done
[ "${fits[home]}" != "${fits[settings]}" ] || harness_fail "Home and Settings are equally high: nothing to tell apart"
echo "{$base}" >"$settings"

lines() { wc -l <"$trace"; }
said_after() { tail -n +"$2" "$trace" | grep -aq "^Tindlewick panel: $1\$"; }
start_tindlewick
harness_wait_for sh -c "xdotool search --onlyvisible --name '^Tindlewick\$' | grep -q ." ||
  harness_fail "no panel window at launch without a tray"
window=$(xdotool search --onlyvisible --name '^Tindlewick$' | head -n 1)
height() { xwininfo -id "$window" | awk '/Height:/ {print $2}'; }
fits_page() { [ "$(height)" = "${fits[$1]}" ]; }

# Clicks a control once the trace has shown it after line $2 (on the page shown since).
click_after() {
  traced_after() { tail -n +"$2" "$trace" | grep -aq "^Tindlewick panel: control .* $1\$"; }
  harness_wait_for traced_after "$1" "$2" || harness_fail "no control \"$1\" traced"
  panel_click "$1"
}

harness_wait_for fits_page home || harness_fail "the window is $(height) pixels high on Home, not ${fits[home]}"
from=1
declare -A rows=([lights]="Lights options" [snow]="Snow options" [wallpapers]="Wallpapers" [settings]="Settings")
for page in lights snow wallpapers settings; do
  at=$(lines)
  click_after "${rows[$page]}" "$from"
  harness_wait_for said_after "page $page" "$at" || harness_fail "no $page page"
  from=$at
  if ! harness_wait_for fits_page "$page"; then
    shot "no-tray-$page"
    harness_fail "the window is $(height) pixels high on $page, not ${fits[$page]}"
  fi
  shot "no-tray-$page"
  echo "$page: the window is $(height) pixels high"
  at=$(lines)
  click_after "Back" "$from"
  harness_wait_for said_after "page home" "$at" || harness_fail "Back did not lead from $page to Home"
  from=$at
  harness_wait_for fits_page home || harness_fail "the window is $(height) pixels high back on Home, not ${fits[home]}"
done
stop_tindlewick
echo "ok"
