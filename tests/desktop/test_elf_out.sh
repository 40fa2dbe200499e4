#!/usr/bin/env bash
# The outdoor elf on a real desktop (openbox, picom, tint2 as a centred bottom panel, two xterms A
# and B with B over A's right end). Carried out of the cabin he hangs under the pointer above
# everything; let go above A he lands and stands on A's title bar, in a window of his own just
# above A's frame; a click on A's title bar beside his feet reaches A; B over half of him covers
# that half; A dragged sideways carries him along; a fast swipe of the pointer knocks him off; a
# flick throws him far and dazes him; let go over the cabin he is home; A made full screen, the
# cue "home" and "Hide the Cabin" each take him in at once and unmap his window, which no window
# list ever shows. Without a compositor he is cut to his figure: A shows beside him and takes a
# click there. A closed under him drops him onto the panel, onto its bough once the lights are on.
# A flood of 10,000 drops on the developer's channel leaves the program answering the bus at once,
# and he is thrown from the last drop's place.
#
# What the model does is read from his log (ELF_CHECK) and the desk trace ("Tindlewick desk: elf
# mode M act A rate R plane P at X,Y", bottom-left points); what shows, from screenshots.
#
# Where a check is not about the hand, the developer's channel puts him in place ("drop X Y 0 0"
# over the session bus): he lands at once wherever he is, so the check does not race his own
# outings or a press. A few seconds after a landing he sets off again by himself (a look or a sit,
# then the way home), sooner than a busy machine may take to look: each such check runs right
# after a landing, and when the trace shows that he walked or hopped away before it was done, he
# is dropped again.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
source "$(dirname "$0")/snowman.sh"
source "$(dirname "$0")/elf_desk.sh"
export TINDLEWICK_DESK_TRACE=1
export ELF_CHECK=$HARNESS_DIR/elf.log
elf_desk_start

logged() { grep -q -- "$1" "$ELF_CHECK" 2>/dev/null; }
elf_last() { elf_lines | tail -n 1; }
elf_x() { elf_field at | cut -d, -f1; }
elf_y() { elf_field at | cut -d, -f2; }
# His window: the override-redirect 230 by 250 window on the root.
elf_window() { xwininfo -root -children | awk '/ 230x250\+/ {print $1}' | head -n 1; }
# Says in the test's log that a check is tried again: how close a run comes to its tries.
again() { echo "again: $1 (he set off by himself: $(went_on_how))"; }
call_home() {
  home_now && return 0
  send string:"home"
  harness_wait_for home_now || harness_fail "\"home\" did not take him in: $(story)"
}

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
read -r ax ay aw _ <<<"$(place "$(top_frame "$a")")"
harness_wait_for sh -c "grep -q 'Tindlewick desk: cabin doing' '$trace'" || harness_fail "no cabin trace"
# After every outing the next of his own waits at least 210 s: one now (thrown out and called
# in at once) keeps them out of the checks, which call him home often enough after that.
send string:"drop 960 3000 0 0"
send string:"home"
harness_wait_for sh -c "grep -q 'take off at 960,3000 ' '$ELF_CHECK'" || harness_fail "the channel did not throw him: $(story)"
harness_wait_for home_now || harness_fail "\"home\" did not take him in: $(story)"
shot elf-desk

# --- A flood on the developer's channel ---
# 10,000 drops at once: each of his frames acts on the newest drop heard, so right after them the
# program answers a call on its own interface, and the last drop throws him. (The program is
# held still while they are sent: they wait for it on the bus and come all at once, however fast
# the sender is beside it.)
n=$(log_count)
kill -STOP "$running"
"$probe" signals elf "drop 700 3000 0 0" 9999 "drop 1200 3000 0 0" 1 >/dev/null
sent=$?
kill -CONT "$running"
[ "$sent" = 0 ] || harness_fail "the flood of drops was not sent"
t0=$(harness_ms)
dbus-send --session --print-reply --reply-timeout=60000 --dest=org.tindlewick.Tindlewick /org/tindlewick/Tindlewick \
  org.freedesktop.DBus.Introspectable.Introspect >/dev/null || harness_fail "no answer after the flood of drops"
