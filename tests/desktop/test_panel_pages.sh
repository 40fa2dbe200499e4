#!/usr/bin/env bash
# The panel's pages on a real desktop (openbox, picom, trayer, the session bus, pulseaudio): the
# icon drops the panel; the Snow row opens the Snow page, where "Blizzard" is stored (within a
# second on an idle machine) and the engine's trace and a screenshot of the bare desktop show many more flakes; Escape
# goes back to Home and Escape again closes the panel. On the Lights page, with the rhythm on music
# and nothing playing, the music card shows some 7 s after the listener started, and a tone played
# into the null sink takes it away (within 2 s on an idle machine). The language menu is photographed open.
#
# Controls are clicked by name from the panel's trace, which also names the pages and the advice
# cards as they come and go; flakes are counted from the engine's trace.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
export TINDLEWICK_PANEL_TRACE=1

# Window lights on (nothing to hang on, but the listener runs for them); no Dock lights, so that no
# Dock card shows on a desktop without a dock.
watch_desktop '{"prefsVersion": 2, "welcomed": true, "lights": true, "windowLights": true, "dock": false,
 "rhythm": "music", "santa": false, "snow": true, "snowAmount": "light", "snowSettles": false,
 "clockCard": false, "adventCard": false, "notesCard": false, "snowPlow": false}'
harness_start_pulse || harness_fail "no sound server"
harness_start_tray || harness_fail "trayer did not start"
sox -n -r 48000 -c 2 -b 16 "$HARNESS_DIR/tone.wav" synth 4 sine 80 vol 0.5 || harness_fail "sox could not make the tone"

shown() { xdotool search --onlyvisible --name '^Tindlewick$' | grep -q .; }
hidden() { ! shown; }
lines() { wc -l <"$trace"; }
# Whether the trace says $1 after its line $2.
said_after() { tail -n +"$2" "$trace" | grep -aq "^Tindlewick panel: $1\$"; }
click_icon() {
  local opened
  opened=$(grep -ac "^Tindlewick panel: opened in" "$trace")
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
  harness_wait_for shown || harness_fail "a click on the icon dropped no panel"
  # Its first paint is done once the trace says it opened.
  harness_wait_for sh -c "[ \$(grep -ac '^Tindlewick panel: opened in' '$trace') -gt $opened ]" ||
    harness_fail "the panel was never painted"
}
stored_is() { python3 -c "import json,sys; sys.exit(json.load(open(sys.argv[1])).get(sys.argv[2]) != sys.argv[3])" "$settings" "$1" "$2" 2>/dev/null; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# Taken before the start, so that a slow start cannot make the card seem early.
started=$(now)
start_tindlewick
harness_wait_for has_icon || harness_fail "no icon in the tray"
icon=$(icon_window)

echo "== the Snow page and a blizzard"
desk="20 20 880 260" # bare desktop left of the panel at the top right, where new snow shows first
fresh_line
before=$(traced flakes)
specks_before=$("$probe" white $desk)
click_icon
from=$(lines)
panel_click "Snow options"
harness_wait_for said_after "page snow" "$from" || harness_fail "the Snow row did not open the Snow page"
panel_click "Blizzard"
clicked=$(now)
harness_wait_for stored_is snowAmount blizzard || harness_fail "Blizzard was not stored"
took=$(since "$clicked")
harness_figure "Blizzard stored after the click" "$took" s 15
more() { fresh_line && is "$(traced flakes)" '>' "($before + 20) * 3"; }
harness_wait_for more || harness_fail "the engine traces no more flakes: $before, then $(traced flakes)"
specks() { specks_after=$("$probe" white $desk); is "$specks_after" '>' "($specks_before + 100) * 2"; }
harness_wait_for specks || harness_fail "no more white specks on the desktop: $specks_before, then $specks_after"
shot pages-blizzard
echo "stored in $took s; flakes $before -> $(traced flakes); white pixels $specks_before -> $specks_after"
from=$(lines)
xdotool key Escape
harness_wait_for said_after "page home" "$from" || harness_fail "Escape did not go back to Home"
xdotool key Escape
harness_wait_for hidden || harness_fail "Escape on Home did not close the panel"

echo "== the music card comes with silence and goes with a tone"
click_icon
from=$(lines)
panel_click "Lights options"
harness_wait_for said_after "page lights" "$from" || harness_fail "the Lights row did not open the Lights page"
harness_wait_for grep -aq "^Tindlewick panel: cards music$" "$trace" || harness_fail "no music card with nothing playing"
after=$(since "$started")
is "$after" '>' 6 || harness_fail "the music card showed $after s after the start, before 6 s of silence"
sleep 0.5
shot pages-music-card
from=$(lines)
played=$(now)
harness_spawn paplay --device=tindlewick_test "$HARNESS_DIR/tone.wav"
harness_wait_for said_after "cards none" "$from" || harness_fail "the music card stayed while a tone played"
gone=$(since "$played")
harness_figure "music card gone after the tone began" "$gone" s 25
echo "music card about $after s after the start; gone $gone s after the tone began"

echo "== the language menu, open"
stop_tindlewick
# The panel opens on the page stored under "panelPage".
python3 -c "import json,sys; d=json.load(open(sys.argv[1])); d['panelPage']='settings'; json.dump(d, open(sys.argv[1],'w'))" "$settings"
start_tindlewick
harness_wait_for has_icon || harness_fail "no icon in the tray after the restart"
icon=$(icon_window)
from=$(lines)
click_icon
harness_wait_for said_after "page settings" "$from" || harness_fail "the panel did not open on the Settings page"
panel_click "Language"
sleep 1
shot pages-language-menu
xdotool key Escape
stop_tindlewick
echo "ok"
