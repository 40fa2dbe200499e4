#!/usr/bin/env bash
# The outdoor elf on a real desktop (openbox, picom, tint2 as a centred bottom panel, two xterms A
# and B with B over A's right end). Carried out of the cabin he hangs under the pointer above
# everything; let go above A he lands and stands on A's title bar, in a window of his own just
# above A's frame; a click on A's title bar beside his feet reaches A; A dragged sideways carries
# him along; A closed under him drops him to the floor or the panel; the cue "home" takes him in
# at once and unmaps his window, which no window list ever shows. Without a compositor he is cut
# to his figure: A shows beside him and takes a click there.
#
# What the model does is read from his log (ELF_CHECK) and the desk trace ("Tindlewick desk: elf
# mode M act A rate R plane P at X,Y", bottom-left points); what shows, from screenshots.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
source "$(dirname "$0")/snowman.sh"
source "$(dirname "$0")/elf_desk.sh"
export TINDLEWICK_DESK_TRACE=1
export ELF_CHECK=$HARNESS_DIR/elf.log
elf_desk_start

logged() { grep -q -- "$1" "$ELF_CHECK" 2>/dev/null; }
elf_lines() { grep '^Tindlewick desk: elf ' "$trace"; }
elf_last() { elf_lines | tail -n 1; }
# The last trace line's field: `elf_field mode`, `elf_field at` ("X,Y").
elf_field() { elf_last | sed -n "s/.* $1 \([^ ]*\).*/\1/p"; }
elf_x() { elf_field at | cut -d, -f1; }
elf_y() { elf_field at | cut -d, -f2; }
cabin_lines() { grep '^Tindlewick desk: cabin doing' "$trace"; }
cabin_field() { cabin_lines | tail -n 1 | sed -n "s/.* $1 \([^ ]*\).*/\1/p"; }
# His window: the override-redirect 230 by 250 window on the root.
elf_window() { xwininfo -root -children | awk '/ 230x250\+/ {print $1}' | head -n 1; }
# The log lines written after the first N.
log_since() { tail -n +$(($1 + 1)) "$ELF_CHECK" 2>/dev/null; }
log_count() { wc -l <"$ELF_CHECK" 2>/dev/null || echo 0; }
# What he did so far, for a failure's message.
story() { echo; elf_lines | tail -n 12; echo "log:"; tail -n 12 "$ELF_CHECK" 2>/dev/null; }

start_tindlewick
harness_wait_for xdotool search --name '^cabin$' || harness_fail "the cabin did not show $(story)"
cabin=$(xdotool search --name '^cabin$' | head -n 1)
read -r px py _ _ <<<"$(place "$cabin")"

harness_spawn xterm -T elf-a -geometry 90x14+300+420
harness_wait_for xdotool search --name '^elf-a$' || harness_fail "xterm A did not start $(story)"
a=$(xdotool search --name '^elf-a$' | head -n 1)
harness_spawn xterm -T elf-b -geometry 40x20+760+380
harness_wait_for xdotool search --name '^elf-b$' || harness_fail "xterm B did not start $(story)"
b=$(xdotool search --name '^elf-b$' | head -n 1)
# A's frame: its title bar's top edge is what he stands on.
frame_of() { local w=$1; while :; do p=$(xwininfo -children -id "$w" | awk '/Parent window id/ {print $4}'); [ "$p" = "$(xwininfo -root | awk '/Window id/ {print $4}')" ] && break; w=$p; done; echo "$w"; }
read -r ax ay aw _ <<<"$(place "$(frame_of "$a")")"
shot elf-desk