harness_figure "answer after 10000 drops" $(($(harness_ms) - t0)) ms 5000
harness_wait_for logged_since "$n" "take off at 1200,3000 " || harness_fail "the last drop did not throw him: $(story)"
thrown=$(log_since "$n" | grep -o 'take off at [0-9-]*,3000 ')
throws=$(echo "$thrown" | wc -l)
echo "flood: $throws take-offs from 10000 drops"
[ "$(echo "$thrown" | tail -n 1)" = "take off at 1200,3000 " ] ||
  harness_fail "he was thrown again after the last drop: $(log_since "$n" | tail -n 5)"
# One a frame at most: far fewer than the drops, however slow the machine.
[ "$throws" -lt 5000 ] || harness_fail "every drop of the flood threw him: $throws take-offs"
call_home

# --- The hand ---
held() { elf_last | grep -q 'mode held .*rate 60'; }
# A press and a first move of 4 pixels: holds when the trace then shows him carried. A press that
# missed him moved the cabin with it: the pointer goes back to the press before the release,
# which leaves the cabin where it was.
grab() {
  xdotool mousemove "$1" "$2" mousedown 1 sleep 0.05 mousemove $(($1 + 4)) "$2"
  HARNESS_WAIT=10 harness_wait_for held && return 0
  xdotool mousemove "$1" "$2" sleep 0.05 mouseup 1
  echo "again: a press at $1,$2 did not pick him up"
  return 1
}
# An activity of his at home that keeps him in place (the cabin's trace gives his x when one
# starts, and a walk moves him on from there).
still_at_home() {
  case "$(cabin_field doing)" in idle | wave | cocoa | dance | cheer | taste | snooze) ;; *) return 1 ;; esac
  [ "$(cabin_field away)" = 0 ] && [ "$(elf_field mode)" = home ]
}
# Carries him out of the cabin to X Y and holds still there.
carry_to() {
  local sx sy x tx=$1 ty=$2
  for _ in 1 2 3 4 5; do
    call_home
    HARNESS_WAIT=60 harness_wait_for still_at_home || harness_fail "he never stood still at home: $(cabin_lines | tail -n 3)"
    x=$(cabin_field x)
    read -r px py _ _ <<<"$(place "$cabin")"
    sx=$((px + x * 6 / 5)) sy=$((py + 200 * 6 / 5))
    if grab "$sx" "$sy"; then
      for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((sx + (tx - sx) * step / 10)) $((sy + (ty - sy) * step / 10))
        sleep 0.05
      done
      return 0
    fi
  done
  shot elf-not-carried
  harness_fail "a drag from the elf did not carry him: pressed at $sx,$sy, the cabin at $(place "$cabin") $(story)"
}
carry_above_a() {
  read -r ax ay aw _ <<<"$(place "$(top_frame "$a")")"
  carry_to $((ax + 160)) $((ay - 120))
}

# Carried, he hangs under the hand above everything.
carry_above_a
harness_wait_for logged "plane top" || harness_fail "carried, he is not on top: $(story)"
sleep 0.5 # still: he swings to rest under the hand
shot elf-held
hx=$(elf_x)
[ $((hx > ax + 160 ? hx - (ax + 160) : ax + 160 - hx)) -le 30 ] || harness_fail "he does not hang under the pointer: at $hx, pointer at $((ax + 160)) $(story)"
# Let go, he falls onto A and stands there, in A's plane.
n=$(log_count)
xdotool mouseup 1
HARNESS_WAIT=20 harness_wait_for logged_since "$n" "stand on window($a)" || harness_fail "he did not stand on A ($a): $(log_since "$n")"
logged_since "$n" "land on window($a)" || harness_fail "no landing on A: $(log_since "$n")"
log_since "$n" | head -n 1 | grep -q "^[0-9.-]* take off at .* from held " || harness_fail "the release wrote no take-off: $(log_since "$n")"
harness_wait_for sh -c "grep '^Tindlewick desk: elf' '$trace' | tail -n 1 | grep -q 'plane window($a, '" ||
  harness_fail "he is not in A's plane: $(story)"

