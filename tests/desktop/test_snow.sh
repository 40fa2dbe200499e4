#!/usr/bin/env bash
# Live snow on a real desktop: a blizzard over two overlapping xterms and a centred bottom panel
# (tint2). Flakes fall and piles grow on both windows and on the panel; the "pile" cue heaps the
# front window's top, the back window's mound being cut where the front one covers it; a window
# dragged fast sheds its snow in lumps that fly and go, one dragged slowly keeps it; the pointer
# passing through a mound sweeps it while clicks still reach the window under it; a full-screen
# window orders the overlay out; "nosnow" then "clear" leave nothing and the engine idles.
#
# What the model holds is read from the engine's trace (flakes, lumps, piles as
# "surface:volume/fill"); what shows, from screenshots. The snowplough stays away (it would come
# to the heaped piles by itself and throw lumps of its own).
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"

harness_start_x 1280x800x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
compositor=$HARNESS_LAST_PID
harness_start_dbus || harness_fail "no session bus"

white() { "$probe" white "$@"; }
# Whether a trace line after the line $1 counts lumps in the air.
flew_since() { tail -n +"$(($1 + 1))" "$trace" | grep -q ' lumps [1-9]'; }

# A centred bottom panel half the display wide: x 320 to 960, y 760 to 800.
{
  echo "panel_items = TC"
  echo "panel_size = 50% 40"
  echo "panel_position = bottom center horizontal"
  echo "strut_policy = follow_size"
} >"$HARNESS_DIR/bottom.tint2rc"
harness_spawn tint2 -c "$HARNESS_DIR/bottom.tint2rc"
harness_wait_for sh -c 'xprop -root _NET_WORKAREA | grep -q "= 0, 0, 1280, 760"' ||
  harness_fail "tint2 reserved no space at the bottom: $(xprop -root _NET_WORKAREA)"

# Slices 20 px wide along the front window's top, 14 pt in from each end: each shows a mound.
front_mound() {
  local x n
  for x in $(seq $((fx + 16)) 40 $((fx + fw - 36))); do
    n=$(white "$x" $((fy - 10)) 20 10)
    [ "$n" -gt 40 ] || harness_fail "no mound above the front window's top at x $x ($n white pixels)"
  done
}
front_mound_shows() ( front_mound >/dev/null 2>&1 )
# A click on the front window's mound where it lies over the back xterm reaches that xterm.
presses() { grep -ao $'\e\\[M ' "$back_clicks" 2>/dev/null | wc -l; }
click_through_mound() {
  local before; before=$(presses)
  xdotool mousemove $((fx + 100)) $((fy - 4)) click 1
  pressed() { [ "$(presses)" -gt "$before" ]; }
  harness_wait_for pressed || harness_fail "a click on the front window's mound did not reach the back xterm"
  xdotool windowactivate --sync "$front_id"
}

two_xterms
dock_id=4294967041 # the Dock shelf's surface number
desk="1040 60 220 600" # bare desktop right of the windows

mkdir -p "$(dirname "$settings")"
# (The desk cards and the snowman stay off: they would stand in the regions counted here.)
cat >"$settings" <<EOF2
{"prefsVersion": 2, "welcomed": true, "lights": false, "santa": false, "snow": true, "snowAmount": "blizzard", "clockCard": false, "adventCard": false, "notesCard": false, "snowman": false, "recordPlayer": false, "snowPlow": false}
EOF2
start_tindlewick

echo "== flakes fall over the bare desktop; both windows and the panel get piles"
piles_everywhere() { [ -n "$(pile_of "$front_id")" ] && [ -n "$(pile_of "$back_id")" ] && [ -n "$(pile_of $dock_id)" ]; }
harness_wait_for piles_everywhere || harness_fail "expected piles on both windows and the panel: $(tail -n 1 "$trace")"
is "$(traced flakes)" '>' 20 || harness_fail "few flakes in the air: $(tail -n 1 "$trace")"
specks() { [ "$(white $desk)" -gt 5 ]; }
harness_wait_for specks || harness_fail "no white specks over the bare desktop"
shot snowing

