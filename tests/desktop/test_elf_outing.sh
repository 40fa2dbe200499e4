#!/usr/bin/env bash
# The elf's outings and the developer's channel on a real desktop (openbox, picom, tint2 as a
# centred bottom panel, two xterms A and B with B over A's right end), with ELF_CHECK naming a
# log and the commands sent with dbus-send:
# - "dump" at home writes a block per xterm at its frame turned over, with its place in the
#   stack, the Dock at tint2's rectangle (13.5 higher once the "lights" cue hangs the bough), the
#   floor, the cabin and the xterms' tops;
# - "drop" throws him from home; "venture" while he is out does nothing; "home" takes him in at
#   once and "home" again does nothing; "drop 960 700 0 0" drops him onto A;
# - the cue "out" sends him through the door; he reaches a window, a card or the Dock, and one
#   outing runs until he walks in at the door again (the slow check: up to 300 s);
# - started again without ELF_CHECK, the same signals do nothing and no log appears.
#
# What he does is read from his log and the desk trace ("Tindlewick desk: elf mode M act A rate
# R plane P at X,Y" and "Tindlewick desk: cabin doing D x X away N ..."); what shows, from
# screenshots.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
source "$(dirname "$0")/snowman.sh"
source "$(dirname "$0")/elf_desk.sh"
export TINDLEWICK_DESK_TRACE=1
export ELF_CHECK=$HARNESS_DIR/elf.log
elf_desk_start

start_tindlewick
harness_wait_for xdotool search --name '^cabin$' || harness_fail "the cabin did not show $(story)"

harness_spawn xterm -T elf-a -geometry 90x14+700+560
harness_wait_for xdotool search --name '^elf-a$' || harness_fail "xterm A did not start"
a=$(xdotool search --name '^elf-a$' | head -n 1)
harness_spawn xterm -T elf-b -geometry 60x20+1150+480
harness_wait_for xdotool search --name '^elf-b$' || harness_fail "xterm B did not start"
b=$(xdotool search --name '^elf-b$' | head -n 1)
xdotool windowactivate --sync "$b" >/dev/null 2>&1 || true
shot outing-desk

# The dump at home: the xterms at their frames turned over (B in front of A), tint2 as the Dock,
# the floor, the cabin and the xterms' tops.
block_of() { awk -v k="window($1)" '$1 == "block" && $2 == k {print $3, $4, $5}' "$HARNESS_DIR/$2"; }
expect_block() {
  local w=$1 file=$2 z=$3 x y wd ht
  read -r x y wd ht <<<"$(place "$(top_frame "$w")")"
  [ "$(block_of "$w" "$file")" = "$x,$((1080 - y - ht)) ${wd}x$ht z$z" ] ||
    harness_fail "window $w's block is '$(block_of "$w" "$file")', its frame $x,$y ${wd}x$ht (z $z): $(cat "$HARNESS_DIR/$file")"
}
harness_wait_for sh -c "grep -q 'Tindlewick desk: cabin doing' '$trace'" || harness_fail "no cabin trace"
# The engine's window list follows the desktop a moment after the xterms map.
both_dumped() { dump dump-home; [ -n "$(block_of "$a" dump-home)" ] && [ -n "$(block_of "$b" dump-home)" ]; }
harness_wait_for both_dumped || harness_fail "the dump lacks an xterm: $(cat "$HARNESS_DIR/dump-home")"
grep -q '^mode home ' "$HARNESS_DIR/dump-home" || harness_fail "the dump's header is not at home: $(head -n 1 "$HARNESS_DIR/dump-home")"
expect_block "$b" dump-home 0
expect_block "$a" dump-home 1
# The Dock is tint2's rectangle as the Dock locator measures its shelf: a point and a half in
# from its ends and its top, up to 7 points up from the display's bottom.
read -r tx ty tw th <<<"$(place "$(xdotool search --classname '^tint2$' | head -n 1)")"
read -r dx dy dw dh <<<"$(dock_block dump-home)"
near() { local d=$(($1 - $2)); [ "${d#-}" -le "$3" ]; }
near "$dx" "$tx" 2 && near "$dw" "$tw" 4 && near $((dy + dh)) $((1080 - ty)) 2 && [ "$dy" -ge $((1080 - ty - th)) ] &&
  [ "$dy" -le $((1080 - ty - th + 8)) ] || harness_fail "the Dock's block is '$(dock_block dump-home)', tint2 is at $tx,$ty ${tw}x$th"