# --- Dropped onto A ---
# Drops him above A's left half (clear of B) and waits until he stands on A in A's plane; sets
# fx (his x), feet (his soles' row on the screen) and on (the trace's length then).
drop_on_a() {
  local n
  read -r ax ay aw _ <<<"$(place "$(top_frame "$a")")"
  n=$(log_count)
  send string:"drop $((ax + 160)) $((1080 - ay + 120)) 0 0"
  HARNESS_WAIT=20 harness_wait_for logged_since "$n" "stand on window($a)" || harness_fail "dropped, he did not stand on A ($a): $(log_since "$n") $(story)"
  harness_wait_for sh -c "grep '^Tindlewick desk: elf' '$trace' | tail -n 1 | grep -q 'mode stand .*plane window($a, '" ||
    harness_fail "on A, he is not in A's plane: $(story)"
  on=$(trace_count) fx=$(elf_x) feet=$((1080 - $(elf_y) + 33))
}
# Whether he set off by himself since he stood on A: a walk, a hop's run-up, a climb, a flight.
# (Taken home, he went nowhere by himself.)
went_on_how() { tail -n +$((on + 1)) "$trace" | grep '^Tindlewick desk: elf mode' | grep -v 'mode home ' | grep -v 'mode stand act \(idle\|look\|sit\|crouch\) ' | head -n 1; }
went_on() { [ -n "$(went_on_how)" ]; }
# How often a check after a drop is tried: a try costs a drop and a few seconds, and on a machine
# far busier than a small CI one the look can come after he set off several times running.
tries=8
# Waits until a check holds, or no longer: when he set off by himself first, it fails at once.
while_there() { harness_wait_for holds_or_gone "$@" && [ -z "$gone" ]; }
holds_or_gone() { gone=; "$@" && return 0; went_on && gone=1; }

# He stands on A's title bar: his soles at A's top edge, something of his drawn just above it
# (a few columns: right under his centre a gap between his legs may show), where A's frame is
# not; a click on A's title bar 40 pixels beside his feet (in his window, outside his figure)
# reaches A: A becomes the active window.
# (One read of the screen for all the points: he stands there for only a second or two.)
legs_above_a() {
  local dx points=()
  for dx in -6 -3 0 3 6; do points+=($((fx + dx)) $((ay - 12)) $((fx + dx + 70)) $((ay - 12))); done
  "$probe" pixel "${points[@]}" | paste - - | awk '$1 != $2 { drawn = 1 } END { exit !drawn }'
}
a_active() { [ "$(xdotool getactivewindow)" = "$a" ]; }
done_=
for _ in $(seq 1 "$tries"); do
  drop_on_a
  [ $((feet - ay > 0 ? feet - ay : ay - feet)) -le 4 ] || harness_fail "his soles ($feet) are not on A's top edge ($ay) $(story)"
  if ! HARNESS_WAIT=20 while_there legs_above_a; then
    went_on || harness_fail "nothing of him shows above A's top edge at $fx $(story)"
    again "the look at his legs"
    continue
  fi
  xdotool windowactivate --sync "$b" || true
  xdotool mousemove $((fx + 40)) $((ay + 8)) click 1
  if while_there a_active; then
    shot elf-on-a
    done_=1
    break
  fi
  went_on || harness_fail "a click beside him did not reach A $(story)"
  again "the click beside him"
done
[ -n "$done_" ] || harness_fail "he left A before every look: $(story)"

# B brought over the right half of him covers that half: he stands just above A, under B.
# (The window manager's restack and the compositor's repaint come a while after the move on a busy
# machine: the look waits for them.)
b_over_right() {
  read -r right inside_b left bare <<<"$("$probe" pixel $((fx + 12)) $((ay - 40)) $((fx + 120)) $((ay - 40)) $((fx - 8)) $((ay - 40)) $((fx - 90)) $((ay - 40)) | tr '\n' ' ')"
  [ "$right" = "$inside_b" ] && [ "$left" != "$bare" ]
}
done_=
for _ in $(seq 1 "$tries"); do
  drop_on_a
  xdotool windowactivate --sync "$b" windowmove --sync "$b" "$fx" $((ay - 150))
  HARNESS_WAIT=10 while_there b_over_right
  if ! went_on; then
    shot elf-under-b
    [ "$right" = "$inside_b" ] || harness_fail "B does not cover his right half: $right, B $inside_b $(story)"
    [ "$left" != "$bare" ] || harness_fail "his left half does not show beside B: $left $(story)"
    done_=1
    break
  fi
  again "B over half of him (under B $right, B $inside_b, beside B $left, bare $bare)"
  xdotool windowmove --sync "$b" 1300 380
