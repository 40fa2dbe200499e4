#!/usr/bin/env bash
# The record player's card on a real desktop, with a music player of the test's own on the
# session bus (fake_player.py: MPRIS over a playlist of two silent tracks): the card shows the
# first title and its record turns; a click on play/pause pauses the player and the card shows
# the play symbol; next brings the second title; when the player quits the card is ready again.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
export TINDLEWICK_DESK_TRACE=1

watch_desktop '{"cabin": false, "snowman": false, "notesCard": false, "clockCard": false, "adventCard": false, "recordPlayer": true, "welcomed": true}'

player_log=$HARNESS_DIR/player.log
/usr/bin/python3 "$(dirname "$0")/fake_player.py" fakeplayer >"$player_log" 2>&1 &
player=$!
HARNESS_PIDS+=("$player")
harness_wait_for grep -q '^ready$' "$player_log" || harness_fail "the fake player did not take its bus name"

start_tindlewick
shows() { grep -q "Tindlewick desk: record title $1\$" "$trace"; }
harness_wait_for shows "Winter Lanterns" || harness_fail "the card did not show the first title: $(grep record "$trace")"
panel=$(xdotool search --name '^recordPlayer card$' | head -n 1)
[ -n "$panel" ] || harness_fail "no record player panel"
# "X Y" of the panel on the screen.
corner() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'; }
read -r px py <<<"$(corner "$panel")"
# With nothing stored the card stands 28 points in from the bottom-left corner.
[ "$px $py" = "-2 522" ] || harness_fail "the panel is not in the bottom-left corner: $(corner "$panel")"

# The record (the turntable's platter, around its centre) turns between two screenshots.
record="$((px + 86)) $((py + 75)) 120 120"
shot record-turning-1
turned() { moved=$("$probe" changed "$HARNESS_DIR/record-turning-1.png" 40 $record); [ "$moved" -gt 100 ]; }
harness_wait_for turned || harness_fail "the record did not turn: $moved pixels changed"
shot record-turning-2

status() {
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.fakeplayer /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:PlaybackStatus |
    sed -n 's/.*string "\(.*\)".*/\1/p'
}
[ "$(status)" = "Playing" ] || harness_fail "the player does not play: $(status)"

# Play/pause, 376, 211 from the panel's top-left corner.
xdotool mousemove $((px + 376)) $((py + 211)) click 1
is_paused() { [ "$(status)" = "Paused" ]; }
harness_wait_for is_paused || harness_fail "the click did not pause the player: $(status); $(cat "$player_log")"
# The play symbol: its triangle is white in the middle of the button, where the pause symbol
# leaves the red disc between its bars.
white_middle() {
  local c
  c=$("$probe" pixel $((px + 376)) $((py + 211)))
  [ "$c" = "#ffffff" ]
}
xdotool mousemove $((px + 200)) $((py + 20))
harness_wait_for white_middle || harness_fail "the card does not show the play symbol: $("$probe" pixel $((px + 376)) $((py + 211)))"
shot record-paused

# Next, 425, 211 from the panel's top-left corner.
xdotool mousemove $((px + 425)) $((py + 211)) click 1
harness_wait_for shows "Chimney Smoke" || harness_fail "next did not bring the second title: $(cat "$player_log")"
grep -q '^Next$' "$player_log" || harness_fail "the player heard no Next: $(cat "$player_log")"

# The player quits: the card is ready for the next one.
kill "$player"
harness_wait_for shows "Ready when you are" || harness_fail "the card still shows a track after the player quit"
shot record-ready
stop_tindlewick
harness_stop
echo "ok"
