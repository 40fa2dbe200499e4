#!/usr/bin/env bash
# Escape on a page of the panel dropped from the tray icon goes back to Home and leaves the panel
# open, also right after the click on Home that opened the page (that Home control, which had the
# keyboard, is gone with Home); Escape on Home then closes the panel. Every page reached from Home
# by a click: Lights, Snow, Wallpapers, Settings.
#
# The panel's state is read from its trace: the pages it shows, its controls (traced only while
# it shows), its grab and its closing.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
export TINDLEWICK_PANEL_TRACE=1

watch_desktop '{"prefsVersion": 2, "welcomed": true, "lights": true, "windowLights": true, "dock": false,
 "snow": true, "snowAmount": "light", "santa": false, "clockCard": false, "adventCard": false,
 "notesCard": false, "recordPlayer": false}'
harness_start_tray || harness_fail "trayer did not start"

lines() { wc -l <"$trace"; }
# Whether the trace has a line matching the pattern $1 after its line $2.
said_after() { tail -n +"$2" "$trace" | grep -aq "^Tindlewick panel: $1\$"; }
shown() { xdotool search --onlyvisible --name '^Tindlewick$' | grep -q .; }
hidden() { ! shown; }
# Clicks the icon and waits until the popup shows Home and holds the keyboard.
open_panel() {
  local from
  from=$(lines)
  eval "$(xdotool getwindowgeometry --shell "$(icon_window)")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
  harness_wait_for said_after "grab taken after [0-9]* ms" "$from" ||
    harness_fail "the popup did not take the keyboard: $(grep -a "panel:" "$trace" | tail -n 4)"
  harness_wait_for said_after "control .* Quit" "$from" || harness_fail "the popup shows no Home"
}

start_tindlewick
harness_wait_for has_icon || harness_fail "no icon in the tray"

for row in "Lights options:lights" "Snow options:snow" "Wallpapers:wallpapers" "Settings:settings"; do
  control=${row%:*} page=${row#*:}
  echo "== $control, then Escape"
  open_panel
  from=$(lines)
  panel_click "$control"
  harness_wait_for said_after "page $page" "$from" || harness_fail "\"$control\" did not open the $page page"
  harness_wait_for said_after "control .* Back" "$from" || harness_fail "the $page page shows no Back"
  from=$(lines)
  xdotool key Escape
  harness_wait_for said_after "page home" "$from" || harness_fail "Escape on the $page page did not go back to Home"
  # Home's controls are traced only while the panel shows.
  harness_wait_for said_after "control .* Quit" "$from" ||
    harness_fail "Escape on the $page page closed the panel: $(grep -a "panel:" "$trace" | tail -n 4)"
  said_after closed "$from" && harness_fail "the panel closed with Escape on the $page page"
  shown || harness_fail "no panel after Escape on the $page page"
  from=$(lines)
  xdotool key Escape
  harness_wait_for said_after closed "$from" || harness_fail "Escape on Home did not close the panel"
  harness_wait_for hidden || harness_fail "the panel still shows after Escape on Home"
done
stop_tindlewick
echo "ok"