done
[ -n "$done_" ] || harness_fail "he went on each time before B came over him $(story)"
xdotool windowmove --sync "$b" 1300 380

# A dragged 150 pixels right in small steps carries him along: no take-off, 150 more in x.
moved() { local d=$(($(elf_x) - fx - 150)); [ "${d#-}" -le 3 ]; }
done_=
for _ in $(seq 1 "$tries"); do
  drop_on_a
  n=$(log_count)
  for step in $(seq 1 10); do xdotool windowmove "$a" $((ax + 15 * step)) "$ay"; done
  if HARNESS_WAIT=10 while_there moved; then
    ! logged_since "$n" 'take off' || harness_fail "the drag threw him off: $(log_since "$n")"
    done_=1
    break
  fi
  went_on || harness_fail "a window dragged under him did not carry him: $fx -> $(elf_x) $(story)"
  again "A dragged under him"
done
[ -n "$done_" ] || harness_fail "he went on during every drag: $(story)"
shot elf-carried-by-a

# A fast swipe of the pointer across him, no button, knocks him off: a take-off from his stand
# (no reason, 300 up) and one of his lines. The pointer is read once a frame, and heard moving only
# when a device moves it (a warp is not heard): the swipe is XTEST's relative moves, 24 pixels
# 8 ms apart, across his body's height and back, so that some frame reads it close to him at speed.
done_=
for _ in $(seq 1 "$tries"); do
  drop_on_a
  n=$(log_count)
  cy=$((1080 - $(elf_y)))
  swipe=(mousemove $((fx - 192)) "$cy" mousemove_relative 1 0 sleep 0.15)
  for pass in 1 2 3; do
    for k in $(seq 1 16); do swipe+=(mousemove_relative -- 24 0 sleep 0.008); done
    for k in $(seq 1 16); do swipe+=(mousemove_relative -- -24 0 sleep 0.008); done
  done
  xdotool "${swipe[@]}"
  if HARNESS_WAIT=5 while_there logged_since "$n" "take off at [^ ]* v [^ ]*,300 from stand  ledgeV"; then
    done_=1
    break
  fi
  went_on || harness_fail "a swipe across him did not knock him off: $(log_since "$n") $(story)"
  again "the swipe"
done
shot elf-swiped
[ -n "$done_" ] || harness_fail "he went on before every swipe: $(story)"
xdotool mousemove 1800 200

# A fast flick from the hand: he flies off (above 1250 points a second, "Wheee!"), lands hard,
# sits dazed and gets up again.
# One xdotool for the whole flick: the hand still moves at the release, as a flick's does, and
# no process start comes between two moves (a hand still for 35 ms lets him go gently). A busy
# machine may hear the hand slower than it moved, and he is let go gently: then again.
fast=
for _ in 1 2 3; do
  carry_above_a
  n=$(log_count)
  flick=()
  for k in $(seq 1 16); do flick+=(mousemove $((ax + 160 + 30 * k)) $((ay - 420 + 30 * k)) sleep 0.01); done
  xdotool "${flick[@]}" mouseup 1
  harness_wait_for logged_since "$n" 'take off .* from held' || harness_fail "the flick threw nothing: $(log_since "$n")"
  speed=$(log_since "$n" | sed -n 's/.* take off at [^ ]* v \([^ ]*\) from held.*/\1/p' | head -n 1 | awk -F, '{ printf "%d", sqrt($1 * $1 + $2 * $2) }')
  if [ "${speed:-0}" -gt 1250 ]; then
    fast=1
    break
  fi
  echo "again: the flick was heard at $speed points a second"
done
shot elf-wheee
[ -n "$fast" ] || harness_fail "three flicks threw him at ${speed:-0} points a second at most: $(log_since "$n")"
HARNESS_WAIT=20 harness_wait_for sh -c "grep '^Tindlewick desk: elf mode dazed' '$trace' | grep -q ." || harness_fail "the hard landing left him not dazed: $(log_since "$n") $(story)"
d=$(grep -n '^Tindlewick desk: elf mode dazed' "$trace" | tail -n 1 | cut -d: -f1)
HARNESS_WAIT=20 harness_wait_for sh -c "tail -n +$d '$trace' | grep -q '^Tindlewick desk: elf mode \(stand\|home\)'" || harness_fail "he never got up from his daze $(story)"
logged_since "$n" "land on .* impact " || harness_fail "no landing after the flick: $(log_since "$n")"

