#!/usr/bin/env bash
# The notes card on a real window manager: a click on a tick circle ticks the note while the
# xterm in front keeps the keyboard; a click in the add field gives the card the keyboard, and
# typed text with Return becomes a note at the bottom, the panel growing by a row with its top
# fixed; the notes file holds it, and after a restart the note and the tick are there and the
# card stands where it stood.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"

harness_start_x 1920x1080x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
harness_start_dbus || harness_fail "no session bus"
harness_start_tray || harness_fail "trayer did not start"

mkdir -p "$(dirname "$settings")"
echo '{"cabin": false, "snowman": false, "recordPlayer": false, "clockCard": false, "adventCard": false, "welcomed": true}' >"$settings"
notes=$XDG_CONFIG_HOME/Tindlewick/notes.json

card() { xdotool search --name "^$1 card\$" 2>/dev/null | head -n 1; }
place() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}'
}

start_tindlewick
harness_wait_for card notes || harness_fail "the notes card did not show"
win=$(card notes)
at() { [ "$(place "$win")" = "$1" ]; }
harness_wait_for at "1018 4 338 272" || harness_fail "the notes card is not in the first-run row: $(place "$win")"
harness_desk_kind "$win" "notes card"

harness_spawn xterm -T notes-xterm -geometry 60x10+100+400
harness_wait_for xdotool search --name '^notes-xterm$' || harness_fail "the xterm did not start"
xterm=$(xdotool search --name '^notes-xterm$' | head -n 1)
xdotool windowactivate --sync "$xterm"
focused() { [ "$(xdotool getwindowfocus)" = "$1" ]; }
harness_wait_for focused "$xterm" || harness_fail "the xterm does not have the keyboard"

# The first tick circle: the first note is done at first; the click undoes it.
xdotool mousemove 1076 108 click 1
harness_wait_for grep -q '"done":false' "$notes" || harness_fail "the tick was not stored: $(cat "$notes" 2>/dev/null)"
grep -q '"text":"Wrap the presents","done":false' "$notes" || harness_fail "the wrong note changed: $(cat "$notes")"
sleep 0.3
focused "$xterm" || harness_fail "a click on a tick took the keyboard from the xterm: $(xdotool getwindowfocus)"

# The add field: the card takes the keyboard, the typed note goes to the bottom.
xdotool mousemove 1138 208 click 1
harness_wait_for focused "$win" || harness_fail "a click in the add field did not give the card the keyboard: $(xdotool getwindowfocus)"
xdotool type --delay 20 "Feed the reindeer"
xdotool key Return
harness_wait_for grep -q '"text":"Feed the reindeer","done":false}\]' "$notes" ||
  harness_fail "the typed note is not the last one: $(cat "$notes" 2>/dev/null)"
harness_wait_for at "1018 4 338 304" || harness_fail "the card did not grow by a row with its top fixed: $(place "$win")"
# The cursor stays in the add field: the next line is a note too.
xdotool type --delay 20 "Sing"
xdotool key Return
harness_wait_for grep -q '"text":"Sing","done":false}\]' "$notes" || harness_fail "the cursor left the add field: $(cat "$notes")"
shot notes

# A click on another window takes the keyboard back as usual.
xdotool windowactivate --sync "$xterm"
harness_wait_for focused "$xterm" || harness_fail "the xterm did not take the keyboard back"

cp "$notes" "$HARNESS_DIR/before.json"
stop_tindlewick
cmp -s "$notes" "$HARNESS_DIR/before.json" || harness_fail "the notes changed at exit"
start_tindlewick
harness_wait_for card notes || harness_fail "the notes card did not come back"
win=$(card notes)
harness_wait_for at "1018 4 338 336" || harness_fail "after a restart the card is not where it stood: $(place "$win")"
cmp -s "$notes" "$HARNESS_DIR/before.json" || harness_fail "the notes were rewritten at start: $(cat "$notes")"
echo "ok"
