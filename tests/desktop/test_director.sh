#!/usr/bin/env bash
# The director panel on a real desktop of two monitors, the left one primary, while an xterm has
# the keyboard: the "director" cue opens one utility window "Estudio de grabación", kept above,
# on every workspace, 392 points wide, centred on the other monitor, with the target set to the
# primary; the xterm keeps the keyboard through the opening and through clicks on the panel; the
# clicks run their cues, and the desk switch "Notas", brought into view by the wheel, shows and
# hides the notes card; the panel comes back where it was moved, after a close and after
# Tindlewick is ended and started again. The panel's controls and its openings come from the
# director's trace, Santa's ride from the engine's.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
export TINDLEWICK_DIRECTOR_TRACE=1

harness_start_x 3840x1080x24 || harness_fail "no X server"
harness_two_monitors
harness_start_compositor || harness_fail "picom did not start"
harness_start_dbus || harness_fail "no session bus"
harness_start_tray || harness_fail "trayer did not start"
mkdir -p "$(dirname "$settings")"
echo '{"prefsVersion": 2, "welcomed": true, "lights": false, "santa": false, "snow": false, "snowSettles": false,
 "clockCard": false, "adventCard": false, "notesCard": false, "recordPlayer": false, "snowman": false}' >"$settings"

harness_spawn xterm -geometry 80x20+300+500
harness_wait_for sh -c "xdotool search --onlyvisible --class '^XTerm$' | grep -q ." || harness_fail "no xterm"
xterm=$(xdotool search --onlyvisible --class '^XTerm$' | head -n 1)
xdotool windowactivate --sync "$xterm"
keyboard_with_xterm() { [ "$(xdotool getwindowfocus)" = "$xterm" ]; }
harness_wait_for keyboard_with_xterm || harness_fail "the xterm never had the keyboard"

start_tindlewick
stored() { grep -o "\"$1\": [^,}]*" "$settings" | head -n 1 | sed 's/.*: //'; }
director() { xdotool search --onlyvisible --name '^Estudio de grabación$' 2>/dev/null; }
opened() { [ "$(director | wc -l)" -eq 1 ]; }
openings() { grep -c '^Tindlewick director: director opened in' "$trace"; }

open_by_cue() {
  local before
  before=$(openings)
  "$tindlewick" lumvine://cue/director || harness_fail "the director cue did not reach Tindlewick"
  harness_wait_for sh -c "[ \$(grep -c '^Tindlewick director: director opened in' '$trace') -gt $before ]" ||
    harness_fail "the cue opened no panel: $(grep director: "$trace" | tail -n 5)"
  harness_wait_for opened || harness_fail "no one window named Estudio de grabación"
  panel=$(director)
  harness_fixed_size "$panel" panel
}

echo "== the cue opens the panel above, on every workspace, without the keyboard"
open_by_cue
ms=$(grep '^Tindlewick director: director opened in' "$trace" | head -n 1 | sed 's/.* in \([0-9]*\) ms/\1/')
harness_figure "director's first opening" "$ms" ms 400
props=$(xprop -id "$panel")
echo "$props" | grep -q '_NET_WM_WINDOW_TYPE(ATOM) = .*_NET_WM_WINDOW_TYPE_UTILITY' || harness_fail "not a utility window: $props"
echo "$props" | grep -q '_NET_WM_STATE(ATOM) = .*_NET_WM_STATE_ABOVE' || harness_fail "not kept above: $props"
echo "$props" | grep -q '_NET_WM_DESKTOP(CARDINAL) = 4294967295' || harness_fail "not on every workspace: $props"
echo "$props" | grep -q 'WM_CLASS(STRING) = "tindlewick", "Tindlewick"' || harness_fail "wrong class: $props"
echo "$props" | grep -q 'WM_TAKE_FOCUS' && harness_fail "it offers to take the keyboard: $props"
eval "$(xdotool getwindowgeometry --shell "$panel")"
[ "$WIDTH" -eq 392 ] || harness_fail "the panel is $WIDTH wide"
# Centred on the right monitor, the other than the primary (its title bar above).
[ $((X + WIDTH / 2)) -ge 2800 ] && [ $((X + WIDTH / 2)) -le 2960 ] || harness_fail "not centred on the right monitor: x $X"
grep -q '^Tindlewick director: target [0-9]' "$trace" || harness_fail "the first opening set no target"
grep -q '^Tindlewick director: target none' "$trace" && harness_fail "the picker changed the target by itself"
harness_wait_for keyboard_with_xterm || harness_fail "the panel took the keyboard on opening"
harness_wait_for sh -c "grep -q '\"directorOpen\": true' '$settings'" || harness_fail "directorOpen was not stored"
first_x=$X first_y=$Y

# A control's centre from the director's trace, by its name.
control_centre() {
  grep "^Tindlewick director: control .* $1\$" "$trace" | tail -n 1 |
    awk '{ printf "%d %d\n", $4 + $6 / 2, $5 + $7 / 2 }'
}
press() {
  local at
  harness_wait_for sh -c "grep -q '^Tindlewick director: control .* $1\$' '$trace'" || harness_fail "no control $1 traced"
  at=$(control_centre "$1")
  # shellcheck disable=SC2086
  xdotool mousemove $at click 1
}