# Carries him above A's left half (from the cabin while he is at home, where he stands when he is
# out) and holds still there. He may set off or turn between the trace's line and the press: a
# few tries. The cabin's trace gives his place when an activity starts, so a walking elf is not
# where it says: wait for one that keeps him in place. A press that misses him drags the cabin,
# so each try reads the cabin's place again.
outdoors() { case "$(cabin_field doing)" in home | peek | nap | dazed | venture | walk) return 1 ;; esac; [ "$(cabin_field away)" = 0 ]; }
held() { elf_last | grep -q 'mode held .*rate 60'; }
at_home() { [ "$(elf_field mode)" = home ] || ! elf_lines | grep -q .; }
# Out on his own he walks, hops and climbs: unless he stands still where the trace says, the cue
# "home" calls him in first and he is carried out of the cabin.
still() { elf_last | grep -q 'mode stand act \(idle\|look\|sit\|nap\) '; }
# Carries him to X Y the same way.
carry_to() {
  local sx sy x tx=$1 ty=$2
  for _ in 1 2 3 4 5; do
    if ! at_home && ! still; then
      harness_spawn "$tindlewick" lumvine://cue/home
      harness_wait_for at_home || harness_fail "the cue did not call him home: $(story)"
    fi
    if at_home; then
      HARNESS_WAIT=60 harness_wait_for outdoors || harness_fail "the elf never stood outdoors: $(cabin_lines | tail -n 1)"
      x=$(cabin_field x)
      read -r px py _ _ <<<"$(place "$cabin")"
      sx=$((px + x * 6 / 5)) sy=$((py + 200 * 6 / 5))
    else
      sx=$(elf_x) sy=$((1080 - $(elf_y)))
    fi
    xdotool mousemove "$sx" "$sy" mousedown 1
    for step in 1 2 3 4 5 6 7 8 9 10; do
      xdotool mousemove $((sx + (tx - sx) * step / 10)) $((sy + (ty - sy) * step / 10))
      sleep 0.05
    done
    HARNESS_WAIT=5 harness_wait_for held && return 0
    xdotool mouseup 1
    sleep 1
  done
  shot elf-not-carried
  harness_fail "a drag from the elf did not carry him: pressed at $sx,$sy, the cabin at $(place "$cabin") $(story) / $(cabin_lines | tail -n 4)"
}
carry_above_a() { carry_to $((ax + 120)) $((ay - 120)); }
# Lets him go and waits for him to stand on A.
drop_on_a() {
  local n
  n=$(log_count)
  xdotool mouseup 1
  HARNESS_WAIT=20 harness_wait_for sh -c "tail -n +$((n + 1)) '$ELF_CHECK' | grep -q 'stand on window($a)'" ||
    harness_fail "he did not stand on A ($a): $(log_since "$n")"
  log_since "$n" | grep -q "land on window($a)" || harness_fail "no landing on A: $(log_since "$n")"
  log_since "$n" | head -n 1 | grep -q "^[0-9.-]* take off at .* from held " || harness_fail "the release wrote no take-off: $(log_since "$n")"
}

# Where A is now, then carried above it and let go there.
onto_a() {
  read -r ax ay aw _ <<<"$(place "$(frame_of "$a")")"
  carry_above_a
  drop_on_a
}

# Carried, he hangs under the hand above everything.
carry_above_a
harness_wait_for logged "plane top" || harness_fail "carried, he is not on top: $(story)"
sleep 0.5 # still: he swings to rest under the hand
shot elf-held
hx=$(elf_x)
[ $((hx > ax + 120 ? hx - (ax + 120) : ax + 120 - hx)) -le 30 ] || harness_fail "he does not hang under the pointer: at $hx, pointer at $((ax + 120)) $(story)"

# Let go: he lands on A's title bar and stands there, just above A. He sets off again by himself
# a few seconds after a landing, sooner than a busy machine may take to look: when he has left
# the place he landed on, he is carried up and let go again.
# His shoes stand at A's top edge: something of his drawn just above it, where A's frame is not.
drawn_near() { local c; c=$("$probe" pixel "$1" "$2"); [ "$c" != "$("$probe" pixel $(($1 + 70)) "$2")" ]; }
# (A few columns: right under his centre a gap between his legs may show.)
legs_above_a() { local dx; for dx in -6 -3 0 3 6; do drawn_near $((fx + dx)) $((ay - 12)) && return 0; done; return 1; }
still_at() { local d=$(($(elf_x) - $1)); [ "$(elf_field mode)" != home ] && [ "${d#-}" -le 2 ]; }
seen=
for try in 1 2 3 4 5; do
  if [ "$try" -gt 1 ]; then onto_a; else drop_on_a; fi
  harness_wait_for sh -c "grep '^Tindlewick desk: elf' '$trace' | tail -n 1 | grep -q 'plane window($a, '" ||
    harness_fail "he is not in A's plane: $(story)"
  shot elf-on-a
  fx=$(elf_x) feet=$((1080 - $(elf_y) + 33))
  if [ $((feet - ay > 0 ? feet - ay : ay - feet)) -gt 4 ]; then
    ! still_at "$fx" || harness_fail "his soles ($feet) are not on A's top edge ($ay) $(story)"
    continue
  fi
  if HARNESS_WAIT=20 harness_wait_for legs_above_a; then
    seen=1
    break
  fi
  ! still_at "$fx" || harness_fail "nothing of him shows above A's top edge at $fx $(story)"
