#!/usr/bin/env bash
# The Elf Workshop on a real desktop with no tray host (so the control panel opens as a window at
# launch): "Design Pip" opens one managed, fixed-size, centred window with the elf on his navy
# stage; the Hat tab and the Santa tile store hat 2 and show the white brim; a typed name keeps
# 14 characters; Return closes the window and marks the elf designed without ending Tindlewick;
# after a restart the workshop opens on the Face page with Santa marked; "Surprise me" changes
# the look but not the name; at a scale of 2 the window's content is twice the size and the
# stage's edge is sharp.
#
# Controls are found through the traces (TINDLEWICK_PANEL_TRACE, TINDLEWICK_STUDIO_TRACE): a line
# per control with its rectangle on the screen in pixels and its accessible name.
source "$(dirname "$0")/harness.sh"
tindlewick=$1
probe=$2
settings=$XDG_CONFIG_HOME/Tindlewick/settings.json
trace=$HARNESS_DIR/trace
export TINDLEWICK_PANEL_TRACE=1 TINDLEWICK_STUDIO_TRACE=1

# A failure shows the end of the trace too.
fail() {
  echo "--- the trace's last lines ---" >&2
  tail -n 30 "$trace" >&2
  harness_fail "$@"
}

start_tindlewick() {
  : >"$trace"
  harness_spawn sh -c 'exec "$0" 2>"$1"' "$tindlewick" "$trace"
  running=$HARNESS_LAST_PID
}
stop_tindlewick() {
  kill "$running" 2>/dev/null
  harness_wait_for sh -c "! kill -0 $running" || fail "Tindlewick did not end"
}

# The latest traced rectangle and state of a control: "x y w h on|off".
control() { grep "^Tindlewick $1: control .* $2\$" "$trace" | tail -n 1 | awk '{print $4, $5, $6, $7, $8}'; }
traced() { [ -n "$(control "$1" "$2")" ]; }
click() {
  local x y w h state
  harness_wait_for traced "$1" "$2" || fail "no control \"$2\" in the $1 trace"
  read -r x y w h state <<<"$(control "$1" "$2")"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}
state_of() { control "$1" "$2" | awk '{print $5}'; }

