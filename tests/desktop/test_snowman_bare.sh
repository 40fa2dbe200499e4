#!/usr/bin/env bash
# The desk snowman on a desktop without a compositor, where his window is cut to what he draws:
# the hint under a snowman not begun is as wide as a compositor shows it, the desktop shows
# where nothing is drawn (not the black of an uncomposited window), and the "Ta-da!" of a
# complete snowman shows whole above his hat.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
source "$(dirname "$0")/snowman.sh"
export TINDLEWICK_DESK_TRACE=1

harness_start_x 1920x1080x24 || harness_fail "no X server"
harness_start_dbus || harness_fail "no session bus"
harness_start_tray || harness_fail "trayer did not start"
# A plain root, so that no white of the server's own pattern lies beside a bubble.
xsetroot -solid '#2e4a62'
[ "$("$probe" compositor)" = none ] || harness_fail "a compositor runs"

only_snowman

# The near-white run of the view's row $1 (view points, 220 wide) through its column 110, as
# "LEFT RIGHT"; fails when that column is not white there.
white_run() {
  local points=() x c l r
  local -a white
  for x in $(seq 0 219); do points+=($((px + x)) $((py + $1))); done
  x=0
  while read -r c; do
    white[x]=0
    [ $((16#${c:1:2})) -gt 235 ] && [ $((16#${c:3:2})) -gt 235 ] && [ $((16#${c:5:2})) -gt 235 ] && white[x]=1
    x=$((x + 1))
  done < <("$probe" pixel "${points[@]}")
  [ "${white[110]:-0}" = 1 ] || return 1
  l=110; while [ "$l" -gt 0 ] && [ "${white[l - 1]}" = 1 ]; do l=$((l - 1)); done
  r=110; while [ "$r" -lt 219 ] && [ "${white[r + 1]}" = 1 ]; do r=$((r + 1)); done
  echo "$l $r"
}
# A screenshot of his panel and around it, twice the size.
closeup() {
  "$probe" grab "$HARNESS_DIR/$1.png" $((px - 20)) $((py - 10)) 260 310 2
  if [ -n "${TW_SHOTS:-}" ]; then mkdir -p "$TW_SHOTS" && cp "$HARNESS_DIR/$1.png" "$TW_SHOTS/"; fi
}
# The run of row $1 once it is at least $2 points wide, kept in $run.
wide_run() { run=$(white_run "$1") && read -r l r <<<"$run" && [ $((r - l + 1)) -ge "$2" ]; }

start_tindlewick
harness_wait_for snowman || harness_fail "the snowman did not show"
win=$(snowman)
read -r px py _ _ <<<"$(place "$win")"

# Nothing built: the hint bubble's padding under its text (row 229) is wider than his bottom
# ball's outline there (92 points).
harness_wait_for wide_run 229 100 || harness_fail "the hint is cut: white on row 229: $(white_run 229)"
bare=$run
closeup snowman-bare-0
# Where nothing is drawn the desktop shows, not the black of a window without a compositor:
# above the mound, and beside the hint.
for point in "110 120" "110 40" "4 218" "215 218"; do
  read -r x y <<<"$point"
  [ "$("$probe" pixel $((px + x)) $((py + y)))" = "#2e4a62" ] ||
    harness_fail "at $x $y of his view: $("$probe" pixel $((px + x)) $((py + y))), not the desktop"
done
# With a compositor he is not cut at all: the hint is exactly as wide there.
harness_start_compositor || harness_fail "picom did not start"
picom=$HARNESS_LAST_PID
harness_wait_for sh -c "[ \"\$('$probe' compositor)\" = running ]" || harness_fail "the compositor did not take over"
# (The shape is let go when the compositor arrives; give the screen that long to change.)
harness_wait_for sh -c "xwininfo -id $win -shape | grep -q 'No window shape defined'" ||
  harness_fail "the cut was not let go with a compositor: $(xwininfo -id "$win" -shape | tail -n 3)"
run=$(white_run 229)
closeup snowman-composited-0
[ "$run" = "$bare" ] || harness_fail "the hint differs without a compositor: white from $bare, with one from $run"
kill "$picom"
harness_wait_for sh -c "[ \"\$('$probe' compositor)\" = none ]" || harness_fail "the compositor did not go"

# Ten clicks on the mound build him (a window cut to its drawing takes clicks only there); the
# tenth says "Ta-da!" above his hat, for 2.4 s.
for stage in 1 2 3 4 5 6 7 8 9; do
  xdotool mousemove $((px + 110)) $((py + 264)) click 1
  harness_wait_for stored snowmanStage "$stage" || harness_fail "click $stage did not store stage $stage: $(cat "$settings")"
done
xdotool mousemove $((px + 110)) $((py + 264)) click 1
# Row 25 is the bubble's padding under its text; "Ta-da!" is at least 40 points wide there and
# stands in the middle of the panel, over column 110.
harness_wait_for wide_run 25 40 || harness_fail "no whole Ta-da! bubble: white on row 25: $(white_run 25)"
closeup snowman-bare-10
read -r l r <<<"$run"
[ $(((110 - l) - (r - 110))) -ge -2 ] && [ $(((110 - l) - (r - 110))) -le 2 ] ||
  harness_fail "the Ta-da! bubble is cut on one side: white from $l to $r"
harness_wait_for stored snowmanStage 10 || harness_fail "ten clicks did not store stage 10: $(cat "$settings")"
echo "ok"