done
[ -n "$seen" ] || harness_fail "he left A before every look: $(story)"

# A click on A's title bar 40 pixels beside his feet (in his window, outside his figure) reaches
# A: A becomes the active window.
xdotool windowactivate --sync "$b" || true
xdotool mousemove $((fx + 40)) $((ay + 8)) click 1
harness_wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = '$a' ]" || harness_fail "a click beside him did not reach A $(story)"

# B brought over the right half of him covers that half: he stands just above A, under B.
# Checked while he still stands there (he goes in a few seconds after a landing): else again.
standing_on_a() { elf_last | grep -q "mode stand .*plane window($a, "; }
half=
# (The window manager's restack and the compositor's repaint come a while after the move on a busy
# machine: the look waits for them.)
b_over_right() {
  right=$("$probe" pixel $((fx + 12)) $((ay - 40))) inside_b=$("$probe" pixel $((fx + 120)) $((ay - 40)))
  left=$("$probe" pixel $((fx - 8)) $((ay - 40))) bare=$("$probe" pixel $((fx - 90)) $((ay - 40)))
  [ "$right" = "$inside_b" ] && [ "$left" != "$bare" ]
}
for _ in 1 2 3 4 5; do
  onto_a
  fx=$(elf_x)
  xdotool windowactivate --sync "$b" windowmove --sync "$b" "$fx" $((ay - 150))
  HARNESS_WAIT=10 harness_wait_for b_over_right
  shot elf-under-b
  if standing_on_a && still_at "$fx"; then
    [ "$right" = "$inside_b" ] || harness_fail "B does not cover his right half: $right, B $inside_b $(story)"
    [ "$left" != "$bare" ] || harness_fail "his left half does not show beside B: $left $(story)"
    half=1
    break
  fi
  xdotool windowmove --sync "$b" 1300 380
done
[ -n "$half" ] || harness_fail "he went in each time before B came over him $(story)"
xdotool windowmove --sync "$b" 1300 380

# A fast flick from the hand: he flies off (above 1250 points a second, "Wheee!"), lands hard,
# sits dazed and gets up again.
# One xdotool for the whole flick: the hand still moves at the release, as a flick's does, and
# no process start comes between two moves (a hand still for 35 ms lets him go gently). A busy
# machine may hear the hand slower than it moved, and he is let go gently: then again.
fast=
for _ in 1 2 3; do
  read -r ax ay aw _ <<<"$(place "$(frame_of "$a")")"
  carry_above_a
  n=$(log_count)
  flick=()
  for k in $(seq 1 16); do flick+=(mousemove $((ax + 120 + 30 * k)) $((ay - 420 + 30 * k)) sleep 0.01); done
  xdotool "${flick[@]}" mouseup 1
  harness_wait_for sh -c "tail -n +$((n + 1)) '$ELF_CHECK' | grep -q 'take off .* from held'" || harness_fail "the flick threw nothing: $(log_since "$n")"
  speed=$(log_since "$n" | sed -n 's/.* take off at [^ ]* v \([^ ]*\) from held.*/\1/p' | head -n 1 | awk -F, '{ printf "%d", sqrt($1 * $1 + $2 * $2) }')
  if [ "${speed:-0}" -gt 1250 ]; then
    fast=1
    break
  fi
done
shot elf-wheee
[ -n "$fast" ] || harness_fail "three flicks threw him at ${speed:-0} points a second at most: $(log_since "$n")"
HARNESS_WAIT=20 harness_wait_for sh -c "grep '^Tindlewick desk: elf mode dazed' '$trace' | grep -q ." || harness_fail "the hard landing left him not dazed: $(log_since "$n") $(story)"
d=$(grep -n '^Tindlewick desk: elf mode dazed' "$trace" | tail -n 1 | cut -d: -f1)
HARNESS_WAIT=20 harness_wait_for sh -c "tail -n +$d '$trace' | grep -q '^Tindlewick desk: elf mode \(stand\|home\)'" || harness_fail "he never got up from his daze $(story)"
log_since "$n" | grep -q "land on .* impact " || harness_fail "no landing after the flick: $(log_since "$n")"