# The floor of the one display, in two stretches that meet the Dock's, which stands on it.
read -r dlo dhi <<<"$(sed -n 's/^seg dock y[0-9]* \([0-9]*\)…\([0-9]*\).*/\1 \2/p' "$HARNESS_DIR/dump-home")"
[ "$(awk '$1 == "seg" && $2 ~ /^floor/ {print $2}' "$HARNESS_DIR/dump-home" | sort -u)" = "floor(0)" ] && [ -n "$dlo" ] &&
  grep -q "^seg floor(0) y[0-9]* [0-9]*…$dlo\$" "$HARNESS_DIR/dump-home" &&
  grep -q "^seg floor(0) y[0-9]* $dhi…" "$HARNESS_DIR/dump-home" || harness_fail "no floor either side of the Dock: $(cat "$HARNESS_DIR/dump-home")"
for key in cabin "window($a)" "window($b)"; do
  grep -qF "seg $key " "$HARNESS_DIR/dump-home" || harness_fail "no stretch on $key: $(cat "$HARNESS_DIR/dump-home")"
done

# The "lights" cue hangs the bough on the Dock: its top is 13.5 higher.
harness_spawn "$tindlewick" lumvine://cue/lights
harness_wait_for stored lights true || harness_fail "the lights cue did not switch the lights on"
dressed() {
  dump dump-lights
  local x y w h
  read -r x y w h <<<"$(dock_block dump-lights)"
  [ $((y + h)) -ge $((dy + dh + 13)) ] && [ $((y + h)) -le $((dy + dh + 14)) ]
}
harness_wait_for dressed || harness_fail "the Dock's top did not rise with the bough: $(dock_block dump-lights) after $dx $dy $dw $dh"

# "drop" from home throws him out of the cabin, from high above the display so that he falls a
# while: "venture" then does nothing, "home" takes him in at once (not by a way of his own: no
# plan to enter, no landing on the cabin), and "home" again does nothing.
n=$(log_count)
send string:"drop 960 3000 0 0"
harness_wait_for logged_since "$n" "take off at 960,3000 v 0,0 from home" || harness_fail "the drop did not throw him: $(story)"
send string:"venture"
send string:"home"
harness_wait_for home_now || harness_fail "\"home\" did not take him in: $(story)"
! logged_since "$n" "stand on cabin\|land on cabin\|think .*enter" || harness_fail "he did not go home by \"home\": $(log_since "$n")"
harness_wait_for sh -c "grep 'cabin doing' '$trace' | tail -n 1 | grep -q 'doing idle x 170 away 0'" ||
  harness_fail "back home he is not idle at the door: $(cabin_lines | tail -n 1)"
shot outing-home
t=$(trace_count) n=$(log_count)
send string:"home"
# The signal after it shows that "home" was heard: then nothing of the elf may have changed.
send string:"dump"
harness_wait_for logged_since "$n" "  seg cabin " || harness_fail "no dump after the second \"home\""
! trace_since "$t" | grep -q '^Tindlewick desk: elf ' || harness_fail "\"home\" at home changed him: $(trace_since "$t")"
! logged_since "$n" "take off\|stand on" || harness_fail "\"home\" at home moved him: $(log_since "$n")"

