#!/usr/bin/env bash
# The decoration engine on a real desktop: Tindlewick started beside two overlapping xterms hangs
# bulbs along the front window's top edge (and, with front-only off, along the back one's too,
# cut where the front window covers it); a dragged window takes its chain along; a closed one's
# chain fades out and its layer goes; clicks reach the xterms through the overlay; and under the
# music rhythm the listener runs while the lights are on and the light show hears a tone.
#
# The engine's state is read from its trace.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"

harness_start_x 1280x800x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
harness_start_dbus || harness_fail "no session bus"
harness_start_pulse || harness_fail "no sound server"


has_id() { [[ ",$1," == *",$2,"* ]]; }

settle() { sleep "${1:-1.5}"; }

mkdir -p "$(dirname "$settings")"

two_xterms

# Where the chains hang: a band along a top edge, from a little above it to well below, where
# the swags' lowest bulbs and their glow end.
front_band="$((fx - 10)) $((fy - 10)) $((fw + 20)) 110"
back_open="$bx $((by - 10)) $((fx - bx - 10)) 110"            # the back band left of the front window
hidden="$((fx + 20)) $((by + 25)) $((bx + bw - fx - 40)) 60"  # under the front window, below its chain
desk="800 600 400 150"                                        # bare desktop
sleep 0.5
read -r base_front base_back base_hidden base_desk < <(colourful $front_band $back_open $hidden $desk | tr '\n' ' ')
[ "$base_desk" = 0 ] || harness_fail "the bare desktop is not plain ($base_desk coloured pixels)"
shot before

# (The desk cards stay off: they would stand in the regions counted here.)
echo "== front-only off: both windows have chains, the back one cut where the front covers it"
cat >"$settings" <<EOF
{"prefsVersion": 2, "welcomed": true, "frontOnly": false, "rhythm": "steady", "santa": false, "clockCard": false, "adventCard": false, "notesCard": false, "recordPlayer": false, "cabin": false}
EOF
start_tindlewick
both() { has_id "$(traced layers)" "$front_id" && has_id "$(traced layers)" "$back_id"; }
harness_wait_for both || harness_fail "expected layers for both windows; the engine says: $(tail -n 1 "$trace")"
both_lit() {
  read -r on_front on_back on_hidden on_desk < <(colourful $front_band $back_open $hidden $desk | tr '\n' ' ')
  [ $((on_front - base_front)) -gt 300 ] && [ $((on_back - base_back)) -gt 150 ]
}
harness_wait_for both_lit || harness_fail "few bulbs along the front window ($base_front -> $on_front) or the back window's open part ($base_back -> $on_back)"
shot both
[ $((on_hidden - base_hidden)) -lt 10 ] ||
  harness_fail "the back chain shows through the front window: $base_hidden -> $on_hidden coloured pixels"
[ "$on_desk" = 0 ] || harness_fail "the overlay drew on the bare desktop ($on_desk)"
stop_tindlewick

echo "== front-only on: the front window alone has a chain"
cat >"$settings" <<EOF
{"prefsVersion": 2, "welcomed": true, "rhythm": "music", "santa": false, "clockCard": false, "adventCard": false, "notesCard": false, "recordPlayer": false, "cabin": false}
EOF
start_tindlewick
front_only() { [ "$(traced layers)" = "$front_id" ]; }
harness_wait_for front_only || harness_fail "expected only the front window's layer; the engine says: $(tail -n 1 "$trace")"
front_lit() { read -r on_front on_back < <(colourful $front_band $back_open | tr '\n' ' '); [ $((on_front - base_front)) -gt 300 ]; }
harness_wait_for front_lit || harness_fail "few bulbs along the front window: $base_front -> $on_front"
shot front-only
[ $((on_back - base_back)) -lt 10 ] || harness_fail "the back window has bulbs: $base_back -> $on_back"

echo "== a click on the bulbs reaches the window under them"
xdotool mousemove $((fx + fw / 2)) $((fy + 50)) click 1
pressed() { [ "$(grep -o $'\e\\[M ' "$front_clicks" 2>/dev/null | wc -l)" -ge 1 ]; }
harness_wait_for pressed || harness_fail "a click on the overlay did not reach the front xterm"

