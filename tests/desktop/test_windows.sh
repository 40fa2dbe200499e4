#!/usr/bin/env bash
# "tindlewick --windows" on a real X server with openbox, two xterms and a tint2 panel along the
# bottom: the report lists the terminals that get lights and the panel as the Dock.
source "$(dirname "$0")/harness.sh"
bin=$1
harness_start_x 1920x1080x24 || exit 1

conf=$HARNESS_DIR/bottom.tint2rc
printf '%s\n' "panel_items = TC" "panel_size = 100% 40" "panel_position = bottom center horizontal" \
  "strut_policy = follow_size" >"$conf"
harness_spawn tint2 -c "$conf"
# The panel is in place once the window manager has shrunk the work area for it.
harness_wait_for sh -c 'xprop -root _NET_WORKAREA | grep -q "0, 0, 1920, 1040"' || harness_fail "no panel"

# An xterm's window number (decimal) and its outer frame, "x,y wxh", as the window manager made it.
xterm_at() {
  harness_spawn xterm -geometry "$1"
  local id
  id=$(xdotool search --sync --pid "$HARNESS_LAST_PID" | head -n 1)
  harness_wait_for sh -c "xprop -id $id _NET_FRAME_EXTENTS | grep -q =" || harness_fail "xterm $1 not managed"
  echo "$id"
}
frame_of() {
  local parent info
  parent=$(xwininfo -children -id "$1" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  info=$(xwininfo -id "$parent")
  local x y w h b
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  b=$(sed -n 's/^ *Border width: *//p' <<<"$info")
  echo "$((x - b)),$((y - b)) $((w + 2 * b))x$((h + 2 * b))"
}

back=$(xterm_at 80x24+100+50)
front=$(xterm_at 90x30+700+300)
xdotool windowactivate --sync "$back"
xdotool windowactivate --sync "$front"
back_frame=$(frame_of "$back")
front_frame=$(frame_of "$front")
[[ $back_frame == 100,50\ * ]] || harness_fail "the first xterm's frame is at $back_frame"

out=$("$bin" --windows 2>"$HARNESS_DIR/stderr") || harness_fail "status $? from --windows: $(cat "$HARNESS_DIR/stderr")"
echo "$out"
display=$(sed -n '2s/^  display \([0-9]*\) 1920x1080: desktop$/\1/p' <<<"$out")
[[ -n $display ]] || harness_fail "no desktop display line in:
$out"
expected="Now:
  display $display 1920x1080: desktop
  lights on window $front at $front_frame on display $display
  lights on window $back at $back_frame on display $display
Underneath each display (what tells a full-screen Space from a desktop):
  display $display: a desktop
With a menu bar slid down over the full-screen displays:
  display $display 1920x1080: desktop
  lights on window $front at $front_frame on display $display
  lights on window $back at $back_frame on display $display
The Dock says it's at 0,1040 1920x40
Its lights go at 1,1041 1917x31, along the bottom of display $display"
[[ $out == "$expected" ]] || harness_fail "--windows said:
$out
instead of:
$expected"

# One terminal full screen: its display shows no lights, whatever lies over its top.
wmctrl -i -r "$front" -b add,fullscreen
harness_wait_for sh -c "xwininfo -id $front | grep -q 'Width: 1920'" || harness_fail "no full screen"
out=$("$bin" --windows) || harness_fail "status $? from --windows with a full-screen window"
echo "$out"
expected="Now:
  display $display 1920x1080: full screen
Underneath each display (what tells a full-screen Space from a desktop):
  display $display: a full-screen Space
With a menu bar slid down over the full-screen displays:
  display $display 1920x1080: full screen
The Dock says it's at 0,1040 1920x40
Its lights go at 1,1041 1917x31, along the bottom of display $display"
[[ $out == "$expected" ]] || harness_fail "--windows with a full-screen window said:
$out
instead of:
$expected"

# Without a display nothing can be seen, and the report says only that, without crashing.
out=$(env -u DISPLAY QT_QPA_PLATFORM= "$bin" --windows 2>"$HARNESS_DIR/stderr")
status=$?
[[ $status == 0 ]] || harness_fail "status $status without a display: $(cat "$HARNESS_DIR/stderr")"
expected="Now:
Underneath each display (what tells a full-screen Space from a desktop):
With a menu bar slid down over the full-screen displays:
The Dock is hidden: nothing goes on it"
[[ $out == "$expected" ]] || harness_fail "--windows without a display said:
$out"
echo "PASS"