# "drop 960 700 0 0" drops him straight down onto A, which lies under that point.
read -r ax ay aw ah <<<"$(place "$(top_frame "$a")")"
[ "$ax" -lt 940 ] && [ $((ax + aw)) -gt 980 ] && [ $((1080 - ay)) -lt 700 ] || harness_fail "A ($ax,$ay ${aw}x$ah) is not under 960,700"
n=$(log_count)
send string:"drop 960 700 0 0"
harness_wait_for logged_since "$n" "land on window($a) at 960," || harness_fail "he did not land on A ($a): $(log_since "$n")"
shot outing-dropped
send string:"home"
harness_wait_for home_now || harness_fail "\"home\" did not take him in after the drop: $(story)"

# The cue "out" sends him through the door onto the desktop, where he plans from the cabin.
n=$(log_count) t=$(trace_count)
harness_spawn "$tindlewick" lumvine://cue/out
harness_wait_for logged_since "$n" "stand on cabin at " || harness_fail "the cue \"out\" did not send him out: $(story)"
harness_wait_for sh -c "grep '^Tindlewick desk: elf ' '$trace' | tail -n 1 | grep -qv 'mode home'" ||
  harness_fail "the trace does not show him out: $(story)"
harness_wait_for logged_since "$n" "think [a-z]* on Optional(cabin) at " || harness_fail "no plan from the cabin: $(log_since "$n")"
# He gets onto a window, a card or the Dock: an aimed landing there, a climb that ends standing
# on one, or the trace's plane naming a window.
somewhere() {
  log_since "$n" | grep -q "land on \(window\|card\|dock\).* aimed true" ||
    log_since "$n" | grep -A3 'climb' | grep -q "stand on \(window\|card\|dock\)" ||
    trace_since "$t" | grep -q '^Tindlewick desk: elf .* plane window('
}
HARNESS_WAIT=90 harness_wait_for somewhere || harness_fail "he reached no window, card or Dock: $(story)"
[ "$(elf_field mode)" != home ] || harness_fail "he is home already: $(story)"
shot outing-out
# The outing ends at the door: he walks in (the cabin's life takes him back inside).
HARNESS_WAIT=300 harness_wait_for sh -c "tail -n +$((t + 1)) '$trace' | grep -q 'cabin doing home x [0-9]* away 0'" ||
  harness_fail "the outing did not end at the door within 300 s: $(story)"
home_now || harness_fail "walked in, he is still out: $(story)"
log_since "$n" | grep -c '^[0-9.]* think ' | sed 's/^/outing: plans /'
shot outing-back

# His log goes with the screenshots, for whoever looks at how the outing went.
if [ -n "${TW_SHOTS:-}" ]; then cp "$ELF_CHECK" "$TW_SHOTS/outing-elf.log"; fi

# Started again without ELF_CHECK: nothing listens and no log appears.
stop_tindlewick
rm -f "$ELF_CHECK"
unset ELF_CHECK
start_tindlewick
harness_wait_for xdotool search --name '^cabin$' || harness_fail "the cabin did not show again"
harness_wait_for sh -c "grep -q 'Tindlewick desk: cabin doing' '$trace'" || harness_fail "no cabin trace after the restart"
send string:"drop 960 700 0 0"
send string:"venture"
send string:"dump"
# A cue from a later launch reaches the program after the signals sent before it.
harness_spawn "$tindlewick" lumvine://cue/wave
harness_wait_for sh -c "grep -q 'cabin doing wave' '$trace'" || harness_fail "the wave cue did not reach the cabin: $(cabin_lines | tail -n 2)"
! elf_lines | grep -qv 'mode home' || harness_fail "without ELF_CHECK a signal moved him: $(elf_lines | tail -n 3)"
[ "$(cabin_lines | grep -c 'away 1')" = 0 ] || harness_fail "without ELF_CHECK he went away: $(cabin_lines | tail -n 3)"
[ ! -e "$HARNESS_DIR/elf.log" ] || harness_fail "without ELF_CHECK a log appeared"
echo "ok"
