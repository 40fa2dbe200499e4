#!/usr/bin/env bash
# The elf's cabin on a real desktop: a kept-below desk window on every workspace, centred 8 points
# above the bottom panel (tint2); its walls, roof snow, sign and the "Design your elf" bubble on
# screen; the elf living (his activity and place change); the cues "dance", "talk" and "cheer"
# make him do so; a click on him (held dancing by the cue, so that he stands where the trace says)
# makes him wave and speak for a moment; covered by a full-screen window his life stops and goes
# on when it closes; a drag from the empty snow moves the cabin and a restart keeps the place;
# "Hide the Cabin" stores the setting off and unmaps it, and the cue "wave" brings it back. Then at
# 03:00 local time the elf walks in, the windows are lit, the candle burns and Z's rise, and a
# click brings him out saying "Mm? I'm up, I'm up.". Last, without a compositor: no box round the
# cabin, the Z's whole beyond the wall, a click beside it reaches the desktop below, by day no
# black round the elf where he stands before the sky, and the name field whole over the desktop
# beside the sign while it shows.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
source "$(dirname "$0")/snowman.sh"
source "$(dirname "$0")/elf_desk.sh"
export TINDLEWICK_DESK_TRACE=1

harness_start_x 1920x1080x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
picom_pid=$HARNESS_LAST_PID
harness_start_dbus || harness_fail "no session bus"
# A centred bottom panel 40 pixels high: the desktop's visible frame ends at 1040.
{
  echo "panel_items = C"
  echo "panel_size = 50% 40"
  echo "panel_position = bottom center horizontal"
  echo "strut_policy = follow_size"
} >"$HARNESS_DIR/bottom.tint2rc"
harness_spawn tint2 -c "$HARNESS_DIR/bottom.tint2rc"
harness_wait_for sh -c 'xprop -root _NET_WORKAREA | grep -q "= 0, 0, 1920, 1040"' ||
  harness_fail "tint2 reserved no space at the bottom: $(xprop -root _NET_WORKAREA)"

export TZ=$(tz_at_hour 12)

