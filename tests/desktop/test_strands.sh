#!/usr/bin/env bash
# The light strands on a real desktop: strands read from the strands file show lit on the display
# (one keyed to a display that is not connected too), in one click-through window just above the
# desktop and under every other window, on every workspace and out of the taskbar; an xterm over
# them hides them; a click on a bulb reaches the desktop window below; the window list does not take the strand window for a window to decorate nor
# for a full-screen one; steady strands never repaint and look the same after a restart, twinkling
# ones change and stop repainting under a maximised window; "strandsOn" false shows no strands.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
tests=${TW_DESKTOP_TESTS:-$(dirname "$1")/tests/tw_desktop_tests}
export TINDLEWICK_STRANDS_TRACE=1

harness_start_x 1920x1080x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
picom=$HARNESS_LAST_PID
harness_start_dbus || harness_fail "no session bus"
# With a tray the control panel stays in it, so nothing but the strands is on the desktop.
harness_start_tray || harness_fail "trayer did not start"

# A desktop program's window under everything, one dull colour (nothing colourful), logging the
# clicks it gets.
desktop_out=$HARNESS_DIR/desktop.out
harness_spawn sh -c 'exec "$0" desktop 303c48 >"$1"' "$probe" "$desktop_out"
harness_wait_for grep -q shown "$desktop_out" || harness_fail "the probe's desktop window did not show"
desktop=$(printf '0x%x' "$(xdotool search --name '^tindlewick probe desktop$' | head -n 1)")

# The display's key: it has no EDID under Xvfb, so it is keyed by its number.
number=$("$tindlewick" --windows | sed -n 's/^  display \([0-9]*\) [0-9]*x[0-9]*: .*/\1/p' | head -n 1)
[ -n "$number" ] || harness_fail "no display number in: $("$tindlewick" --windows)"

# A classic three-point strand and a fairy strand on this display, and a globe strand on a display
# that is not connected (drawn on the first display).
strands=$XDG_CONFIG_HOME/Tindlewick/strands.json
seed_strands() {
  mkdir -p "$(dirname "$strands")"
  # In the store's own form (compact, keys in order), which it has no cause to write again.
  printf '%s' \
    '[{"bulbs":"classic","colors":"classic","display":"'"$number"'","id":"11111111-2222-3333-4444-555555555555","points":[[0.1,0.2],[0.3,0.35],[0.5,0.2]],"sag":0.4},' \
    '{"bulbs":"fairy","colors":"candy","display":"'"$number"'","id":"21111111-2222-3333-4444-555555555555","points":[[0.55,0.5],[0.9,0.5]],"sag":0.4},' \
    '{"bulbs":"globe","colors":"pastel","display":"elsewhere","id":"31111111-2222-3333-4444-555555555555","points":[[0.1,0.75],[0.45,0.8]],"sag":0.2}]' >"$strands"
}
seed_strands
cp "$strands" "$HARNESS_DIR/seeded.json"
mkdir -p "$(dirname "$settings")"
# (The desk cards stay off: they would stand in the regions counted here.)
echo '{"rhythm": "steady", "clockCard": false, "adventCard": false, "notesCard": false, "snowman": false, "recordPlayer": false, "cabin": false, "welcomed": true}' >"$settings"

# Where the strands hang, in screen pixels (the bulbs and their halos), and where nothing does.
classic="192 216 768 200"  # (0.1, 0.2) ... (0.5, 0.2) sagging to below 0.35
fairy="1056 540 672 130"   # (0.55, 0.5) ... (0.9, 0.5)
globe="192 810 672 110"    # (0.1, 0.75) ... (0.45, 0.8)
empty="1000 60 900 300"    # top right
empty2="40 950 1800 120"   # along the bottom

strand_window() {
  local w
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'); do
    if xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_BELOW && xprop -id "$w" WM_CLASS | grep -q '"tindlewick"'; then
      echo "$w"
      return 0
    fi
  done
  return 1
}
lit() {
  local counts
  read -r -a counts < <(colourful $classic $fairy $globe $empty $empty2 | tr '\n' ' ')
  [ "${counts[0]}" -gt 300 ] && [ "${counts[1]}" -gt 100 ] && [ "${counts[2]}" -gt 200 ] &&
    [ "${counts[3]}" -eq 0 ] && [ "${counts[4]}" -eq 0 ]
}
# The strands' trace: "windows N repaints R frames F", the latest line.
strands_field() { grep '^Tindlewick strands:' "$trace" | tail -n 1 | sed -n "s/.* $1 \([0-9]*\).*/\1/p"; }

