#!/usr/bin/env bash
# A window shaken fast to and fro by a program (xdotool moving it, no pointer, no button held)
# sheds its snow as a title-bar drag at the same speed does: 320 px each 0.04 s, twelve times
# there and back, leaves less than half of a heaped pile.
#
# Each move is an xdotool of its own: a chain of windowmove commands in one xdotool call moves
# the window at its first two only, and the window would not be shaken at all.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"

watch_desktop '{"prefsVersion": 2, "welcomed": true, "lights": false, "santa": false, "snow": true, "snowAmount": "blizzard", "clockCard": false, "adventCard": false, "notesCard": false, "snowman": false, "recordPlayer": false, "snowPlow": false}'
two_xterms
start_tindlewick

has_pile() { [ -n "$(pile_of "$front_id")" ]; }
harness_wait_for has_pile || harness_fail "no pile on the front window: $(tail -n 1 "$trace")"
heaped() { is "$(fill_of "$front_id")" '>=' 0.9; }

for round in 1 2; do
  "$tindlewick" lumvine://cue/pile || harness_fail "the pile cue did not reach Tindlewick"
  harness_wait_for heaped || harness_fail "round $round: the front window's pile is not heaped: $(tail -n 1 "$trace")"
  fresh_line
  before=$(volume_of "$front_id")
  read -r fx fy fw fh <<<"$(frame_of front)"
  for _ in $(seq 1 12); do
    xdotool windowmove "$front_id" $((fx + 160)) "$fy"
    sleep 0.04
    xdotool windowmove "$front_id" $((fx - 160)) "$fy"
    sleep 0.04
  done
  xdotool windowmove --sync "$front_id" "$fx" "$fy"
  fresh_line
  fresh_line
  after=$(volume_of "$front_id")
  echo "round $round: $before -> $after square points"
  is "$after" '<' "$before * 0.5" || harness_fail "round $round: the shaken window kept $after of $before square points"
  no_lumps() { [ "$(traced lumps)" = 0 ]; }
  harness_wait_for no_lumps || harness_fail "round $round: lumps still fly: $(tail -n 1 "$trace")"
done
shot shaken
echo "ok"