# Carried onto the cabin's yard and let go gently: he lands on the cabin and is home there.
carry_to $((px + 100 * 6 / 5)) $((py + 60))
n=$(log_count) c=$(cabin_lines | wc -l)
sleep 0.5
xdotool mouseup 1
HARNESS_WAIT=20 harness_wait_for logged_since "$n" 'land on cabin' || harness_fail "he did not land on the cabin: $(log_since "$n")"
harness_wait_for sh -c "grep '^Tindlewick desk: elf' '$trace' | tail -n 1 | grep -q 'mode home'" || harness_fail "landed on the cabin, he is not home $(story)"
back() { cabin_lines | tail -n +$((c + 1)) | grep ' away 0 ' | head -n 1; }
has_him() { back | grep -q .; }
harness_wait_for has_him || harness_fail "the cabin does not have him back: $(cabin_lines | tail -n 1)"
hx=$(back | sed -n 's/.* x \([^ ]*\).*/\1/p')
[ "$hx" -ge 70 ] && [ "$hx" -le 130 ] || harness_fail "he is home at $hx, not where he was let go (about 100): $(back)"

# --- Going home ---
unmapped() { xwininfo -id "$1" | grep -q IsUnMapped; }
# A made full screen under him takes him home, with the log's line.
drop_on_a
win=$(elf_window)
[ -n "$win" ] || harness_fail "no window of his on the root $(story)"
n=$(log_count)
wmctrl -i -r "$a" -b add,fullscreen
harness_wait_for logged_since "$n" "full screen under him at .*: home" || harness_fail "A full screen under him did not take him home: $(log_since "$n") $(story)"
harness_wait_for sh -c "grep '^Tindlewick desk: elf' '$trace' | tail -n 1 | grep -q 'mode home'" || harness_fail "A full screen under him, he is not home: $(story)"
harness_wait_for unmapped "$win" || harness_fail "his window is still mapped at home $(story)"
# (The cabin, covered by A, rests until A is back: then it has him.)
wmctrl -i -r "$a" -b remove,fullscreen
harness_wait_for sh -c "! xprop -id $a _NET_WM_STATE | grep -q FULLSCREEN" || harness_fail "A stayed full screen"
harness_wait_for home_now || harness_fail "A back from full screen, the cabin does not have him: $(story)"

# The cue "home" takes him in at once (no way of his own to the cabin), not dazed, and his window
# goes. (A cue is a program started on a busy machine: he may have set off by himself before it
# is heard, and then he is dropped again.)
done_=
for _ in $(seq 1 "$tries"); do
  drop_on_a
  n=$(log_count) c=$(cabin_lines | wc -l)
  harness_spawn "$tindlewick" lumvine://cue/home
  harness_wait_for home_now || harness_fail "the cue did not call him home: $(story)"
  ! cabin_lines | tail -n +$((c + 1)) | grep -q 'doing dazed' || harness_fail "the cue left him dazed: $(cabin_lines | tail -n 3)"
  harness_wait_for unmapped "$win" || harness_fail "his window is still mapped at home $(story)"
  if ! went_on; then
    done_=1
    break
  fi
  again "the cue \"home\""
done
[ -n "$done_" ] || harness_fail "he set off by himself before every cue: $(story)"

# Without a compositor his window is cut to what he draws: beside his feet A's title bar shows
# (no black box round him), and a click there still reaches A.
kill "$picom"
harness_wait_for sh -c "[ \"\$('$probe' compositor)\" != running ]" || harness_fail "picom did not stop"
# (Compared with A's title bar left of his window, clear of the title's text.)
bare() { [ "$("$probe" pixel $((fx + 40)) $((ay + 8)) $((fx - 125)) $((ay + 8)) | sort -u | wc -l)" = 1 ]; }
done_=
for _ in $(seq 1 "$tries"); do
  drop_on_a
  HARNESS_WAIT=20 while_there bare || { went_on && { again "the look beside him without a compositor"; continue; }; harness_fail "beside him A's title bar does not show without a compositor: $("$probe" pixel $((fx + 40)) $((ay + 8)) $((fx - 125)) $((ay + 8)))"; }
  shot elf-on-a-bare
  xdotool windowactivate --sync "$b" || true
  xdotool mousemove $((fx + 40)) $((ay + 8)) click 1
  if while_there a_active; then
    done_=1
    break
  fi
  went_on || harness_fail "without a compositor a click beside him did not reach A"
  again "the click beside him without a compositor"