start_tindlewick
harness_wait_for strand_window || harness_fail "no strand window"
win=$(strand_window)
harness_wait_for lit || harness_fail "the strands do not show lit where they hang: $(colourful $classic $fairy $globe $empty $empty2 | tr '\n' ' ')"
shot strands-steady
one_window() { [ "$(strands_field windows)" = 1 ]; }
harness_wait_for one_window || harness_fail "not one strand window: $(grep strands: "$trace" | tail -n 1)"

# Every bulb lit where the strand's shape puts it.
TW_STRANDS_FILE=$strands "$tests" --gtest_filter='StrandsOnScreen.*' || harness_fail "bulbs missing where the strands hang"

# Its kind: below, on every workspace, out of taskbar and pager.
harness_desk_kind "$win" "strand window"

# With no other window the display reads as a desktop, and nothing is there to decorate.
windows=$("$tindlewick" --windows)
echo "$windows" | grep -q "^  display $number 1920x1080: desktop$" ||
  harness_fail "with only the strands the display is not read as a desktop: $windows"

# Another program's window kept below the others is a thing of the desktop, as the strands are:
# no lights on it, and the display still reads as a desktop.
harness_spawn xterm -T below-xterm -geometry 100x30+900+500
harness_wait_for xdotool search --name '^below-xterm$' || harness_fail "the kept-below xterm did not start"
below_pid=$HARNESS_LAST_PID
# Asked again until it holds: the window manager takes the request only once it manages the window.
kept_below() {
  wmctrl -r below-xterm -b add,below &&
    xprop -id "$(xdotool search --name '^below-xterm$' | head -n 1)" _NET_WM_STATE | grep -q _NET_WM_STATE_BELOW
}
harness_wait_for kept_below || harness_fail "the xterm was not kept below"
windows=$("$tindlewick" --windows)
if echo "$windows" | grep -q "^  lights on window "; then
  harness_fail "a window kept below the others is taken for one to decorate: $windows"
fi
echo "$windows" | grep -q "^  display $number 1920x1080: desktop$" || harness_fail "with a kept-below window the display is not read as a desktop: $windows"
kill "$below_pid"
harness_wait_for sh -c "! xdotool search --name '^below-xterm\$'" || harness_fail "the kept-below xterm did not close"

# A click on a bulb falls through to the desktop window: the pointer is over no window of
# Tindlewick's, and the strand window never takes the focus.
xdotool mousemove 384 290 click 1
under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
[ "$(printf '0x%x' "$under")" != "$win" ] || harness_fail "the strand window takes the pointer"
harness_wait_for grep -q "^press 384 290$" "$desktop_out" || harness_fail "the click on a bulb did not reach the desktop window: $(cat "$desktop_out")"
[ "$(printf '0x%x' "$(xdotool getwindowfocus 2>/dev/null || echo 0)")" != "$win" ] || harness_fail "the strand window took the focus"

