#!/usr/bin/env bash
# The desk snowman on a real desktop: with nothing stored he stands at the bottom right, below an
# xterm, on every workspace; ten clicks build him and the stage is stored; a click on his hat
# changes it; a restart keeps both. His eyes follow the pointer; a full-screen xterm over him stops
# the eye timer and its pointer reads, closing it starts them again. A drag moves him and the
# drop is where he stands after a restart; "Build a New One" stores stage 0, "Hide Snowman" stores
# the setting off and takes his panel away.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
source "$(dirname "$0")/snowman.sh"
export TINDLEWICK_DESK_TRACE=1

harness_start_x 1920x1080x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
harness_start_dbus || harness_fail "no session bus"
harness_start_tray || harness_fail "trayer did not start"

only_snowman
# The screen's colour at a point of his view (220 x 292, its top-left at the panel's).
view_pixel() { "$probe" pixel $((px + $1)) $((py + $2)); }
dark_at() { local c; c=$(view_pixel "$1" "$2"); [ $((16#${c:1:2})) -lt 90 ] && [ $((16#${c:3:2})) -lt 90 ] && [ $((16#${c:5:2})) -lt 90 ]; }
white_at() { local c; c=$(view_pixel "$1" "$2"); [ $((16#${c:1:2})) -gt 235 ] && [ $((16#${c:3:2})) -gt 235 ] && [ $((16#${c:5:2})) -gt 235 ]; }
red_at() { local c; c=$(view_pixel "$1" "$2"); [ $((16#${c:1:2})) -gt 160 ] && [ $((16#${c:3:2})) -lt 90 ] && [ $((16#${c:5:2})) -lt 90 ]; }
reads() { grep -c '^Tindlewick desk: snowman reads' "$trace"; }
last_watch() { grep '^Tindlewick desk: snowman watching' "$trace" | tail -n 1 | awk '{print $NF}'; }

start_tindlewick
harness_wait_for snowman || harness_fail "the snowman did not show"
win=$(snowman)
at() { [ "$(place "$win")" = "$1" ]; }
harness_wait_for at "1670 774 220 292" || harness_fail "the snowman is not at his start origin: $(place "$win")"
read -r px py _ _ <<<"$(place "$win")"
harness_desk_kind "$win" "snowman"

# Below an ordinary window, even one raised over him.
harness_spawn xterm -T over-xterm -geometry 80x20+1500+700
harness_wait_for xdotool search --name '^over-xterm$' || harness_fail "the xterm did not start"
xterm=$(xdotool search --name '^over-xterm$' | head -n 1)
xdotool windowactivate --sync "$xterm"
stack=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
s_at=$(echo "$stack" | tr ' ' '\n' | grep -n "^$(printf '0x%x' "$win")\$" | cut -d: -f1)
x_at=$(echo "$stack" | tr ' ' '\n' | grep -n "^$(printf '0x%x' "$xterm")\$" | cut -d: -f1)
[ -n "$s_at" ] && [ -n "$x_at" ] && [ "$s_at" -lt "$x_at" ] || harness_fail "the snowman is not below the xterm: $stack"
kill "$(xdotool getwindowpid "$xterm")" 2>/dev/null
harness_wait_for sh -c "! xdotool search --name '^over-xterm\$'" || harness_fail "the xterm did not end"

# Nothing built: the mound and the hint bubble (its padding under the text is white).
harness_wait_for white_at 110 229 || harness_fail "no hint bubble: $(view_pixel 110 229)"
dark_at 101 101 && harness_fail "eyes before anything is built"
shot snowman-0

# Clicks on his body build him; the pointer rests below his head, so he looks down.
click() { xdotool mousemove $((px + $1)) $((py + $2)) click 1; sleep 0.25; }
for _ in 1 2 3; do click 110 250; done
harness_wait_for stored snowmanStage 3 || harness_fail "three clicks did not store stage 3: $(cat "$settings")"
harness_wait_for white_at 104 102 || harness_fail "no head after three clicks: $(view_pixel 104 102)"
dark_at 101 102 && harness_fail "eyes after three clicks"
shot snowman-3
for _ in 4 5 6 7 8 9 10; do click 110 250; done
harness_wait_for stored snowmanStage 10 || harness_fail "ten clicks did not store stage 10: $(cat "$settings")"
# The coal of the left eye (looking down at the pointer: one point lower) and the top hat.
harness_wait_for dark_at 101 102 || harness_fail "no left eye: $(view_pixel 101 102)"
harness_wait_for dark_at 108 66 || harness_fail "no top hat: $(view_pixel 108 66)"
sleep 2.6 # the "Ta-da!" bubble goes
shot snowman-10

# A click on the hat changes it: the bobble hat's red dome.
click 117 60
harness_wait_for stored snowmanHat 1 || harness_fail "a click on the hat did not store hat 1: $(cat "$settings")"
harness_wait_for red_at 100 77 || harness_fail "no bobble hat: $(view_pixel 100 77)"
stored snowmanStage 10 || harness_fail "the hat click changed the stage: $(cat "$settings")"

# The eyes follow the pointer far to the left of his head (right of him the screen ends).
xdotool mousemove $((px + 110 - 600)) $((py + 106))
harness_wait_for grep -q '^Tindlewick desk: snowman look -1.5 0$' "$trace" ||
  harness_fail "the eyes did not turn left: $(grep 'snowman look' "$trace" | tail -n 2)"
# The coal of the left eye moved 1.5 points left: its left edge is dark where it was white.
harness_wait_for dark_at 97 101 || harness_fail "the left eye's coal did not move: $(view_pixel 97 101)"

# Covered by a full-screen window: the eye timer stops and so do the pointer reads.
harness_spawn xterm -T cover-xterm -fullscreen
cover=$HARNESS_LAST_PID
harness_wait_for sh -c "grep '^Tindlewick desk: snowman seen' '$trace' | tail -n 1 | grep -q 'seen 0\$'" ||
  harness_fail "the snowman counts as seen under a full-screen xterm"
[ "$(last_watch)" = 0 ] || harness_fail "the eye timer runs under a full-screen xterm: $(grep 'snowman watching' "$trace")"
covered=$(reads)
sleep 1.5
[ "$(reads)" = "$covered" ] || harness_fail "the pointer was read while he was covered: $covered, then $(reads)"
kill "$cover"
harness_wait_for sh -c "[ \"\$(grep '^Tindlewick desk: snowman watching' '$trace' | tail -n 1 | awk '{print \$NF}')\" = 1 ]" ||
  harness_fail "the eye timer did not start again"
harness_wait_for sh -c "[ \$(grep -c '^Tindlewick desk: snowman reads' '$trace') -gt $((covered + 3)) ]" ||
  harness_fail "the pointer reads did not start again"

# A restart keeps the stage and the hat.
stop_tindlewick
start_tindlewick
harness_wait_for snowman || harness_fail "the snowman did not come back"
win=$(snowman)
harness_wait_for at "1670 774 220 292" || harness_fail "after a restart he is not where he stood: $(place "$win")"
harness_wait_for red_at 100 77 || harness_fail "after a restart no bobble hat: $(view_pixel 100 77)"
harness_wait_for dark_at 110 146 || harness_fail "after a restart no buttons: $(view_pixel 110 146)"

# A drag: from 3 points on he follows the pointer with the point pressed under it.
xdotool mousemove $((px + 110)) $((py + 250)) mousedown 1
sleep 0.1
xdotool mousemove $((px + 106)) $((py + 250))
sleep 0.1
for step in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove $((px + 106 - 28 * step)) $((py + 250 - 12 * step)); sleep 0.05; done
xdotool mouseup 1
harness_wait_for at "1386 654 220 292" || harness_fail "the dragged snowman is not where he was dropped: $(place "$win")"
harness_wait_for grep -q '"snowmanSpot"' "$settings" || harness_fail "the drop was not stored"
stored snowmanStage 10 || harness_fail "the drag built or pulled down a piece: $(cat "$settings")"
stop_tindlewick
start_tindlewick
harness_wait_for snowman || harness_fail "the snowman did not come back"
win=$(snowman)
harness_wait_for at "1386 654 220 292" || harness_fail "after a restart he is not where he was dropped: $(place "$win")"
read -r px py _ _ <<<"$(place "$win")"

# The context menu: "Build a New One" is the third item at stage 10.
context_menu $((px + 110)) $((py + 250)) || harness_fail "no context menu on the snowman"
xdotool key Down Down Down Return
harness_wait_for stored snowmanStage 0 || harness_fail "\"Build a New One\" did not store stage 0: $(cat "$settings")"
# At stage 0 the only item hides him.
sleep 0.5
context_menu $((px + 110)) $((py + 250)) || harness_fail "no context menu on the snowman"
xdotool key Down Return
harness_wait_for stored snowman false || harness_fail "\"Hide Snowman\" did not store the setting off: $(cat "$settings")"
harness_wait_for sh -c "xwininfo -id $win 2>/dev/null | grep -q IsUnMapped" || harness_fail "the snowman's panel is still mapped"
echo "ok"
