#!/usr/bin/env bash
# The record player's card with mpv (and the MPRIS plugin from the system's scripts folder)
# playing two tracks that sox writes with title and artist comments: the card's play/pause and
# next change mpv's own state, read back from its MPRIS properties. Then "Hide Record Player"
# from the card's menu: Tindlewick takes its match rules off the bus and says nothing more on
# it, however much mpv announces.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
export TINDLEWICK_DESK_TRACE=1
command -v mpv >/dev/null && [ -e /etc/mpv/scripts/mpris.so ] || harness_fail "mpv and mpv-mpris are not installed"

watch_desktop '{"cabin": false, "snowman": false, "notesCard": false, "clockCard": false, "adventCard": false, "recordPlayer": true, "welcomed": true}'

tracks=$HARNESS_DIR/tracks
mkdir -p "$tracks"
sox -n -r 44100 -c 2 --comment "TITLE=First Carol" --add-comment "ARTIST=Test Choir" \
  "$tracks/first.ogg" synth 120 sine 440 vol 0.1 || harness_fail "sox could not write a track"
sox -n -r 44100 -c 2 --comment "TITLE=Second Carol" --add-comment "ARTIST=Test Choir" \
  "$tracks/second.ogg" synth 120 sine 660 vol 0.1 || harness_fail "sox could not write a track"
harness_spawn mpv --ao=null --vo=null --no-terminal --idle=no "$tracks/first.ogg" "$tracks/second.ogg"
mpv_pid=$HARNESS_LAST_PID
mpv=org.mpris.MediaPlayer2.mpv

# One property of mpv's player interface, as dbus-send prints its value.
mpv_property() {
  dbus-send --session --print-reply --dest=$mpv /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player "string:$1"
}
status() { mpv_property PlaybackStatus | sed -n 's/.*string "\(.*\)".*/\1/p'; }
mpv_title() { mpv_property Metadata | grep -A 1 'string "xesam:title"' | sed -n 's/.*variant *string "\(.*\)".*/\1/p'; }
is_status() { [ "$(status)" = "$1" ]; }
harness_wait_for is_status Playing || harness_fail "mpv does not play: $(status)"

start_tindlewick
shows() { grep -q "Tindlewick desk: record title $1\$" "$trace"; }
harness_wait_for shows "First Carol" || harness_fail "the card did not show mpv's first title: $(grep record "$trace")"
panel=$(xdotool search --name '^recordPlayer card$' | head -n 1)
[ -n "$panel" ] || harness_fail "no record player panel"
read -r px py <<<"$(xwininfo -id "$panel" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')"

# Play/pause, 376, 211 from the panel's top-left corner: mpv pauses, and the card shows the play
# symbol (white in the button's middle, where the pause symbol leaves the red disc); a second
# click plays again.
play_middle() { "$probe" pixel $((px + 376)) $((py + 211)); }
white_middle() { [ "$(play_middle)" = "#ffffff" ]; }
xdotool mousemove $((px + 376)) $((py + 211)) click 1
harness_wait_for is_status Paused || harness_fail "the click did not pause mpv: $(status)"
xdotool mousemove $((px + 200)) $((py + 20))
harness_wait_for white_middle || harness_fail "the card does not show the play symbol: $(play_middle)"
shot record-mpv-paused
xdotool mousemove $((px + 376)) $((py + 211)) click 1
harness_wait_for is_status Playing || harness_fail "the second click did not play mpv again: $(status)"
xdotool mousemove $((px + 200)) $((py + 20))
red_middle() { ! white_middle; }
harness_wait_for red_middle || harness_fail "the card still shows the play symbol"

# Next, 425, 211 from the panel's top-left corner: mpv goes to the second file and the card
# follows.
xdotool mousemove $((px + 425)) $((py + 211)) click 1
second() { [ "$(mpv_title)" = "Second Carol" ]; }
harness_wait_for second || harness_fail "next did not bring mpv to the second track: $(mpv_title)"
harness_wait_for shows "Second Carol" || harness_fail "the card did not show the second title: $(grep record "$trace")"
xdotool mousemove $((px + 200)) $((py + 20))
shot record-mpv-second

# Tindlewick's unique name on the bus: the connection whose process is ours.
unique=
for name in $(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.ListNames | sed -n 's/.*string "\(:[0-9.]*\)".*/\1/p'); do
  pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null | sed -n 's/.*uint32 //p')
  if [ "$pid" = "$running" ]; then unique=$name; fi
done
[ -n "$unique" ] || harness_fail "Tindlewick has no connection to the session bus"

monitor=$HARNESS_DIR/monitor
harness_spawn sh -c 'exec dbus-monitor --session >"$0" 2>&1' "$monitor"
harness_wait_for grep -q 'member=BecomeMonitor\|NameAcquired\|NameLost' "$monitor" || harness_fail "dbus-monitor did not start"
sleep 0.5
# Every message Tindlewick sent after the monitor's line $1 (0: from its start), its header line
# followed by its arguments.
ours() {
  awk -v from="${1:-0}" -v who="sender=$unique " \
    'NR <= from {next} index($0, who) {keep = 1; print; next} /^[a-z]/ {keep = 0} keep' "$monitor"
}

# While shown, a new track from mpv brings a poll of it: the monitor sees Tindlewick's calls.
mpv_call() { dbus-send --session --type=method_call --dest=$mpv /org/mpris/MediaPlayer2 "org.mpris.MediaPlayer2.Player.$1"; }
mpv_call Previous
harness_wait_for shows "First Carol" || harness_fail "the card did not follow mpv back to the first title"
polled() { ours | grep -q "destination=$mpv .*member=GetAll"; }
harness_wait_for polled || harness_fail "no poll of mpv from $unique seen on the bus: $(ours)"

# "Hide Record Player" from the card's menu (its only item), on the card clear of the buttons.
hidden_at=$(wc -l <"$monitor")
context_menu $((px + 330)) $((py + 100)) || harness_fail "no context menu on the record player"
xdotool key Down Return
gone() { ! xdotool search --onlyvisible --name '^recordPlayer card$' >/dev/null; }
harness_wait_for gone || harness_fail "the record player did not hide"
harness_wait_for grep -q '"recordPlayer": false' "$settings" || harness_fail "the hide was not stored: $(cat "$settings")"
# The match rules it had added for the players' signals are taken off again.
for rule in "member='PropertiesChanged'" "member='Seeked'" "member='NameOwnerChanged'"; do
  removed() { ours "$hidden_at" | grep -A 1 'member=RemoveMatch' | grep -q "$rule"; }
  harness_wait_for removed || harness_fail "no RemoveMatch for $rule from $unique: $(ours "$hidden_at")"
done

# From the hide on, taking its rules off is all it says; and mpv keeps announcing changes (each
# pause and play is a PropertiesChanged, each next and previous a new track) while Tindlewick
# stays silent.
for _ in 1 2; do
  for method in Pause Play Next Previous; do
    mpv_call "$method"
    sleep 0.5
  done
done
tail -n +"$hidden_at" "$monitor" | grep -q "member=PropertiesChanged" || harness_fail "mpv announced nothing while the record player was hidden"
# (Counted from its first RemoveMatch: until the menu's choice lands the card is still shown and
# may still poll mpv for the changes it announces.)
others=$(ours "$hidden_at" | grep '^[a-z]' | sed -n '/member=RemoveMatch/,$p' | grep -v 'member=RemoveMatch')
[ -z "$others" ] || harness_fail "Tindlewick went on calling on the bus after the hide: $others"
kill -0 "$mpv_pid" || harness_fail "mpv ended early"
stop_tindlewick
harness_stop
echo "ok"