# An xterm stays above it, also once raised and focused.
harness_spawn xterm -T strands-xterm -geometry 100x30+150+180 -bg '#505050' -fg '#505050'
harness_wait_for xdotool search --name '^strands-xterm$' || harness_fail "the xterm did not start"
xterm=$(xdotool search --name '^strands-xterm$' | head -n 1)
# A desk panel of another program, in the keep-below band too, over the top right.
desk_panel() {
  # (The last one's "shown" must not be taken for this one's.)
  rm -f "$HARNESS_DIR/desk.out"
  harness_spawn sh -c 'exec "$0" desk 1500 100 300 200 >"$1"' "$probe" "$HARNESS_DIR/desk.out"
  desk_pid=$HARNESS_LAST_PID
  harness_wait_for grep -q shown "$HARNESS_DIR/desk.out" || harness_fail "the desk panel did not show"
  harness_wait_for xdotool search --name '^tindlewick probe desk$' || harness_fail "no desk panel window"
  desk=$(printf '0x%x' "$(xdotool search --name '^tindlewick probe desk$' | head -n 1)")
}
desk_panel
# Bottom first: the desktop window, the strand window, the desk panel, the xterm.
stack_order() {
  local stack i=0 w d s k x
  stack=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  for w in $stack; do
    [ "$w" = "$desktop" ] && d=$i
    [ "$w" = "$win" ] && s=$i
    [ "$w" = "$desk" ] && k=$i
    [ "$w" = "$(printf '0x%x' "$xterm")" ] && x=$i
    i=$((i + 1))
  done
  [ -n "${d:-}" ] && [ -n "${s:-}" ] && [ -n "${k:-}" ] && [ -n "${x:-}" ] && [ "$d" -lt "$s" ] && [ "$s" -lt "$k" ] && [ "$k" -lt "$x" ]
}
stacking() { echo "$(xprop -root _NET_CLIENT_LIST_STACKING) (desktop $desktop, strands $win, desk panel $desk)"; }
harness_wait_for stack_order || harness_fail "the strand window is not between the desktop window and the desk panel and xterm: $(stacking)"
xdotool windowactivate --sync "$xterm"
xdotool windowraise "$xterm"
harness_wait_for stack_order || harness_fail "after the xterm was raised, the strand window is out of place: $(stacking)"
# The desk panel shown again.
kill "$desk_pid"
harness_wait_for sh -c "! xdotool search --name '^tindlewick probe desk\$'" || harness_fail "the desk panel did not close"
desk_panel
harness_wait_for stack_order || harness_fail "after the desk panel was shown again, the strand window is out of place: $(stacking)"
kill "$desk_pid"
[ "$(printf '0x%x' "$(xdotool getwindowfocus)")" != "$win" ] || harness_fail "the strand window took the focus"