echo "== the pile cue heaps the front window's top (within a second on an idle machine)"
cued=$(harness_ms)
"$tindlewick" lumvine://cue/pile || harness_fail "the pile cue did not reach Tindlewick"
heaped() { is "$(fill_of "$front_id")" '>=' 0.9; }
harness_wait_for heaped || harness_fail "the front window's pile is not heaped after the cue: $(tail -n 1 "$trace")"
harness_figure "pile heaped after the cue" $(($(harness_ms) - cued)) ms 12000
# Heaped in the model; on screen from the next frame.
harness_wait_for front_mound_shows || front_mound
shot piled
front_mound
# The back window's mound left of the front window, and none where the front window covers it
# (a few falling flakes may cross that band).
open_back=$(white $((bx + 20)) $((by - 8)) 200 8)
hidden_back=$(white $((fx + 20)) $((by - 8)) 200 8)
[ "$open_back" -gt 300 ] || harness_fail "no mound on the back window's open top ($open_back)"
[ "$hidden_back" -lt 40 ] || harness_fail "the back window's mound shows through the front window ($hidden_back)"
heaped_white=$(white $((fx + 16)) $((fy - 10)) $((fw - 32)) 10)
panel_mound=$(white 340 748 600 12)
[ "$panel_mound" -gt 300 ] || harness_fail "no mound along the panel's top ($panel_mound)"

echo "== a fast drag of the front window throws its snow off in lumps"
before=$(volume_of "$front_id")
gx=$((fx + fw / 2)) gy=$((fy + 8))
# Lumps fly for a moment only: any trace line since the drag began may tell of them.
drag_from=$(wc -l <"$trace")
xdotool mousemove "$gx" "$gy" mousedown 1
moves=()
for i in $(seq 1 12); do
  moves+=(mousemove $((gx + 160)) "$gy" sleep 0.04 mousemove $((gx - 160)) "$gy" sleep 0.04)
done
xdotool "${moves[@]}" mousemove "$gx" "$gy" sleep 0.2 mouseup 1
fresh_line
after=$(volume_of "$front_id")
# Most of it (three quarters on an idle machine; on a busy one the window manager's moves come
# further apart and the drag reads slower), against the slow drag's nine tenths kept below.
is "$after" '<' "$before * 0.5" || harness_fail "the fast drag left $after of $before square points"
flew_since "$drag_from" || harness_fail "no lumps flew: $(tail -n 1 "$trace")"
shot shaken
read -r fx fy fw fh <<<"$(frame_of front)"
left=$(white $((fx + 16)) $((fy - 10)) $((fw - 32)) 10)
# A thin layer stays (the drag sheds down to the last few columns' depth) and the blizzard goes on.
[ "$left" -lt $((heaped_white * 2 / 3)) ] ||
  harness_fail "the mound still shows above the dragged window ($heaped_white -> $left white pixels)"
no_lumps() { [ "$(traced lumps)" = 0 ]; }
harness_wait_for no_lumps || harness_fail "lumps still fly 10 s after the drag: $(tail -n 1 "$trace")"

echo "== piled again and dragged slowly (about 150 px/s), the front window keeps its snow"
"$tindlewick" lumvine://cue/pile || harness_fail "the pile cue did not reach Tindlewick"
harness_wait_for heaped || harness_fail "the front window's pile is not heaped again: $(tail -n 1 "$trace")"
fresh_line
before=$(volume_of "$front_id")
read -r fx fy fw fh <<<"$(frame_of front)"
gx=$((fx + fw / 2)) gy=$((fy + 8))
moves=()
# 5 px each 1/30 s, 180 px down and a little to the right: the front window's top comes to lie
# over the back window's client area.
for i in $(seq 1 36); do moves+=(mousemove $((gx + i)) $((gy + 5 * i)) sleep 0.033); done
xdotool mousemove "$gx" "$gy" mousedown 1 "${moves[@]}" sleep 0.2 mouseup 1
sleep 0.5
fresh_line
after=$(volume_of "$front_id")
is "$after" '>=' "$before * 0.9" || harness_fail "the slow drag left $after of $before square points"
read -r fx fy fw fh <<<"$(frame_of front)"
[ "$fy" -gt $((by + 40)) ] || harness_fail "the window manager did not move the window down: $fy"
shot dragged-slowly

echo "== a click on the mound reaches the xterm under it"
click_through_mound

