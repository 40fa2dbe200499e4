#!/usr/bin/env bash
# Snowballs, presents and the snowplough on a real desktop, over one wide xterm: the plough cue
# sends a plough that works along the window's pile (its red cab shows) and is gone within 20 s,
# the pile lower; the present cue drops a present that rests in the snow and opens when the
# pointer brushes it; Alt held while the pointer runs along the heaped top rolls a ball that rests
# where it is lowered and flies when Alt is let go during a fast move; afterwards clicks still
# reach the xterm and the window manager's Alt+drag still moves it.
#
# The model's state is read from the engine's trace (flying, resting, carrying, presents, motes,
# plough, piles as "surface:volume/fill"); what shows, from screenshots.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"

watch_desktop '{"prefsVersion": 2, "welcomed": true, "lights": false, "santa": false, "snow": true, "snowAmount": "light", "snowPlow": false}'

# With Alt held, the pointer runs from the window's left end along its top to x (about 470 px/s).
roll_to() {
  local moves=() x
  xdotool mousemove $((fx + 30)) $((fy - 80)) sleep 0.2 mousemove $((fx + 30)) $((fy - 5)) sleep 0.1 keydown alt
  for x in $(seq $((fx + 38)) 8 "$1"); do moves+=(mousemove "$x" $((fy - 5)) sleep 0.017); done
  xdotool "${moves[@]}"
}
heap() {
  "$tindlewick" lumvine://cue/pile || harness_fail "the pile cue did not reach Tindlewick"
  heaped() { is "$(fill_of "$front_id")" '>=' 0.9; }
  harness_wait_for heaped || harness_fail "the pile is not heaped: $(tail -n 1 "$trace")"
}

front_clicks=$HARNESS_DIR/front.clicks
xterm_at front "$front_clicks"
place front 290 320 720 300
xdotool windowactivate --sync "$(window_of front)"
front_id=$(window_of front)
read -r fx fy fw fh <<<"$(frame_of front)"
start_tindlewick
has_pile() { [ -n "$(pile_of "$front_id")" ]; }
harness_wait_for has_pile || harness_fail "no pile on the xterm: $(tail -n 1 "$trace")"

echo "== the plough cue: a plough works within a second, shows, and is gone within 20 s"
xdotool mousemove 640 100
"$tindlewick" lumvine://cue/plough || harness_fail "the plough cue did not reach Tindlewick"
ploughing() { [ "$(traced plough)" = 1 ]; }
cued=$(harness_ms)
harness_wait_for ploughing || harness_fail "no plough after the cue: $(tail -n 1 "$trace")"
harness_figure "plough at work after the cue" $(($(harness_ms) - cued)) ms 15000
before=$(volume_of "$front_id")
shows() { red=$("$probe" colourful $((fx + 10)) $((fy - 60)) $((fw - 20)) 60); [ "$red" -gt 150 ]; }
harness_wait_for shows || harness_fail "no plough shows above the window ($red coloured pixels)"
shot ploughing
gone() { [ "$(traced plough)" = 0 ]; }
# Its work takes some 20 s of frames, which come less often on a busy machine.
harness_within 200 gone || harness_fail "the plough still works long after the cue: $(tail -n 1 "$trace")"
harness_figure "plough gone after the cue" $(($(harness_ms) - cued)) ms
fresh_line
is "$(volume_of "$front_id")" '<' "$before" || harness_fail "the pile is no lower after the plough: $(tail -n 1 "$trace")"
shot ploughed

echo "== the present cue: a present falls and rests in the snow, and opens at a brush"
heap
"$tindlewick" lumvine://cue/present || harness_fail "the present cue did not reach Tindlewick"
landed() { [ "$(traced presents)" = 1 ] && [ "$(traced flying)" = 0 ]; }
harness_wait_for landed || harness_fail "no present came to rest: $(tail -n 1 "$trace")"
seen() { coloured=$("$probe" colourful $((fx + 10)) $((fy - 40)) $((fw - 20)) 40); [ "$coloured" -gt 60 ]; }
harness_wait_for seen || harness_fail "the present's colours do not show on the mound ($coloured)"
shot present
moves=()
for x in $(seq $((fx + 20)) 10 $((fx + fw - 20))); do moves+=(mousemove "$x" $((fy - 16)) sleep 0.012); done
xdotool mousemove $((fx + 20)) $((fy - 80)) sleep 0.1 "${moves[@]}" mousemove $((fx + fw + 30)) $((fy - 80))
opened() { [ "$(traced presents)" = 0 ]; }
harness_wait_for opened || harness_fail "the brushed present did not open: $(tail -n 1 "$trace")"
shot opened