# The xterm (over most of the classic strand) hides the strands it lies over. Its own chain hangs
# in swags from its top edge, their lowest bulbs and glow some 75 pixels below the top of its
# client area on a window this wide (two swags of 300 pixels), so its inside is looked at from
# 100 pixels below that top and 60 pixels in from its other edges.
covered() {
  local x y w h
  read -r x y w h < <(xwininfo -id "$xterm" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width/ {w=$2} /Height/ {h=$2} END {print x, y, w, h}')
  [ "$w" -gt 300 ] && [ "$h" -gt 200 ] && [ "$(colourful $((x + 60)) $((y + 100)) $((w - 120)) $((h - 160)))" -eq 0 ]
}
shot strands-xterm
harness_wait_for covered || { shot strands-xterm; harness_fail "the strands show through the xterm"; }

# Steady: a second apart the screen is the same and the strands do not repaint.
kill "$(xdotool getwindowpid "$xterm")" 2>/dev/null
harness_wait_for sh -c "! xdotool search --name '^strands-xterm\$'" || harness_fail "the xterm did not close"
harness_wait_for lit || harness_fail "the strands did not show again once the xterm went"
sleep 1.5
shot steady-1
before=$(strands_field repaints)
sleep 1.2
after=$(strands_field repaints)
read -r -a changed < <("$probe" changed "$HARNESS_DIR/steady-1.png" 0 $classic $fairy $globe | tr '\n' ' ')
[ "${changed[0]}" -eq 0 ] && [ "${changed[1]}" -eq 0 ] && [ "${changed[2]}" -eq 0 ] ||
  harness_fail "steady strands changed a second apart: ${changed[*]}"
[ -n "$before" ] && [ "$before" = "$after" ] || harness_fail "steady strands repainted: $before then $after"
[ "$(strands_field frames)" = 0 ] || harness_fail "steady strands asked for frames: $(strands_field frames)"

# A restart shows the same strands, pixel for pixel, and leaves the file as it was.
stop_tindlewick
harness_wait_for sh -c "! xprop -root _NET_CLIENT_LIST_STACKING | grep -q '$win'" || harness_fail "the strand window outlived Tindlewick"
start_tindlewick
harness_wait_for strand_window || harness_fail "no strand window after a restart"
harness_wait_for lit || harness_fail "the strands did not show after a restart"
sleep 1
read -r -a changed < <("$probe" changed "$HARNESS_DIR/steady-1.png" 0 $classic $fairy $globe | tr '\n' ' ')
[ "${changed[0]}" -eq 0 ] && [ "${changed[1]}" -eq 0 ] && [ "${changed[2]}" -eq 0 ] ||
  harness_fail "after a restart the strands differ: ${changed[*]}"
cmp -s "$strands" "$HARNESS_DIR/seeded.json" || harness_fail "the strands file was rewritten"
stop_tindlewick

# Twinkling: a second apart the bulbs differ, and frames are asked for.
echo '{"rhythm": "twinkle", "clockCard": false, "adventCard": false, "notesCard": false, "snowman": false, "recordPlayer": false, "cabin": false, "welcomed": true}' >"$settings"
start_tindlewick
harness_wait_for strand_window || harness_fail "no strand window when twinkling"
harness_wait_for lit || harness_fail "twinkling strands do not show"
shot twinkle-1
sleep 1
shot twinkle-2
read -r -a changed < <("$probe" changed "$HARNESS_DIR/twinkle-1.png" 8 $classic $fairy $globe | tr '\n' ' ')
[ "${changed[0]}" -gt 50 ] && [ "${changed[1]}" -gt 0 ] && [ "${changed[2]}" -gt 50 ] ||
  harness_fail "twinkling strands did not change a second apart: ${changed[*]}"
harness_wait_for sh -c "[ \"\$(grep '^Tindlewick strands:' '$trace' | tail -n 1 | sed 's/.* frames //')\" -gt 20 ]" ||
  harness_fail "twinkling strands ask for no frames: $(grep strands: "$trace" | tail -n 1)"

# A maximised xterm over every strand stops their repaints (the cover is read at most once a
# second); unmaximised, they repaint again.
harness_spawn xterm -T strands-maximised -geometry 40x10+50+50
harness_wait_for xdotool search --name '^strands-maximised$' || harness_fail "the xterm to maximise did not start"
maximised=$(xdotool search --name '^strands-maximised$' | head -n 1)
maximise() {
  wmctrl -i -r "$maximised" -b "$1",maximized_vert,maximized_horz
  xprop -id "$maximised" _NET_WM_STATE | grep -q MAXIMIZED_HORZ
}
harness_wait_for maximise add || harness_fail "the xterm was not maximised"
hidden() { [ "$(colourful $classic $fairy $globe | tr '\n' ' ')" = "0 0 0 " ]; }
harness_wait_for hidden ||
  harness_fail "the maximised xterm does not hide the strands: $(colourful $classic $fairy $globe | tr '\n' ' ')"
sleep 2.2
before=$(strands_field repaints)
sleep 1.5
after=$(strands_field repaints)
[ -n "$before" ] && [ "$before" = "$after" ] || harness_fail "strands under a maximised window repainted: $before then $after"
unmaximise() { ! maximise remove; }
harness_wait_for unmaximise || harness_fail "the xterm stayed maximised"
resumed() { [ "$(strands_field repaints)" -gt $((after + 10)) ]; }
harness_wait_for resumed || harness_fail "the strands did not repaint again once the window was unmaximised: $after then $(strands_field repaints)"
stop_tindlewick

# "strandsOn" false: no strand window, nothing drawn.
echo '{"rhythm": "steady", "strandsOn": false, "clockCard": false, "adventCard": false, "notesCard": false, "snowman": false, "recordPlayer": false, "cabin": false, "welcomed": true}' >"$settings"
start_tindlewick
sleep 2
! strand_window || harness_fail "a strand window shows with the strands off"
[ "$(colourful $classic)" -eq 0 ] || harness_fail "strands show with the strands off"
stop_tindlewick
cmp -s "$strands" "$HARNESS_DIR/seeded.json" || harness_fail "the strands file was rewritten with the strands off"

# Without a compositor the strands still show, and the window is cut to them: the desktop
# around them shows as it is, not black.
kill "$picom"
harness_wait_for sh -c "[ \"\$('$probe' compositor)\" = none ]" || harness_fail "picom did not end"
background=$("$probe" pixel 1500 100)
echo '{"rhythm": "steady", "clockCard": false, "adventCard": false, "notesCard": false, "snowman": false, "recordPlayer": false, "cabin": false, "welcomed": true}' >"$settings"
start_tindlewick
harness_wait_for strand_window || harness_fail "no strand window without a compositor"
harness_wait_for lit || harness_fail "without a compositor the strands do not show: $(colourful $classic $fairy $globe $empty $empty2 | tr '\n' ' ')"
shot strands-no-compositor
[ "$("$probe" pixel 1500 100 | tr -d '\n')" = "$background" ] || harness_fail "without a compositor the desktop around the strands is covered"
[ "$("$probe" pixel 600 600 | tr -d '\n')" = "$background" ] || harness_fail "without a compositor the desktop between the strands is covered"
stop_tindlewick
echo "ok"