echo "== a click on Papá Noel while the xterm types"
press "Papá Noel"
flying() { local s; s=$(traced santa); [ -n "$s" ] && [ "$s" != none ]; }
harness_wait_for flying || harness_fail "no ride after the click: $(tail -n 1 "$trace")"
keyboard_with_xterm || harness_fail "the click took the keyboard from the xterm"

echo "== Ventisca switches the snow on at the blizzard amount"
press "Ventisca"
harness_wait_for sh -c "grep -q '\"snowAmount\": \"blizzard\"' '$settings'" || harness_fail "no blizzard: $(cat "$settings")"
for key in snow snowSettles; do [ "$(stored $key)" = true ] || harness_fail "$key is $(stored $key)"; done
# The master switch was on, and stays so (unwritten, or true).
[ "$(stored enabled)" != false ] || harness_fail "the master switch is off"

echo "== Armarlo builds the snowman"
press "Armarlo"
harness_within 12 sh -c "grep -q '\"snowmanStage\": 10' '$settings'" || harness_fail "the snowman was not built: $(stored snowmanStage)"
keyboard_with_xterm || harness_fail "the clicks took the keyboard from the xterm"

echo "== Notas, below the fold: the wheel brings it up, a click shows the notes card, another hides it"
eval "$(xdotool getwindowgeometry --shell "$panel")"
panel_top=$Y panel_bottom=$((Y + HEIGHT))
# The switch's last traced place lies whole inside the panel (the trace follows the scroll).
notes_in_view() {
  local line
  line=$(grep '^Tindlewick director: control .* Notas$' "$trace" | tail -n 1)
  [ -n "$line" ] && echo "$line" | awk -v top="$panel_top" -v bottom="$panel_bottom" '{ exit !($5 >= top && $5 + $7 <= bottom) }'
}
notes_in_view && harness_fail "Notas was in view before any scroll: the test would show nothing"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
scroll_down() { xdotool click --repeat 5 --delay 30 5; notes_in_view; }
harness_wait_for scroll_down || harness_fail "the wheel never brought Notas into view: $(grep 'Notas$' "$trace" | tail -n 1)"
notes_card() { xdotool search --name '^notes card$' 2>/dev/null | head -n 1; }
card_viewable() { local w; w=$(notes_card); [ -n "$w" ] && xwininfo -id "$w" | grep -q 'Map State: IsViewable'; }
card_gone() { local w; w=$(notes_card); [ -z "$w" ] || ! xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable'; }
card_gone || harness_fail "the notes card shows before Notas is switched on"
press "Notas"
harness_wait_for sh -c "grep -q '\"notesCard\": true' '$settings'" || harness_fail "Notas did not switch the card on: $(stored notesCard)"
harness_wait_for card_viewable || harness_fail "the notes card did not show"
press "Notas"
harness_wait_for sh -c "grep -q '\"notesCard\": false' '$settings'" || harness_fail "Notas did not switch the card off: $(stored notesCard)"
harness_wait_for card_gone || harness_fail "the notes card's panel is still mapped"
keyboard_with_xterm || harness_fail "the wheel or the switch took the keyboard from the xterm"

echo "== moved, closed, opened again: at the same place"
xdotool windowmove "$panel" 2300 150
moved() { eval "$(xdotool getwindowgeometry --shell "$panel")"; [ "$X" -ne "$first_x" ] || [ "$Y" -ne "$first_y" ]; }
harness_wait_for moved || harness_fail "the panel did not move"
eval "$(xdotool getwindowgeometry --shell "$panel")"
moved_x=$X moved_y=$Y
harness_wait_for sh -c "grep -q '\"directorFrame\"' '$settings'" || harness_fail "the frame was not stored"
wmctrl -i -c "$panel"
harness_wait_for sh -c "grep -q '^Tindlewick director: director closed' '$trace'" || harness_fail "the close was not heard"
harness_wait_for sh -c "grep -q '\"directorOpen\": false' '$settings'" || harness_fail "directorOpen stayed true"
harness_wait_for sh -c "[ -z \"\$(xdotool search --onlyvisible --name '^Estudio de grabación$')\" ]" || harness_fail "still shown"
open_by_cue
at_moved() { eval "$(xdotool getwindowgeometry --shell "$panel")"; [ "$X" -eq "$moved_x" ] && [ "$Y" -eq "$moved_y" ]; }
harness_wait_for at_moved || harness_fail "reopened at $X,$Y, not at $moved_x,$moved_y"
[ "$(grep -c '^Tindlewick director: director opened in' "$trace")" -eq 2 ] || harness_fail "not two openings"
ms=$(grep '^Tindlewick director: director opened in' "$trace" | tail -n 1 | sed 's/.* in \([0-9]*\) ms/\1/')
harness_figure "director's later opening" "$ms" ms 400

echo "== ended with the panel open, started again: it reopens there"
stop_tindlewick
start_tindlewick
harness_wait_for opened || harness_fail "the panel did not reopen at launch: $(cat "$settings"); $(grep director: "$trace" | tail -n 3)"
panel=$(director)
harness_wait_for at_moved || harness_fail "reopened at $X,$Y after a restart, not at $moved_x,$moved_y"
harness_fixed_size "$panel" "reopened panel"
keyboard_with_xterm || harness_fail "the reopened panel took the keyboard"
TW_SHOTS=${TW_SHOTS:-} shot director
echo "ok"