workshop() { xdotool search --onlyvisible --name '^Elf Workshop$'; }
stored() { python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print(json.dumps(eval(sys.argv[2], {}, {'d': d})))" "$settings" "$1" 2>/dev/null; }

# The colour of points of the screen, one #rrggbb a line.
pixels() { "$probe" pixel "$@"; }
# How many of a grid of points (every 4 pixels) in a rectangle lie within TOL of a colour:
# count X Y W H R G B TOL
count() {
  local x0=$1 y0=$2 w=$3 h=$4 points=() x y n=0 c
  for ((y = y0; y < y0 + h; y += 4)); do for ((x = x0; x < x0 + w; x += 4)); do points+=("$x" "$y"); done; done
  while read -r c; do near "$c" "$5" "$6" "$7" "$8" && n=$((n + 1)); done < <(pixels "${points[@]}")
  echo "$n"
}
near() { # near #rrggbb R G B TOL
  local c=$1
  local r=$((16#${c:1:2})) g=$((16#${c:3:2})) b=$((16#${c:5:2}))
  [ $((r > $2 ? r - $2 : $2 - r)) -le $5 ] && [ $((g > $3 ? g - $3 : $3 - g)) -le $5 ] && [ $((b > $4 ? b - $4 : $4 - b)) -le $5 ]
}
# The workshop's content rectangle on the screen, in pixels: sets wx wy ww wh.
content() {
  local w
  w=$(workshop | head -n 1)
  wx=$(xwininfo -id "$w" | awk '/Absolute upper-left X/ {print $4}')
  wy=$(xwininfo -id "$w" | awk '/Absolute upper-left Y/ {print $4}')
  ww=$(xwininfo -id "$w" | awk '/Width:/ {print $2}')
  wh=$(xwininfo -id "$w" | awk '/Height:/ {print $2}')
}
# White points around the elf's head on the stage (the Santa hat's brim and bobble are white).
head_whites() { count $((wx + 50)) $((wy + 70)) 210 170 255 255 255 12; }

# A control traced at one place half a second apart: its window has been placed by the window
# manager (the panel is traced first where it was made, then again where it lands).
steady() {
  local at
  at=$(control "$1" "$2")
  sleep 0.5
  [ -n "$at" ] && [ "$at" = "$(control "$1" "$2")" ]
}
open_workshop() { # open_workshop NAME
  harness_wait_for steady panel "Design $1" || fail "the panel's \"Design $1\" did not settle"
  click panel "Design $1"
  harness_wait_for sh -c "xdotool search --onlyvisible --name '^Elf Workshop\$' | grep -q ." ||
    fail "\"Design $1\" opened no workshop"
  harness_wait_for traced studio "Done" || fail "the workshop wrote no trace"
  # Placed by the window manager, traced again.
  harness_wait_for steady studio "Done" || fail "the workshop's \"Done\" did not settle"
}
json() { # json PYTHON-EXPRESSION-ON-d
  python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print(json.dumps(eval(sys.argv[2], {}, {'d': d})))" "$settings" "$1" 2>/dev/null
}
stored_is() { [ "$(json "$1")" = "$2" ]; }

mkdir -p "$(dirname "$settings")"
# No decorations over the windows, no welcome tour.
echo '{"prefsVersion": 2, "welcomed": true, "enabled": false}' >"$settings"

echo "== the panel opens the workshop"
harness_start_x 2560x1600x24 || fail "no X server"
harness_start_dbus || fail "no session bus"
start_tindlewick
harness_wait_for traced panel "Design Pip" || fail "the panel shows no \"Design Pip\""
open_workshop Pip
[ "$(workshop | wc -l)" -eq 1 ] || fail "more than one workshop window"
window=$(workshop)
xprop -root _NET_CLIENT_LIST | grep -q "$(printf '0x%x' "$window")" || fail "the workshop is not a managed window"
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
echo "$hints" | grep -q "program specified minimum size: 880 by 600" &&
  echo "$hints" | grep -q "program specified maximum size: 880 by 600" ||
  fail "the workshop can be resized: $hints"
content
[ "$ww" -eq 880 ] && [ "$wh" -eq 600 ] || fail "the workshop's content is ${ww}x$wh"
cx=$((wx + ww / 2)) cy=$((wy + wh / 2))
[ $((cx > 1280 ? cx - 1280 : 1280 - cx)) -le 40 ] && [ $((cy > 800 ? cy - 800 : 800 - cy)) -le 40 ] ||
  fail "the workshop is not centred (its middle at $cx,$cy)"
"$probe" grab "$HARNESS_DIR/workshop.png"
[ -n "${TW_SHOTS:-}" ] && mkdir -p "$TW_SHOTS" && cp "$HARNESS_DIR/workshop.png" "$TW_SHOTS/"

# The navy stage, the white bank along its bottom, the elf in his green hat.
navy=$(count $((wx + 30)) $((wy + 60)) 40 200 39 64 122 6)
[ "$navy" -gt 400 ] || fail "no navy stage ($navy points)"
bank=$(count $((wx + 30)) $((wy + 400)) 40 20 255 255 255 4)
[ "$bank" -gt 40 ] || fail "no white bank ($bank points)"
green=$(count $((wx + 50)) $((wy + 70)) 210 170 31 122 77 12)
[ "$green" -gt 150 ] || fail "no green hat on the elf ($green points)"
[ "$(state_of studio Face)" = on ] || fail "the workshop did not open on the Face page"

echo "== the Santa hat"
before=$(head_whites)
click studio "Hat"
harness_wait_for sh -c "grep -q ' on Hat\$' '$trace' && grep -q ' Santa\$' '$trace'" || fail "no hat page"
sleep 0.3
click studio "Santa"
harness_wait_for stored_is "d['elf']['hat']" 2 || fail "\"elf\" has no hat 2 after a click on Santa: $(json "d.get('elf')")"
# Once past the bounce.
brim() { after=$(head_whites); [ "$after" -gt $((before + 40)) ]; }
harness_wait_for brim || fail "no white brim on the stage (white points $before, then $after)"
harness_wait_for sh -c "[ \"\$(grep ' Santa\$' '$trace' | tail -n 1 | awk '{print \$8}')\" = on ]" ||
  fail "the Santa tile is not marked"

echo "== the name"
click studio "Name"
xdotool key ctrl+a
xdotool type --delay 20 "Bartholomewjingles123"
harness_wait_for stored_is "d['elf']['name']" '"Bartholomewjin"' ||
  fail "the stored name is $(json "d['elf']['name']"), not the first 14 characters typed"
xdotool key Return
sleep 1; harness_wait_for sh -c "! xdotool search --onlyvisible --name '^Elf Workshop\$' | grep -q ." || fail "Return did not close the workshop"
harness_wait_for stored_is "d['elfDesigned']" true || fail "closing did not store elfDesigned"
sleep 0.5
kill -0 "$running" || fail "closing the workshop ended Tindlewick"

echo "== after a restart"
click panel "Quit"
harness_wait_for sh -c "! kill -0 $running" || fail "Quit did not end Tindlewick"
start_tindlewick
harness_wait_for traced panel "Design Bartholomewjin" || fail "the panel does not carry the new name"
open_workshop Bartholomewjin
[ "$(state_of studio Face)" = on ] || fail "the workshop did not open on the Face page"
content
[ "$(head_whites)" -gt $((before + 40)) ] || fail "the stage shows no Santa hat after the restart"
click studio "Hat"
harness_wait_for sh -c "grep -q ' on Santa\$' '$trace'" || fail "the Santa tile is not marked after the restart"
look_before=$(json "d['elf']")
click studio "Surprise me"
harness_wait_for sh -c "[ \"\$(python3 -c \"import json; print(json.dumps(json.load(open('$settings'))['elf']))\")\" != '$look_before' ]" ||
  fail "\"Surprise me\" stored no new look"
stored_is "d['elf']['name']" '"Bartholomewjin"' || fail "\"Surprise me\" changed the name"
# "Done" first: the workshop stands over the panel.
click studio "Done"
harness_wait_for sh -c "! xdotool search --onlyvisible --name '^Elf Workshop\$' | grep -q ." || fail "\"Done\" did not close the workshop"
click panel "Quit"
harness_wait_for sh -c "! kill -0 $running" || fail "Quit did not end Tindlewick"

echo "== at a scale of 2"
export QT_SCALE_FACTOR=2
start_tindlewick
harness_wait_for traced panel "Design Bartholomewjin" || fail "no panel at scale 2"
open_workshop Bartholomewjin
content
[ "$ww" -eq 1760 ] && [ "$wh" -eq 1200 ] || fail "the workshop's content is ${ww}x$wh pixels at scale 2"
# Across the stage's left edge (48 pixels in) on rows of the navy: the window's background up to
# 46, the stage (its faint border, then navy) from 48: the edge takes at most two pixels.
background=$(pixels $((wx + 10)) $((wy + 300)))
sharp=0
for y in 220 340 460 580; do
  read -r out1 out2 in1 in2 < <(pixels $((wx + 44)) $((wy + y)) $((wx + 46)) $((wy + y)) $((wx + 48)) $((wy + y)) $((wx + 49)) $((wy + y)) | tr '\n' ' ')
  near "$out1" "$((16#${background:1:2}))" "$((16#${background:3:2}))" "$((16#${background:5:2}))" 2 &&
    [ "$out2" = "$out1" ] && near "$in1" 39 64 122 20 && near "$in2" 39 64 122 20 && sharp=$((sharp + 1))
done
[ "$sharp" -ge 3 ] || fail "the stage's edge is not sharp at scale 2 ($sharp of 4 rows; background $background)"
stop_tindlewick
echo "ok"