only_cabin() {
  mkdir -p "$(dirname "$settings")"
  echo '{"cabin": true, "snowman": false, "recordPlayer": false, "notesCard": false, "clockCard": false,
  "adventCard": false, "snow": false, "santa": false, "lights": false, "welcomed": true, "elfDesigned": false}' >"$settings"
}
cabin() { xdotool search --name '^cabin$' 2>/dev/null | head -n 1; }
# The screen's colour at a scene point of the cabin (1.2 points a unit from the panel's corner).
scene_pixel() { "$probe" pixel $((px + $1 * 6 / 5)) $((py + $2 * 6 / 5)); }
rgb_at() { # x y: "r g b"
  local c; c=$(scene_pixel "$1" "$2"); echo $((16#${c:1:2})) $((16#${c:3:2})) $((16#${c:5:2}))
}
white_at() { local r g b; read -r r g b <<<"$(rgb_at "$1" "$2")"; [ "$r" -gt 235 ] && [ "$g" -gt 235 ] && [ "$b" -gt 235 ]; }
wall_at() { local r g b; read -r r g b <<<"$(rgb_at "$1" "$2")"; [ "$r" -gt 150 ] && [ "$g" -lt 80 ] && [ "$b" -lt 80 ]; }
glow_at() { local r g b; read -r r g b <<<"$(rgb_at "$1" "$2")"; [ "$r" -gt 240 ] && [ "$g" -gt 195 ] && [ "$b" -lt 170 ]; }
last_line() { cabin_lines | tail -n 1; }
activities() { cabin_lines | awk '{print $5}' | uniq | wc -l; }
places() { cabin_lines | awk '{print $7}' | sort -u | wc -l; }

only_cabin
start_tindlewick
harness_wait_for cabin || harness_fail "the cabin did not show"
win=$(cabin)
at() { [ "$(place "$win")" = "$1" ]; }
# Centred, its bottom edge 8 pixels above the panel's top (1040 - 8 - 315).
harness_wait_for at "756 717 408 315" || harness_fail "the cabin is not centred over the bottom panel: $(place "$win")"
read -r px py _ _ <<<"$(place "$win")"
harness_desk_kind "$win" "cabin"
harness_wait_for grep -q '"cabinSpot"' "$settings" || harness_fail "no place stored at the first show"
grep -q '"cabinSpot".*0\.5, *0\]' "$settings" || tr -d ' \n' <"$settings" | grep -q '0.5,0\]' ||
  harness_fail "the place is not anchored middle and low: $(cat "$settings")"

shot cabin-first
# The red walls, the roof's snow and the invitation's white capsule.
harness_wait_for wall_at 150 148 || harness_fail "no red wall: $(scene_pixel 150 148)"
harness_wait_for white_at 170 53 || harness_fail "no snow on the roof: $(scene_pixel 170 53)"
harness_wait_for white_at 70 157 || harness_fail "no invitation bubble: $(scene_pixel 70 157)"
shot cabin-day

# The control panel, a window at launch without a tray, can cover the whole cabin until it is
# minimised; the cabin wakes once it is not covered.
awake() { grep '^Tindlewick desk: cabin doing' "$trace" | tail -n 1 | grep -q 'awake 1$'; }
harness_wait_for sh -c 'xdotool search --onlyvisible --name "^Tindlewick\$" | while read -r w; do xdotool windowminimize "$w"; done; exit 0' || true
harness_wait_for awake || harness_fail "the cabin did not wake: $(last_line)"

# He lives: his activity changes three times and he moves, within 30 s unless he chose a nap
# (25 to 50 s indoors), hence the minute.
HARNESS_WAIT=60 harness_wait_for sh -c "[ \$(grep '^Tindlewick desk: cabin doing' '$trace' | awk '{print \$5}' | uniq | wc -l) -ge 4 ]" ||
  harness_fail "the elf's activity did not change three times: $(cabin_lines | tail -n 8)"
HARNESS_WAIT=60 harness_wait_for sh -c "[ \$(grep '^Tindlewick desk: cabin doing' '$trace' | awk '{print \$7}' | sort -u | wc -l) -ge 2 ]" ||
  harness_fail "the elf did not move: $(cabin_lines | tail -n 8)"

# The cue "dance" holds him dancing where he stands for 9 s: long enough, even on a busy machine,
# to click on him at the place the trace gives. A click on him: he waves and speaks, and the
# words go 2.6 s later. The click goes to his legs, below the sign's zone (scene y 180 to 215):
# standing before the sign (x up to 86) he is drawn over it, and a click there is on the sign.
cue() { harness_spawn "$tindlewick" "lumvine://cue/$1"; }
dancing() { [ "$(cabin_field doing)" = dance ]; }
doing_since() { cabin_lines | tail -n +$(($1 + 1)) | grep -q "^Tindlewick desk: cabin doing $2 "; }
spoke() { cabin_lines | tail -n +$(($1 + 1)) | grep '^Tindlewick desk: cabin doing wave' | grep -qv 'words none'; }
seen=$(cabin_lines | wc -l)
cue dance
harness_wait_for dancing || harness_fail "the cue \"dance\" did not make him dance: $(last_line)"
x=$(cabin_field x)
seen=$(cabin_lines | wc -l)
xdotool mousemove $((px + x * 6 / 5)) $((py + 226 * 6 / 5)) click 1
harness_wait_for spoke "$seen" || harness_fail "a click on the dancing elf at $x did not make him wave and speak: $(cabin_lines | tail -n 8)"
harness_wait_for white_at "$x" 135 || true
shot cabin-words
harness_wait_for sh -c "[ \"\$(grep '^Tindlewick desk: cabin doing' '$trace' | tail -n 1 | sed -n 's/.* words \\([^ ]*\\) awake.*/\\1/p')\" = none ]" ||
  harness_fail "the words did not go: $(last_line)"

# The cues "talk" and "cheer": a line said with a wave, then cheering.
seen=$(cabin_lines | wc -l)
cue talk
harness_wait_for spoke "$seen" || harness_fail "the cue \"talk\" did not make him say a line: $(cabin_lines | tail -n 4)"
seen=$(cabin_lines | wc -l)
cue cheer
harness_wait_for doing_since "$seen" cheer || harness_fail "the cue \"cheer\" did not make him cheer: $(cabin_lines | tail -n 4)"

# A click on the door, beside him while the cue holds him dancing, sends him in to peek out of
# the window. The door is 148 ... 192 wide and a click within 26 of him is on him: standing in
# front of the door he is first sent along the snow.
peeked() { cabin_lines | grep -q '^Tindlewick desk: cabin doing peek'; }
walked() { [ "$(cabin_field doing)" != walk ]; }
for _ in 1 2 3; do
  cue dance
  harness_wait_for dancing || harness_fail "the cue \"dance\" did not make him dance: $(last_line)"
  x=$(cabin_field x)
  if [ "$x" -le 162 ]; then door=188; elif [ "$x" -ge 178 ]; then door=152; else door=; fi
  if [ -n "$door" ]; then
    xdotool mousemove $((px + door * 6 / 5)) $((py + 200 * 6 / 5)) click 1
    break
  fi
  xdotool mousemove $((px + 60 * 6 / 5)) $((py + 232 * 6 / 5)) click 1
  harness_wait_for doing_since "$(($(cabin_lines | wc -l) - 1))" walk || true
  HARNESS_WAIT=20 harness_wait_for walked || true
done
[ -n "$door" ] || harness_fail "the elf never stood away from the door: $(cabin_lines | tail -n 6)"
HARNESS_WAIT=20 harness_wait_for peeked || harness_fail "a click on the door did not send him in to peek: $(cabin_lines | tail -n 4)"
shot cabin-peek

# Covered by a full-screen xterm his life stops; it goes on when the xterm closes.
harness_spawn xterm -T cover-xterm -fullscreen
cover=$HARNESS_LAST_PID
harness_wait_for sh -c "grep '^Tindlewick desk: cabin doing' '$trace' | tail -n 1 | grep -q 'awake 0\$'" ||
  harness_fail "the cabin is awake under a full-screen xterm: $(last_line)"
covered=$(cabin_lines | wc -l)
sleep 3
[ "$(cabin_lines | wc -l)" = "$covered" ] || harness_fail "the life went on while covered: $(cabin_lines | tail -n 3)"
kill "$cover"
harness_wait_for sh -c "grep '^Tindlewick desk: cabin doing' '$trace' | tail -n 1 | grep -q 'awake 1\$'" ||
  harness_fail "the cabin did not wake again: $(last_line)"

# A drag from the empty snow at the right moves the cabin; a restart keeps the drop.
xdotool mousemove $((px + 320 * 6 / 5)) $((py + 236 * 6 / 5)) mousedown 1
sleep 0.1
for step in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove $((px + 384 - 20 * step)) $((py + 283 - 10 * step)); sleep 0.05; done
xdotool mouseup 1
harness_wait_for at "556 617 408 315" || harness_fail "the dragged cabin is not where it was dropped: $(place "$win")"
stop_tindlewick
# The elf designed: a click on the sign names him from now on.
sed -i 's/"elfDesigned": *false/"elfDesigned": true/' "$settings"
start_tindlewick
harness_wait_for cabin || harness_fail "the cabin did not come back"
win=$(cabin)
harness_wait_for at "556 617 408 315" || harness_fail "after a restart the cabin is not where it was dropped: $(place "$win")"
read -r px py _ _ <<<"$(place "$win")"

# The name on the sign: typed and Return, then Escape, then a click on an xterm.
name_is() { tr -d ' \n' <"$settings" | grep -q "\"name\":\"$1\""; }
naming() { grep '^Tindlewick desk: cabin naming' "$trace" | tail -n 1 | grep -q "naming $1\$"; }
# Before each click on the sign the last naming has ended (none yet counts as ended).
not_naming() { ! grep -q '^Tindlewick desk: cabin naming' "$trace" || naming 0; }
sign() {
  harness_wait_for not_naming || harness_fail "the naming before did not end"
  xdotool mousemove $((px + 52 * 6 / 5)) $((py + 197 * 6 / 5)) click 1
  harness_wait_for naming 1 || harness_fail "a click on the sign did not open the name field"
  sleep 0.2
}
sign
shot cabin-naming
xdotool type --delay 20 "  Bartholomew the Brave  "
xdotool key Return
harness_wait_for name_is "Bartholomewth" || harness_fail "Return did not store the cut name: $(cat "$settings")"
sign
xdotool type --delay 20 "Jingle"
xdotool key Escape
harness_wait_for naming 0 || harness_fail "Escape did not end the naming"
name_is "Bartholomewth" || harness_fail "Escape changed the name: $(cat "$settings")"
harness_spawn xterm -T name-xterm -geometry 40x10+100+100
harness_wait_for xdotool search --name '^name-xterm$' || harness_fail "the xterm did not start"
# The window manager gives the new xterm the focus a moment after it maps: taken after the click
# on the sign, it would end the naming before anything is typed.
xterm_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$(xdotool search --name '^name-xterm$' | head -n 1)" ]; }
harness_wait_for xterm_active || harness_fail "the xterm never took the focus"
sign
xdotool type --delay 20 "Holly"
xdotool mousemove 200 150 click 1
harness_wait_for name_is "Holly" || harness_fail "a click elsewhere did not store the name: $(cat "$settings")"
shot cabin-named
kill "$HARNESS_LAST_PID"

# "Hide the Cabin" stores the setting off and unmaps it; the cue "wave" brings it back.
context_menu $((px + 40)) $((py + 40)) || harness_fail "no context menu on the cabin"
xdotool key Down Down Return
harness_wait_for stored cabin false || harness_fail "\"Hide the Cabin\" did not store the setting off: $(cat "$settings")"
harness_wait_for sh -c "xwininfo -id $win 2>/dev/null | grep -q IsUnMapped" || harness_fail "the cabin is still mapped"
cue wave
harness_wait_for stored cabin true || harness_fail "the cue did not switch the cabin on: $(cat "$settings")"
harness_wait_for sh -c "xwininfo -id $win 2>/dev/null | grep -q IsViewable" || harness_fail "the cue did not show the cabin"
harness_wait_for sh -c "grep -q '^Tindlewick desk: cabin doing wave' '$trace'" || harness_fail "the cue did not make him wave"
stop_tindlewick

# At 03:00 local time he goes in, the windows are lit, and a click brings him out.
export TZ=$(tz_at_hour 3)
start_tindlewick
harness_wait_for cabin || harness_fail "the cabin did not show at night"
win=$(cabin)
read -r px py _ _ <<<"$(place "$win")"
HARNESS_WAIT=30 harness_wait_for sh -c "grep -q '^Tindlewick desk: cabin doing home' '$trace'" ||
  harness_fail "at 03:00 the elf did not go in: $(cabin_lines | tail -n 4) (TZ $TZ)"
harness_wait_for glow_at 120 189 || harness_fail "the windows are not lit at night: $(scene_pixel 120 189)"
# The candle's cream stick on the left sill (the lit window behind it is yellower), and the Z's
# rising by the right window: white over the red wall right of it, where nothing else is white.
candle_at() { local r g b; read -r r g b <<<"$(rgb_at "$1" "$2")"; [ "$r" -gt 235 ] && [ "$g" -gt 220 ] && [ "$b" -gt 195 ]; }
harness_wait_for candle_at 130 190 || harness_fail "no candle on the left sill: $(scene_pixel 130 190)"
zs_white() {
  local n
  n=$("$probe" white $((px + 238 * 6 / 5)) $((py + 152 * 6 / 5)) $((12 * 6 / 5)) $((12 * 6 / 5)) | head -n 1)
  [ "${n:-0}" -gt 8 ]
}
harness_wait_for zs_white || harness_fail "no Z's rising by the right window"
shot cabin-night
xdotool mousemove $((px + 30 * 6 / 5)) $((py + 60 * 6 / 5)) click 1
harness_wait_for sh -c "grep '^Tindlewick desk: cabin doing wave' '$trace' | grep -q \"words Mm? I'm up, I'm up.\"" ||
  harness_fail "a click did not bring him out: $(cabin_lines | tail -n 4)"
stop_tindlewick

# Without a compositor the panel is cut to what it draws: beside the drift, in the sky and beside
# the smoke the desktop shows, and a click there reaches it.
kill "$picom_pid"
harness_wait_for sh -c "[ \"\$('$probe' compositor)\" = none ]" || harness_fail "picom did not stop"
desktop_out=$HARNESS_DIR/desktop.out
harness_spawn sh -c 'exec "$0" desktop 336699 >"$1"' "$probe" "$desktop_out"
harness_wait_for grep -q shown "$desktop_out" || harness_fail "the probe's desktop window did not show"
start_tindlewick
harness_wait_for cabin || harness_fail "the cabin did not show without a compositor"
win=$(cabin)
read -r px py _ _ <<<"$(place "$win")"
harness_wait_for wall_at 150 148 || harness_fail "no red wall without a compositor: $(scene_pixel 150 148)"
desktop_at() { [ "$(scene_pixel "$1" "$2")" = "#336699" ]; }
for spot in "3 240" "20 40" "330 120" "244 40"; do
  # shellcheck disable=SC2086
  harness_wait_for desktop_at $spot || harness_fail "a box round the cabin at $spot: $(scene_pixel $spot)"
done
# Asleep inside (03:00) his Z's rise by the right window and beyond the wall, over the desktop:
# drawn whole there, not cut off at the wall's edge.
zs_beyond() {
  local points=() sx sy
  for sx in 243 246 249 252 255; do for sy in 149 152 155 158 161 164 167 170; do
    points+=($((px + sx * 6 / 5)) $((py + sy * 6 / 5)))
  done; done
  [ "$("$probe" pixel "${points[@]}" | grep -vc '#336699')" -ge 2 ]
}
harness_wait_for zs_beyond || harness_fail "the Z's are cut off at the wall without a compositor"
shot cabin-bare
xdotool mousemove $((px + 20 * 6 / 5)) $((py + 40 * 6 / 5)) click 1
harness_wait_for grep -q "^press $((px + 24)) $((py + 48))\$" "$desktop_out" ||
  harness_fail "a click beside the cabin did not reach the desktop: $(cat "$desktop_out")"
stop_tindlewick

# By day, sent to the snow left of the wall, where a box round him would reach into the sky: no
# black shows round him (a clear pixel kept without a compositor is black).
export TZ=$(tz_at_hour 12)
start_tindlewick
harness_wait_for cabin || harness_fail "the cabin did not show by day without a compositor"
read -r px py _ _ <<<"$(place "$(cabin)")"
outdoors_left() {
  local l x; l=$(last_line)
  case "$l" in *" doing walk "* | *" doing home "* | *" doing peek "* | *" doing nap "* | *" doing venture "* | *" away 1 "*) return 1 ;; esac
  x=$(echo "$l" | awk '{print $7}')
  [ "${x:-0}" -ge 40 ] && [ "$x" -le 80 ]
}
seen=
for _ in 1 2 3 4 5; do
  xdotool mousemove $((px + 60 * 6 / 5)) $((py + 232 * 6 / 5)) click 1
  HARNESS_WAIT=40 harness_wait_for outdoors_left || continue
  line=$(last_line)
  black=$("$probe" black "$px" "$py" 408 315 | head -n 1)
  # He stood there all through the look.
  [ "$(last_line)" = "$line" ] || continue
  shot cabin-bare-day
  [ "${black:-1}" -eq 0 ] || harness_fail "$black black pixels round the elf without a compositor ($line)"
  seen=1
  break
done
[ -n "$seen" ] || harness_fail "the elf never stood left of the wall: $(cabin_lines | tail -n 4)"

# The name field, wider than the sign, reaches over the desktop at both ends: it shows whole (the
# red border and the white inside it at both ends of the row through its middle, in view points),
# with a long name and a short one, and once the naming ends the desktop shows there again.
view_rgb() { local c; c=$("$probe" pixel $((px + $1)) $((py + $2))); echo $((16#${c:1:2})) $((16#${c:3:2})) $((16#${c:5:2})); }
field_whole() {
  local r g b x
  for x in 5 134; do
    read -r r g b <<<"$(view_rgb "$x" 237)"
    [ "$r" -gt 140 ] && [ "$g" -lt 100 ] && [ "$b" -lt 100 ] || return 1
  done
  for x in 8 131; do
    read -r r g b <<<"$(view_rgb "$x" 237)"
    [ "$r" -gt 235 ] && [ "$g" -gt 235 ] && [ "$b" -gt 235 ] || return 1
  done
}
for named in "long Bartholomew Sn" "short Jo"; do
  read -r size name <<<"$named"
  sign
  xdotool type --delay 20 "$name"
  harness_wait_for field_whole || harness_fail "the name field is cut without a compositor ($name): $("$probe" pixel \
    $((px + 5)) $((py + 237)) $((px + 8)) $((py + 237)) $((px + 131)) $((py + 237)) $((px + 134)) $((py + 237)) | tr '\n' ' ')"
  shot "cabin-bare-naming-$size"
  xdotool key Escape
  harness_wait_for naming 0 || harness_fail "Escape did not end the naming"
  harness_wait_for sh -c "[ \"\$('$probe' pixel $((px + 8)) $((py + 237)))\" = '#336699' ]" ||
    harness_fail "the name field's cut stayed after the naming: $("$probe" pixel $((px + 8)) $((py + 237)))"
done
echo "ok"