echo "== a dragged window takes its chain along"
grab_x=$((fx + fw - 120)) grab_y=$((fy + 10))
xdotool mousemove "$grab_x" "$grab_y" mousedown 1
for i in $(seq 1 10); do xdotool mousemove $((grab_x + 15 * i)) $((grab_y + 12 * i)); sleep 0.03; done
# Halfway along the drag the chain is already there, the button still down.
moved() { read -r mx my mw mh <<<"$(frame_of front)"; [ "$mx" -gt "$fx" ]; }
harness_wait_for moved || harness_fail "the window manager did not move the window"
followed() { [ $(($(colourful $((mx - 10)) $((my - 10)) $((mw + 20)) 110) - base_front)) -gt 300 ]; }
harness_wait_for followed || harness_fail "the chain did not follow the window during the drag"
shot dragging
for i in $(seq 11 20); do xdotool mousemove $((grab_x + 15 * i)) $((grab_y + 12 * i)); sleep 0.03; done
xdotool mouseup 1
# The window stands where the drag's last motion put it.
dropped() { read -r nx ny nw nh <<<"$(frame_of front)"; [ "$nx" -ge $((fx + 250)) ]; }
harness_wait_for dropped || harness_fail "the window did not follow the drag to its end: $nx,$ny"
along() { [ $(($(colourful $((nx - 10)) $((ny - 10)) $((nw + 20)) 110) - base_front)) -gt 300 ]; }
harness_wait_for along || harness_fail "no chain along the moved window at $nx,$ny"
# Where the chain hung before is bare desktop or the back window's grey top now.
behind() { left_behind=$(colourful $((bx + bw + 10)) $((fy - 10)) $((fx + fw - bx - bw)) 110); [ "$left_behind" -lt 10 ]; }
harness_wait_for behind || harness_fail "the chain stayed behind: $left_behind coloured pixels"
shot dragged

echo "== under the music rhythm the listener runs and hears a tone"
[ "$(traced listening)" = 1 ] || harness_fail "the listener is off: $(tail -n 1 "$trace")"
listener_exists() { pactl list source-outputs 2>/dev/null | grep -q 'media.name = "Tindlewick Listener"'; }
harness_wait_for listener_exists || harness_fail "no listener on the sound server"
sox -n -r 48000 -c 2 -b 16 "$HARNESS_DIR/tone.wav" synth 4 sine 80 vol 0.5 || harness_fail "sox could not make the tone"
presence_of() { traced presence; }
[ "$(awk -v p="$(presence_of)" 'BEGIN { print (p < 0.1) }')" = 1 ] || harness_fail "music heard in silence: $(presence_of)"
harness_spawn paplay "$HARNESS_DIR/tone.wav"
hears() { awk -v p="$(presence_of)" 'BEGIN { exit !(p > 0.5) }'; }
harness_wait_for hears || harness_fail "the light show did not hear the tone: $(tail -n 1 "$trace")"
shot music

echo "== lights off: the listener stops; on again: it runs again"
"$tindlewick" lumvine://cue/lights || harness_fail "the lights cue did not reach Tindlewick"
off() { [ "$(traced listening)" = 0 ] && ! listener_exists; }
harness_wait_for off || harness_fail "the listener kept running with the lights off: $(tail -n 1 "$trace")"
"$tindlewick" lumvine://cue/lights || harness_fail "the lights cue did not reach Tindlewick"
on() { [ "$(traced listening)" = 1 ] && listener_exists; }
harness_wait_for on || harness_fail "the listener did not come back with the lights: $(tail -n 1 "$trace")"
settle

echo "== a closed window's chain fades out and its layer goes"
read -r fx fy fw fh <<<"$(frame_of front)"
xdotool windowclose "$(window_of front)" 2>/dev/null || xdotool windowkill "$(window_of front)"
gone() { ! has_id "$(traced layers)" "$front_id" && ! has_id "$(traced chains)" "$front_id"; }
harness_wait_for gone || harness_fail "the closed window's chain or layer stayed: $(tail -n 1 "$trace")"
# The back window is the front-most now and gets the chain.
back_lit() { [ "$(traced layers)" = "$back_id" ]; }
harness_wait_for back_lit || harness_fail "the back window did not get a chain: $(tail -n 1 "$trace")"
harness_wait_for behind || harness_fail "the closed window's bulbs are still on screen: $left_behind"
shot closed
stop_tindlewick
echo "ok"