echo "== the pointer passing through the mound (about 700 px/s) sweeps it"
sleep 0.5
fresh_line
before=$(volume_of "$front_id")
sweep_from=$(wc -l <"$trace")
moves=()
for x in $(seq $((fx + 20)) 12 $((fx + fw - 20))); do moves+=(mousemove "$x" $((fy - 4)) sleep 0.017); done
xdotool mousemove $((fx + 20)) $((fy - 60)) sleep 0.1 "${moves[@]}" mousemove $((fx + fw + 40)) $((fy - 60))
fresh_line
after=$(volume_of "$front_id")
is "$after" '<' "$before * 0.9" || harness_fail "the sweep left $after of $before square points"
flew_since "$sweep_from" || harness_fail "the sweep made no lumps: $(tail -n 1 "$trace")"
shot swept

echo "== a full-screen window orders the overlay out; back from full screen, the snow returns"
shown=$(traced shown)
[ "$shown" -ge 1 ] || harness_fail "no overlay shown while it snows: $(tail -n 1 "$trace")"
wmctrl -i -r "$front_id" -b add,fullscreen
fewer() { [ "$(traced shown)" -lt "$shown" ]; }
harness_wait_for fewer || harness_fail "the display's overlay stayed with a full-screen window: $(tail -n 1 "$trace")"
shot fullscreen
wmctrl -i -r "$front_id" -b remove,fullscreen
again() { [ "$(traced shown)" -ge "$shown" ]; }
harness_wait_for again || harness_fail "the overlay did not come back: $(tail -n 1 "$trace")"
harness_wait_for specks || harness_fail "no snow over the bare desktop after full screen"

echo "== reduced motion from the desktop's settings (XSETTINGS) calms the snow (within 2.5 s on an idle machine)"
[ "$(traced calm)" = 1.00 ] || harness_fail "calm before any settings owner: $(tail -n 1 "$trace")"
echo 'Gtk/EnableAnimations 0' >"$HARNESS_DIR/xsettingsd.conf"
harness_spawn xsettingsd -c "$HARNESS_DIR/xsettingsd.conf"
xsettings=$HARNESS_LAST_PID
calm_is() { [ "$(traced calm)" = "$1" ]; }
started=$(harness_ms)
harness_wait_for calm_is 0.45 || harness_fail "reduced motion did not calm the snow: $(tail -n 1 "$trace")"
harness_figure "snow calmed after the settings owner started" $(($(harness_ms) - started)) ms 25000
kill "$xsettings"
harness_wait_for calm_is 1.00 || harness_fail "the snow stayed calm after the settings owner left: $(tail -n 1 "$trace")"

echo "== without a compositor the mound still shows and clicks still pass"
kill "$compositor"
no_compositor() { [ "$("$probe" compositor)" = none ]; }
harness_wait_for no_compositor || harness_fail "picom did not stop"
"$tindlewick" lumvine://cue/pile || harness_fail "the pile cue did not reach Tindlewick"
harness_wait_for heaped || harness_fail "the front window's pile is not heaped without a compositor: $(tail -n 1 "$trace")"
harness_wait_for front_mound_shows || front_mound
shot uncomposited
front_mound
# The mound's foot over the front window's light title bar, left of its title: the rim's soft
# edge shows in the rim's own light blue, no dark dashes.
foot=$("$probe" dark $((fx + 30)) "$fy" 230 8)
[ "$foot" -lt 5 ] || harness_fail "dark pixels along the mound's foot without a compositor: $foot"
click_through_mound

echo "== nosnow then clear: the piles go, the overlay is ordered out and the engine rests"
"$tindlewick" lumvine://cue/nosnow || harness_fail "the nosnow cue did not reach Tindlewick"
"$tindlewick" lumvine://cue/clear || harness_fail "the clear cue did not reach Tindlewick"
idle() { [ -z "$(traced piles)" ] && [ "$(traced shown)" = 0 ] && [ "$(traced rate)" = 0 ] && [ "$(traced flakes)" = 0 ]; }
harness_wait_for idle || harness_fail "snow is left after nosnow and clear: $(tail -n 1 "$trace")"
sleep 0.5
shot cleared
[ "$(white $desk)" -lt 3 ] || harness_fail "white is left over the bare desktop: $(white $desk)"
stop_tindlewick
echo "ok"
