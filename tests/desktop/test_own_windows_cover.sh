#!/usr/bin/env bash
# Tindlewick's own ordinary windows cover the lights of the windows behind them, as any window
# does: with no tray host the control panel opens as a window; moved over the top edge of a
# decorated xterm, it hides that window's chain where it stands over it; the Elf Workshop, opened
# from the panel over the same edge, hides it in the same way. The chain still shows where
# neither covers the edge, and neither window gets a chain of its own.
#
# The lights are off while the windows are photographed, then turned on with a cue: a pixel of
# a covered part of the edge that the lights changed was painted over our window.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
export TINDLEWICK_PANEL_TRACE=1 TINDLEWICK_STUDIO_TRACE=1

harness_start_x 1920x1080x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
harness_start_dbus || harness_fail "no session bus"
mkdir -p "$(dirname "$settings")"
cat >"$settings" <<EOF
{"prefsVersion": 2, "welcomed": true, "lights": false, "windowLights": true, "dock": false, "snow": false,
 "santa": false, "clockCard": false, "adventCard": false, "notesCard": false, "recordPlayer": false,
 "snowman": false, "cabin": false}
EOF

# The engine's latest trace line (the panel's and the workshop's lines share the file) and a field.
engine() { grep -a '^Tindlewick engine:' "$trace" | tail -n 1; }
engine_field() { engine | sed -n "s/.* $1 \[\{0,1\}\([^] ]*\)\]\{0,1\}.*/\1/p"; }
has_id() { [[ ",$1," == *",$2,"* ]]; }
# A rectangle "x y w h" the same at two looks half a second apart (placed by the window manager).
steady_frame() { local a; a=$(frame_of_window "$1"); sleep 0.5; [ "$a" = "$(frame_of_window "$1")" ]; }

# The decorated window: a grey xterm whose top edge runs along y = 700 from x = 100 to 1300.
xterm_at lit "$HARNESS_DIR/lit.clicks"
place lit 100 700 1200 300
lit_id=$(window_of lit)
read -r lx ly lw lh <<<"$(frame_of lit)"
[ "$ly" = 700 ] || harness_fail "the xterm's frame is at $lx $ly"

start_tindlewick
harness_wait_for sh -c "xdotool search --onlyvisible --name '^Tindlewick\$' | grep -q ." ||
  harness_fail "no panel window at launch without a tray"
panel=$(xdotool search --onlyvisible --name '^Tindlewick$' | head -n 1)
# The panel over the middle of the edge, far enough down that the edge crosses its rows.
xdotool windowmove --sync "$panel" 600 120
harness_wait_for steady_frame "$panel" || harness_fail "the panel window did not settle"
read -r px py pw ph <<<"$(frame_of_window "$panel")"
[ "$py" -lt 640 ] && [ $((py + ph)) -gt 760 ] || harness_fail "the panel window stands at $px $py $pw $ph, not over the edge"

fresh_engine_line() {
  local n; n=$(grep -ac '^Tindlewick engine:' "$trace")
  harness_wait_for sh -c "[ \$(grep -ac '^Tindlewick engine:' '$trace') -gt $n ]"
}
lights_cue() { "$tindlewick" lumvine://cue/lights || harness_fail "the lights cue did not reach Tindlewick"; }

# With the lights off, photographs the screen once the band along the edge from x = $3 to $4
# (covered by our window $2) stays the same from one shot to the next (a hover fading, a first
# paint); then turns the lights on and, once the chain shows along the open edge left of x = $3,
# counts the pixels of the covered band that changed: none may. Shots "$1-off" and "$1-on".
covers_the_chain() {
  local name=$1 window=$2 from=$3 to=$4 open covered
  local open_rect="$((lx + 10)) $((ly - 10)) $((from - lx - 30)) 100"
  local covered_rect="$((from + 20)) $((ly - 10)) $((to - from - 40)) 100"
  xdotool mousemove 1900 20
  shot "$name-off"
  still() { local n; n=$("$probe" changed "$HARNESS_DIR/$name-off.png" 0 $covered_rect); shot "$name-off"; [ "$n" = 0 ]; }
  harness_wait_for still || harness_fail "the $name band keeps changing with the lights off"
  lights_cue
  lit_layer() { has_id "$(engine_field layers)" "$lit_id"; }
  harness_wait_for lit_layer || harness_fail "no chain for the xterm: $(engine)"
  painted() { [ "$("$probe" changed "$HARNESS_DIR/$name-off.png" 48 $open_rect)" -gt 300 ]; }
  harness_wait_for painted || harness_fail "no chain along the open part of the edge"
  # Two trace lines later, whatever was going to be painted over our window has been.
  fresh_engine_line && fresh_engine_line
  shot "$name-on"
  read -r open covered < <("$probe" changed "$HARNESS_DIR/$name-off.png" 48 $open_rect $covered_rect | tr '\n' ' ')
  echo "changed pixels: open edge $open, under the $name $covered"
  [ "$covered" -lt 20 ] || harness_fail "the xterm's chain shows over the $name ($covered changed pixels)"
  has_id "$(engine_field layers)" "$window" && harness_fail "the $name got a chain"
  return 0
}

echo "== the control panel as a window"
covers_the_chain panel "$panel" "$px" $((px + pw))

echo "== the Elf Workshop"
lights_cue
dark() { [ -z "$(engine_field layers)" ]; }
harness_wait_for dark || harness_fail "the chain stayed with the lights off: $(engine)"
panel_click "Design Pip"
harness_wait_for sh -c "xdotool search --onlyvisible --name '^Elf Workshop\$' | grep -q ." ||
  harness_fail "\"Design Pip\" opened no workshop"
studio=$(xdotool search --onlyvisible --name '^Elf Workshop$' | head -n 1)
harness_wait_for steady_frame "$studio" || harness_fail "the workshop did not settle"
read -r sx sy sw sh <<<"$(frame_of_window "$studio")"
[ "$sy" -lt 640 ] && [ $((sy + sh)) -gt 760 ] && [ "$sx" -gt $((lx + 200)) ] ||
  harness_fail "the workshop stands at $sx $sy $sw $sh, not over the edge"
covers_the_chain workshop "$studio" "$sx" $((sx + sw < lx + lw ? sx + sw : lx + lw))
stop_tindlewick
echo "ok"
