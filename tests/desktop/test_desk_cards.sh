#!/usr/bin/env bash
# The clock and advent calendar cards on a real desktop: with nothing stored they open in the
# first-run row along the top right, below an xterm, on every workspace; a drag moves a card and
# the drop is where it stands after a restart, while a press without movement moves nothing; the
# clock's context menu switches its face, keeping the card's top-right corner, and stores the
# face; a full-screen xterm over the cards hides them (the clock stops painting), and closing it
# shows them again (the clock paints on).
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
export TINDLEWICK_DESK_TRACE=1

harness_start_x 1920x1080x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
harness_start_dbus || harness_fail "no session bus"
harness_start_tray || harness_fail "trayer did not start"

# Only the cards of this test: the other desktop things stay away.
mkdir -p "$(dirname "$settings")"
echo '{"cabin": false, "snowman": false, "recordPlayer": false, "notesCard": false, "welcomed": true}' >"$settings"

card() { xdotool search --name "^$1 card\$" 2>/dev/null | head -n 1; }
# "X Y W H" of a window on the screen.
place() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}'
}

start_tindlewick
harness_wait_for card clock || harness_fail "the clock card did not show"
harness_wait_for card advent || harness_fail "the advent calendar card did not show"
clock=$(card clock)
advent=$(card advent)
at_clock() { [ "$(place "$clock")" = "$1" ]; }
harness_wait_for at_clock "1602 4 314 176" || harness_fail "the clock card is not 30 points in from the top right: $(place "$clock")"
read -r ax ay _ _ <<<"$(place "$advent")"
[ "$ax $ay" = "1322 4" ] || harness_fail "the advent calendar is not left of the clock: $(place "$advent")"
harness_desk_kind "$clock" "clock card"
harness_desk_kind "$advent" "advent calendar card"
shot cards

# The numbers face's colon fades every second without a repaint of the card (its steps go
# straight to the window): on screen it changes while the clock's paints stay as they were, but
# for those a minute's turn brings.
# The clock's paints so far, from its latest trace line.
clock_paints() { grep "^Tindlewick desk: clock paints" "$trace" | tail -n 1 | awk '{print $NF}'; }
# It fades within a second; a busy machine may take many, so it is read again for up to 20 s. The
# time is centred, so the colon lies further left or right with the hour's digits ("1:05",
# "12:40"): the box spans every place it can take (only a minute's turn changes the digits in
# it as well).
colon_faded() {
  local n end=$((SECONDS + 20))
  "$HARNESS_PROBE" grab "$HARNESS_DIR/colon.png" || return 1
  while [ "$SECONDS" -lt "$end" ]; do
    sleep 0.1
    n=$("$HARNESS_PROBE" changed "$HARNESS_DIR/colon.png" 40 1680 55 100 45)
    [ "${n:-0}" -gt 20 ] && return 0
  done
  return 1
}
sleep 1.5 # the first paints done
painted=$(clock_paints)
colon_faded || harness_fail "the clock's colon does not fade on screen"
colon_faded || harness_fail "the clock's colon does not fade on screen"
# (A paint's trace line comes at most four times a second, so the count read may lag a
# few paints behind, and a minute's turn paints; the colon's fade painted about eleven times a second.)
[ "$(clock_paints)" -le $((${painted:-0} + 5)) ] || harness_fail "the clock repainted for its colon: $painted, then $(clock_paints)"

# Below an ordinary window, even one raised over them.
harness_spawn xterm -T cards-xterm -geometry 80x20+1300+0
harness_wait_for xdotool search --name '^cards-xterm$' || harness_fail "the xterm did not start"
xterm=$(xdotool search --name '^cards-xterm$' | head -n 1)
xdotool windowactivate --sync "$xterm"
below() {
  local stack i=0 w c x
  stack=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  for w in $stack; do
    [ "$w" = "$(printf '0x%x' "$clock")" ] && c=$i
    [ "$w" = "$(printf '0x%x' "$xterm")" ] && x=$i
    i=$((i + 1))
  done
  [ -n "${c:-}" ] && [ -n "${x:-}" ] && [ "$c" -lt "$x" ]
}
below || harness_fail "the clock card is not below the xterm: $(xprop -root _NET_CLIENT_LIST_STACKING)"
kill "$(xdotool getwindowpid "$xterm")" 2>/dev/null
harness_wait_for sh -c "! xdotool search --name '^cards-xterm\$'" || harness_fail "the xterm did not end"

# A press and release without movement is a click, not a drag.
xdotool mousemove 1700 80 mousedown 1 sleep 0.2 mouseup 1
sleep 0.5
at_clock "1602 4 314 176" || harness_fail "a press without movement moved the clock: $(place "$clock")"

# A drag: from 3 points on the card follows the pointer with the point pressed under it (the
# first 4 points of the way included), and stays where it was dropped.
xdotool mousemove 1700 80 mousedown 1
sleep 0.1
xdotool mousemove 1696 80
sleep 0.1
for step in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove $((1696 - 10 * step)) $((80 + 20 * step)); sleep 0.05; done
xdotool mouseup 1
harness_wait_for at_clock "1498 204 314 176" || harness_fail "the dragged clock is not where it was dropped: $(place "$clock")"
harness_wait_for grep -q '"clockSpot"' "$settings" || harness_fail "the drop was not stored: $(cat "$settings")"

# After a restart it stands there again.
stop_tindlewick
start_tindlewick
harness_wait_for card clock || harness_fail "the clock card did not come back"
clock=$(card clock)
harness_wait_for at_clock "1498 204 314 176" || harness_fail "after a restart the clock is not where it was dropped: $(place "$clock")"

# The face item of the context menu: hands, 202 by 244 with the top-right corner kept.
context_menu 1700 260 || harness_fail "no context menu on the clock card"
xdotool key Down Return
harness_wait_for at_clock "1558 204 254 296" || harness_fail "the hands face did not come with its corner kept: $(place "$clock")"
harness_wait_for grep -q '"clockHands": true' "$settings" || harness_fail "the face was not stored: $(cat "$settings")"
shot cards-hands

# Covered by a full-screen window: the cards are no longer seen and the clock stops painting;
# uncovered, seen again, and the clock paints on.
seen() { grep "^Tindlewick desk: $1 seen" "$trace" | tail -n 1 | grep -q "seen $2\$"; }
paints_past() { [ "$(clock_paints)" -gt "$1" ]; }
before=$(clock_paints)
harness_wait_for paints_past "${before:-0}" || harness_fail "the shown clock does not paint: $(grep 'desk:' "$trace" | tail -n 3)"
harness_spawn xterm -T cover-xterm -fullscreen
cover=$HARNESS_LAST_PID
harness_wait_for seen clock 0 || harness_fail "the clock card counts as seen under a full-screen xterm: $(grep 'desk:' "$trace" | tail -n 3)"
harness_wait_for seen advent 0 || harness_fail "the advent calendar counts as seen under a full-screen xterm"
# The paint that was on its way when the flag turned may still land; after that, none for seconds.
sleep 0.5
covered=$(clock_paints)
sleep 3
[ "$(clock_paints)" = "$covered" ] || harness_fail "the covered clock painted on: $covered, then $(clock_paints)"
kill "$cover"
harness_wait_for seen clock 1 || harness_fail "the clock card is not seen again once the xterm is gone"
harness_wait_for paints_past "$covered" || harness_fail "the uncovered clock does not paint again: still $(clock_paints)"
echo "ok"
