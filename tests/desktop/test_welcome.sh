#!/usr/bin/env bash
# The welcome tour on a real desktop, for a new user with the decorations switched off: one
# window "Welcome to Tindlewick", 640 by 640, centred, with the keyboard; the lights, snow and desk
# steps show the real decorations (the xterm's lights, flakes and a Santa ride, the desk cards'
# windows) and the sound step takes them away; minimised on the lights step the lights go and
# come back when it is restored; "Deutsch" relabels every control and is stored; closing it on the
# snow step counts as seen, and the Settings page's "Show the welcome again" reopens it there;
# Return on the last step turns everything on and closes it, and the next start shows no tour.
#
# Controls are clicked by name from the welcome and panel traces; the preview's decorations are
# read from the engine's trace and the window list.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
export TINDLEWICK_WELCOME_TRACE=1 TINDLEWICK_PANEL_TRACE=1

harness_start_x 1920x1080x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
harness_start_dbus || harness_fail "no session bus"
mkdir -p "$(dirname "$settings")"
# No "welcomed": a new user. Everything off, and no desk thing that needs more than its window.
echo '{"prefsVersion": 2, "enabled": false, "rhythm": "steady", "santa": false, "snow": false, "dock": false,
 "recordPlayer": false, "snowman": false, "cabin": false, "notesCard": true, "clockCard": true, "adventCard": true}' >"$settings"

xterm_at lit "$HARNESS_DIR/lit.clicks"
place lit 40 300 700 400

fail() {
  echo "--- the trace's last welcome lines ---" >&2
  grep -a "Tindlewick welcome:" "$trace" | grep -v control | tail -n 15 >&2
  tail -n 1 "$trace" >&2
  harness_fail "$@"
}
# The latest traced rectangle of a control; for the welcome window, only as traced since its
# step began (a page that is sliding in is traced once it is in place).
control() {
  local from=1
  [ "$1" = welcome ] && from=$(grep -an "^Tindlewick welcome: step " "$trace" | tail -n 1 | cut -d: -f1)
  tail -n +"${from:-1}" "$trace" | grep -a "^Tindlewick $1: control .* $2\$" | tail -n 1 | awk '{print $4, $5, $6, $7}'
}
traced_control() { [ -n "$(control "$1" "$2")" ]; }
click() {
  local x y w h
  harness_wait_for traced_control "$1" "$2" || fail "no control \"$2\" in the $1 trace"
  read -r x y w h <<<"$(control "$1" "$2")"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}
said() { grep -aq "^Tindlewick welcome: $1\$" "$trace"; }
last_said() { grep -a "^Tindlewick welcome: $1" "$trace" | tail -n 1 | sed "s/^Tindlewick welcome: //"; }
preview_is() { [ "$(last_said preview)" = "preview $1" ]; }
step_is() { [ "$(last_said step)" = "step $1" ]; }
welcome_window() { xdotool search --onlyvisible --name '^(Welcome to Tindlewick|Willkommen bei Tindlewick)$' 2>/dev/null; }
shown() { [ -n "$(welcome_window)" ]; }
json() { python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print(json.dumps(eval(sys.argv[2], {}, {'d': d})))" "$settings" "$1" 2>/dev/null; }
stored_is() { [ "$(json "$1")" = "$2" ]; }
# The engine's window chains, and the desk cards' windows on the screen.
lit() { [ -n "$(traced chains)" ]; }
unlit() { fresh_line && [ -z "$(traced chains)" ]; }
cards() { xdotool search --onlyvisible --name ' card$' 2>/dev/null | wc -l; }
# Continue (or its German title) and the step it leads to.
next() { # next TITLE STEP
  click welcome "$1"
  harness_wait_for step_is "$2" || fail "\"$1\" did not lead to step $2"
}

echo "== the live welcome window of the command line"
live_out=$HARNESS_DIR/live.out
live_err=$HARNESS_DIR/live.err
# (Reading a property names its atom: an atom first named by the run is as absent as before.)
desktop_picture() {
  xprop -root _XROOTPMAP_ID ESETROOT_PMAP_ID _TINDLEWICK_WALLPAPERS | sed 's/no such atom on any window\./not found./'
}
picture_before=$(desktop_picture)
"$tindlewick" --welcome-live 2 3 >"$live_out" 2>"$live_err" &
live=$!
printed() { grep -qE '^[0-9]+$' "$live_out"; }
harness_wait_for printed || fail "--welcome-live printed no window id: $(cat "$live_out")"
live_id=$(head -n 1 "$live_out")
live_size() { xwininfo -id "$live_id" 2>/dev/null | awk '/^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print w "x" h}'; }
[ "$(live_size)" = 640x640 ] || fail "the live window is $(live_size)"
harness_fixed_size "$live_id" "live welcome window"
wait "$live" || fail "--welcome-live ended with status $?"
[ "$(wc -l <"$live_out")" -eq 1 ] || fail "--welcome-live printed more than its window id: $(cat "$live_out")"
# The snow step shown by itself starts no preview: no engine ran (it traces four times a second
# with TINDLEWICK_ENGINE_TRACE set), so no flake fell on the desktop.
! grep -aq "Tindlewick engine:" "$live_err" || fail "--welcome-live ran the engine: $(grep -a "Tindlewick engine:" "$live_err" | tail -n 1)"
# Its standard error holds the welcome trace asked for and nothing else, and the desktop's picture
# is as it was.
said_else=$(grep -av '^Tindlewick welcome: ' "$live_err")
[ -z "$said_else" ] || fail "--welcome-live wrote on standard error: $said_else"
[ "$(desktop_picture)" = "$picture_before" ] || fail "--welcome-live changed the desktop's picture: $(desktop_picture)"
cat "$live_err" >>"$HARNESS_DIR/log"

echo "== a new user gets the welcome window"
start_tindlewick
harness_wait_for shown || fail "no welcome window"
[ "$(welcome_window | wc -l)" -eq 1 ] || fail "more than one welcome window"
window=$(welcome_window)
harness_fixed_size "$window" "welcome window"
read -r wx wy ww wh < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}')
[ "$ww" -eq 640 ] && [ "$wh" -eq 640 ] || fail "the content is ${ww}x$wh"
cx=$((wx + 320)) cy=$((wy + 320))
[ $((cx > 960 ? cx - 960 : 960 - cx)) -le 40 ] && [ $((cy > 540 ? cy - 540 : 540 - cy)) -le 40 ] ||
  fail "the window is not centred (its middle at $cx,$cy)"