# Carried onto the cabin's yard and let go gently: he lands on the cabin and is home there.
carry_to $((px + 100 * 6 / 5)) $((py + 60))
n=$(log_count) c=$(cabin_lines | wc -l)
sleep 0.5
xdotool mouseup 1
HARNESS_WAIT=20 harness_wait_for sh -c "tail -n +$((n + 1)) '$ELF_CHECK' | grep -q 'land on cabin'" || harness_fail "he did not land on the cabin: $(log_since "$n")"
harness_wait_for sh -c "grep '^Tindlewick desk: elf' '$trace' | tail -n 1 | grep -q 'mode home'" || harness_fail "landed on the cabin, he is not home $(story)"
back() { cabin_lines | tail -n +$((c + 1)) | grep ' away 0 ' | head -n 1; }
has_him() { back | grep -q .; }
harness_wait_for has_him || harness_fail "the cabin does not have him back: $(cabin_lines | tail -n 1)"
hx=$(back | sed -n 's/.* x \([^ ]*\).*/\1/p')
[ "$hx" -ge 70 ] && [ "$hx" -le 130 ] || harness_fail "he is home at $hx, not where he was let go (about 100): $(back)"

# A dragged 150 pixels right in small steps carries him along: no take-off, 150 more in x. He
# goes home by himself a second or two after a landing: when that comes during the drag, again.
moved() { local d=$(($(elf_x) - x0 - 150)); [ "${d#-}" -le 3 ]; }
along=
for _ in 1 2 3; do
  onto_a
  n=$(log_count)
  x0=$(elf_x)
  for step in $(seq 1 10); do xdotool windowmove "$a" $((ax + 15 * step)) "$ay"; done
  if HARNESS_WAIT=10 harness_wait_for moved; then
    ! log_since "$n" | grep -q 'take off' || harness_fail "the drag threw him off: $(log_since "$n")"
    along=1
    break
  fi
  [ "$(elf_field mode)" = home ] || harness_fail "a window dragged under him did not carry him: $x0 -> $(elf_x) $(story)"
done
[ -n "$along" ] || harness_fail "he went home during every drag: $(story)"
shot elf-carried-by-a

# Without a compositor his window is cut to what he draws: beside his feet A's title bar shows
# (no black box round him), and a click there still reaches A.
kill "$picom"
harness_wait_for sh -c "[ \"\$('$probe' compositor)\" != running ]" || harness_fail "picom did not stop"
onto_a
fx=$(elf_x)
bare() { [ "$("$probe" pixel $((fx + 40)) $((ay + 8)))" = "$("$probe" pixel $((fx + 125)) $((ay + 8)))" ]; }
harness_wait_for bare || harness_fail "beside him A's title bar does not show without a compositor: $("$probe" pixel $((fx + 40)) $((ay + 8)))"
shot elf-on-a-bare
xdotool windowactivate --sync "$b" || true
xdotool mousemove $((fx + 40)) $((ay + 8)) click 1
harness_wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = '$a' ]" || harness_fail "without a compositor a click beside him did not reach A"

# A closed under him: he falls to the floor or the panel's top.
onto_a
n=$(log_count)
xdotool windowkill "$a"
harness_wait_for sh -c "tail -n +$((n + 1)) '$ELF_CHECK' | grep -q 'take off .* gone window($a)'" ||
  harness_fail "closing A did not drop him: $(log_since "$n")"
HARNESS_WAIT=20 harness_wait_for sh -c "tail -n +$((n + 1)) '$ELF_CHECK' | grep -q 'stand on \(floor\|dock\)'" ||
  harness_fail "he did not land on the floor or the panel: $(log_since "$n")"
shot elf-floor

# His window is never listed by the window manager.
win=$(elf_window)
[ -n "$win" ] || harness_fail "no window of his on the root $(story)"
! xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$win")" || harness_fail "his window $win is in the client list $(story)"

# The cue "home" takes him in at once, not dazed, and his window goes.
if [ "$(elf_field mode)" != home ]; then
  harness_spawn "$tindlewick" lumvine://cue/home
  harness_wait_for sh -c "grep '^Tindlewick desk: elf' '$trace' | tail -n 1 | grep -q 'mode home'" || harness_fail "the cue did not call him home: $(elf_last) $(story)"
fi
harness_wait_for sh -c "xwininfo -id $win | grep -q IsUnMapped" || harness_fail "his window is still mapped at home $(story)"
echo "ok"