done
[ -n "$done_" ] || harness_fail "he left A before every look without a compositor: $(story)"
# The compositor again, for the lights.
harness_start_compositor || harness_fail "picom did not start again"

# The lights on: the cue dresses the Dock with its bough, 13.5 points higher than its top;
# and the engine hangs chains on the windows it lists (by their numbers), on A under him, and none
# on his window while he is out.
dock_top() { dump "dump-$1"; dock_block "dump-$1" | awk '{print $2 + $4}'; }
bare_top=$(dock_top bare)
harness_spawn "$tindlewick" lumvine://cue/lights
harness_wait_for stored lights true || harness_fail "the lights cue did not switch the lights on"
dressed() { top=$(dock_top dressed); [ "$top" -ge $((bare_top + 13)) ]; }
harness_wait_for dressed || harness_fail "the panel's top did not rise with the bough: $bare_top, then $top"
drop_on_a
win=$(elf_window)
e=$(trace_count)
chains_since() { tail -n +$((e + 1)) "$trace" | sed -n 's/^Tindlewick engine: .* chains \[\([^]]*\)\].*/\1/p' | tr ',' '\n' | sed 's/-$//' | sort -u; }
chain_on() { chains_since | grep -qx "$(($1))"; }
harness_wait_for chain_on "$a" || harness_fail "the lights hung no chain on A ($((a))): $(chains_since | tr '\n' ' ')"
! chain_on "$win" || harness_fail "the engine hung a chain on his window $((win)): $(chains_since | tr '\n' ' ')"
! tail -n +$((e + 1)) "$trace" | grep '^Tindlewick engine: ' | grep -q "piles \[[^]]*\b$((win)):" || harness_fail "the engine keeps a pile on his window $((win))"

# A closed under him: he falls onto the panel, which wears the bough once the lights are on: he
# stands on its top, 13.5 points above the panel's own.
drop_on_a
n=$(log_count)
xdotool windowkill "$a"
harness_wait_for logged_since "$n" "take off .* gone window($a)" || harness_fail "closing A did not drop him: $(log_since "$n")"
HARNESS_WAIT=20 harness_wait_for logged_since "$n" 'stand on \(floor\|dock\)' || harness_fail "he did not land on the floor or the panel: $(log_since "$n")"
logged_since "$n" 'stand on dock' || harness_fail "he fell past the panel: $(log_since "$n")"
harness_wait_for sh -c "grep '^Tindlewick desk: elf' '$trace' | tail -n 1 | grep -q 'mode stand'" || harness_fail "on the panel, he does not stand $(story)"
soles=$(($(elf_y) - 33))
[ "${soles}" -ge $((top - 1)) ] && [ "$soles" -le $((top + 1)) ] || harness_fail "his soles ($soles) are not on the bough's top ($top; the panel's $bare_top) $(story)"
shot elf-on-bough

# His window is never listed by the window manager.
! xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$win")" || harness_fail "his window $win is in the client list $(story)"

# "Hide the Cabin" from the cabin's menu while he is out: he is home at the next frame and his
# window goes.
xwininfo -id "$win" | grep -q IsViewable || harness_fail "out on the panel, his window is not shown $(story)"
# (The click is on the house: a corner of the cabin's window may be clear.)
read -r px py pw ph <<<"$(place "$cabin")"
context_menu $((px + pw / 2)) $((py + ph * 3 / 5)) || harness_fail "no context menu on the cabin"
xdotool key Down Down Return
harness_wait_for stored cabin false || harness_fail "\"Hide the Cabin\" did not store the setting off: $(cat "$settings")"
harness_wait_for sh -c "grep '^Tindlewick desk: elf' '$trace' | tail -n 1 | grep -q 'mode home'" || harness_fail "the cabin hidden, he is not home $(story)"
harness_wait_for unmapped "$win" || harness_fail "the cabin hidden, his window is still mapped $(story)"
echo "ok"