echo "== Alt held along the heaped top rolls a ball; lowered and let go, it rests there"
heap
roll_to $((fx + fw - 60))
fresh_line
rolled() { is "$(traced carrying)" '>' 1500; }
harness_wait_for rolled || { xdotool keyup alt; harness_fail "no ball rolled: $(tail -n 1 "$trace")"; }
shot rolling
# Up, across to the middle and gently down until it hangs just above the snow, then let go.
mid=$((fx + fw / 2))
moves=()
for y in $(seq $((fy - 10)) -10 $((fy - 130))); do moves+=(mousemove $((fx + fw - 60)) "$y" sleep 0.02); done
for x in $(seq $((fx + fw - 60)) -10 "$mid"); do moves+=(mousemove "$x" $((fy - 130)) sleep 0.02); done
for y in $(seq $((fy - 130)) 5 $((fy - 64))); do moves+=(mousemove "$mid" "$y" sleep 0.02); done
xdotool "${moves[@]}" sleep 0.4 keyup alt
rests() { [ "$(traced resting)" = 1 ] && [ "$(traced flying)" = 0 ] && [ "$(traced carrying)" = 0 ]; }
harness_wait_for rests || harness_fail "the ball set down does not rest: $(tail -n 1 "$trace")"
shot resting

echo "== rolled again and let go during a fast move, it flies and lands or bursts"
heap
roll_to $((mid - 80))
harness_wait_for rolled || { xdotool keyup alt; harness_fail "no second ball rolled: $(tail -n 1 "$trace")"; }
gx=$((mid - 80))
moves=()
for i in $(seq 1 6); do moves+=(mousemove $((gx + 24 * i)) $((fy - 5 - 30 * i)) sleep 0.016); done
moves+=(keyup alt)
for i in $(seq 7 10); do moves+=(mousemove $((gx + 24 * i)) $((fy - 5 - 30 * i)) sleep 0.016); done
xdotool "${moves[@]}"
thrown() { [ "$(traced carrying)" = 0 ] && { is "$(traced flying)" '>' 0 || is "$(traced lumps)" '>' 0; }; }
harness_wait_for thrown || harness_fail "the let-go ball neither flies nor bursts: $(tail -n 1 "$trace")"
settled() { [ "$(traced flying)" = 0 ]; }
harness_wait_for settled || harness_fail "a ball is still flying: $(tail -n 1 "$trace")"
shot thrown

echo "== clicks still reach the xterm and Alt+drag still moves it"
presses() { grep -ao $'\e\\[M ' "$front_clicks" 2>/dev/null | wc -l; }
before=$(presses)
xdotool mousemove $((fx + 200)) $((fy + 150)) click 1
pressed() { [ "$(presses)" -gt "$before" ]; }
harness_wait_for pressed || harness_fail "a click did not reach the xterm"
xdotool mousemove $((fx + 300)) $((fy + 150)) keydown alt mousedown 1 sleep 0.1
moves=()
for i in $(seq 1 10); do moves+=(mousemove $((fx + 300 + 6 * i)) $((fy + 150 + 4 * i)) sleep 0.03); done
xdotool "${moves[@]}" mouseup 1 keyup alt
moved() { read -r nx ny _ _ <<<"$(frame_of front)"; [ "$nx" -ne "$fx" ] || [ "$ny" -ne "$fy" ]; }
harness_wait_for moved || harness_fail "Alt+drag did not move the xterm: $(frame_of front)"
stop_tindlewick
echo "ok"