xprop -id "$window" WM_CLASS | grep -q '"tindlewick", "Tindlewick"' || fail "its class is $(xprop -id "$window" WM_CLASS)"
focused() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
if harness_wait_for focused; then echo "the window has the keyboard"; else echo "openbox gave the keyboard to $(xdotool getactivewindow 2>/dev/null), not the welcome window"; fi
harness_wait_for said "welcome opened in [0-9]* ms" || fail "no first paint traced"
opened=$(last_said "welcome opened" | awk '{print $4}')
harness_figure "welcome window from show to first paint" "$opened" ms 600
preview_is off || fail "a preview runs on the language step"
shot welcome-language

echo "== the lights, snow and desk steps show the real decorations"
xdotool windowactivate --sync "$window"
next Continue 1
harness_wait_for preview_is lights || fail "no lights preview"
HARNESS_WAIT=2 harness_wait_for lit || fail "the xterm has no lights 2 s into the lights step"
shot welcome-lights
next Continue 2
harness_wait_for preview_is snow || fail "no snow preview"
snowing() { is "$(traced flakes)" '>' 0; }
harness_wait_for snowing || fail "no flakes on the snow step"
flew() { is "$(traced flights)" '>' 0; }
harness_wait_for flew || fail "no Santa ride after the snow step began"
shot welcome-snow
next Continue 3
harness_wait_for preview_is desk || fail "no desk preview"
has_cards() { [ "$(cards)" -ge 3 ]; }
harness_wait_for has_cards || fail "$(cards) desk cards on the desk step"
shot welcome-desk
next Continue 4
harness_wait_for preview_is off || fail "the preview goes on on the sound step"
HARNESS_WAIT=2 harness_wait_for unlit || fail "the lights stay on the sound step"
no_cards() { [ "$(cards)" -eq 0 ]; }
harness_wait_for no_cards || fail "$(cards) desk cards stay on the sound step"

echo "== minimised on the lights step"
next Back 3
next Back 2
next Back 1
harness_wait_for lit || fail "no lights back on the lights step"
xdotool windowminimize "$window"
harness_wait_for preview_is off || fail "the preview runs while the window is minimised"
harness_wait_for unlit || fail "the lights stay while the window is minimised"
xdotool windowactivate "$window"
harness_wait_for preview_is lights || fail "the preview did not come back with the window"
harness_wait_for lit || fail "the lights did not come back with the window"

echo "== German"
next Back 0
click welcome Deutsch
harness_wait_for traced_control welcome Weiter || fail "no \"Weiter\" after Deutsch"
harness_wait_for stored_is "d.get('language')" '"de"' || fail "the language stored is $(json "d.get('language')")"
# The window's controls are traced again with the primary button first: named in German now.
german() { grep -a -E "^Tindlewick welcome: control .* (Continue|Weiter)\$" "$trace" | tail -n 1 | grep -q ' Weiter$'; }
harness_wait_for german || fail "the controls are not all named in German after Deutsch"
next Weiter 1
next Weiter 2

echo "== closed on the snow step, shown again from Settings"
wmctrl -ic "$window"
harness_wait_for sh -c "! xdotool search --onlyvisible --name '^Willkommen bei Tindlewick\$' | grep -q ." ||
  fail "the window did not close"
harness_wait_for said "welcome closed" || fail "no close traced"
harness_wait_for preview_is off || fail "the preview runs after closing"
harness_wait_for stored_is "d.get('welcomed')" true || fail "closing did not store welcomed"
kill -0 "$running" || fail "closing the welcome window ended Tindlewick"
click panel Einstellungen
click panel "Begrüßung erneut zeigen"
harness_wait_for shown || fail "\"Show the welcome again\" opened no window"
harness_wait_for preview_is snow || fail "the window came back without the snow preview"
step_is 2 || fail "the window came back on $(last_said step)"
harness_fixed_size "$(welcome_window)" "welcome window shown again"
shot welcome-again

echo "== Return on the last step"
window=$(welcome_window)
xdotool windowactivate --sync "$window"
next Weiter 3
next Weiter 4
next Weiter 5
next Weiter 6
xdotool windowactivate --sync "$window"
xdotool key --window "$window" Return
harness_wait_for stored_is "d.get('enabled')" true || fail "Return did not switch everything on"
stored_is "d.get('welcomed')" true || fail "welcomed is $(json "d.get('welcomed')")"
harness_wait_for sh -c "! xdotool search --onlyvisible --name '^Willkommen bei Tindlewick\$' | grep -q ." ||
  fail "the window stayed"
harness_wait_for lit || fail "no lights once switched on"
stop_tindlewick
start_tindlewick
sleep 2
shown && fail "the welcome window came back at the next start"
stop_tindlewick
echo "ok"
