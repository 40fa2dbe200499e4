#!/usr/bin/env bash
# Santa's flight on a real desktop, over one xterm nearly as wide as the display: the santa cue
# (with Santa off) switches him on and puts a ride in the air at once; screenshots a
# second apart, from the sleigh's first showing, show the sleigh's and the reindeer's colours in the upper third of the screen,
# further to the right each time (the first flight goes left to right); once it is over nothing
# of it is left on screen, the trace shows no ride, and its presents rest on the xterm's heaped
# snow. The cue sent three times during a flight gives exactly one more flight after it.
#
# The ride's display, the flights started and the presents' count come from the engine's trace;
# what shows, from screenshots.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"

watch_desktop '{"prefsVersion": 2, "welcomed": true, "lights": false, "santa": false, "snow": true, "snowAmount": "light", "snowPlow": false, "clockCard": false, "adventCard": false, "notesCard": false, "snowman": false, "recordPlayer": false}'

xterm_at wide "$HARNESS_DIR/wide.clicks"
place wide 20 420 1240 300
xdotool windowactivate --sync "$(window_of wide)"
wide_id=$(window_of wide)
start_tindlewick
has_pile() { [ -n "$(pile_of "$wide_id")" ]; }
harness_wait_for has_pile || harness_fail "no pile on the xterm: $(tail -n 1 "$trace")"
"$tindlewick" lumvine://cue/pile || harness_fail "the pile cue did not reach Tindlewick"
heaped() { is "$(fill_of "$wide_id")" '>=' 0.9; }
harness_wait_for heaped || harness_fail "the pile is not heaped: $(tail -n 1 "$trace")"
xdotool mousemove 640 780

# The colourful pixels of the upper third, in 32 columns of 40 px: their count and the x of
# their middle, as "count x".
upper_colours() {
  local rects=() x
  for x in $(seq 0 40 1240); do rects+=("$x" 0 40 266); done
  "$probe" colourful "${rects[@]}" | awk '{ n += $1; s += $1 * (NR - 0.5) * 40 } END { printf "%d %.0f\n", n, n ? s / n : -1 }'
}
flying() { local s; s=$(traced santa); [ -n "$s" ] && [ "$s" != none ]; }
landed() { [ "$(traced santa)" = none ]; }

echo "== the santa cue puts a ride in the air at once"
presents_before=$(traced presents)
empty=$(upper_colours | cut -d' ' -f1)
"$tindlewick" lumvine://cue/santa || harness_fail "the santa cue did not reach Tindlewick"
cued=$(harness_ms)
harness_wait_for flying || harness_fail "no ride after the cue: $(tail -n 1 "$trace")"
# The trace comes four times a second: this is that late at most on an idle machine.
harness_figure "ride in the air after the cue" $(($(harness_ms) - cued)) ms 10000

echo "== the sleigh and the reindeer cross the upper third from left to right"
# The upper third read every half second for twelve seconds from the ride's start, in one process
# (a process per read falls behind the sleigh on a busy machine); of the reads that show the
# sleigh, three a second or more apart, each further to the right than the one before.
rects=()
for x in $(seq 0 40 1240); do rects+=("$x" 0 40 266); done
"$probe" colourful-every 500 24 "$HARNESS_DIR/flight" "${rects[@]}" >"$HARNESS_DIR/flight.reads" ||
  harness_fail "the probe could not read the screen"
# Each read as "ms count x", as upper_colours gives them.
awk '{ n = 0; s = 0; for (i = 2; i <= NF; i++) { n += $i; s += $i * (i - 1.5) * 40 }
       printf "%d %d %.0f %d\n", $1, n, n ? s / n : -1, NR }' "$HARNESS_DIR/flight.reads" >"$HARNESS_DIR/flight.seen"
shots=0 at=-100000
while read -r t n x k; do
  [ "$n" -gt $((empty + 300)) ] && [ $((t - at)) -ge 1000 ] || continue
  shots=$((shots + 1))
  cp "$HARNESS_DIR/flight-$k.png" "$HARNESS_DIR/flight$shots.png"
  if [ -n "${TW_SHOTS:-}" ]; then mkdir -p "$TW_SHOTS" && cp "$HARNESS_DIR/flight$shots.png" "$TW_SHOTS/"; fi
  echo "shot $shots, read $k, $t ms after the reads began: $n colourful pixels about x $x"
  [ "$shots" = 1 ] || is "$x" '>' "$last + 60" || harness_fail "the flight did not move on to the right at shot $shots (x $x after $last)"
  at=$t last=$x
  [ "$shots" -lt 3 ] || break
done <"$HARNESS_DIR/flight.seen"
[ "$shots" = 3 ] || harness_fail "the sleigh's colours showed in the upper third in $shots reads a second apart, not three: $(cat "$HARNESS_DIR/flight.seen" | tr '\n' ',')"

echo "== once over, nothing of it is left and its presents rest on the xterm"
harness_wait_for landed || harness_fail "the ride is still in the air: $(tail -n 1 "$trace")"
# The last sparkles fade.
faded() { n=$(upper_colours | cut -d' ' -f1); [ "$n" -le $((empty + 20)) ]; }
harness_wait_for faded || harness_fail "the flight left colours behind ($n, $empty before)"
shot after
rested() { is "$(traced presents)" '>=' "${presents_before:-0} + 1" && [ "$(traced flying)" = 0 ]; }
harness_wait_for rested || harness_fail "no present came to rest: $(tail -n 1 "$trace")"
echo "presents: $(traced presents)"

echo "== three cues during a flight give exactly one more flight"
"$tindlewick" lumvine://cue/santa || harness_fail "the santa cue did not reach Tindlewick"
second() { [ "$(traced flights)" = 2 ] && flying; }
harness_wait_for second || harness_fail "no second ride: $(tail -n 1 "$trace")"
# All three at once, so that a slow start of the clients cannot outlast the flight.
cues=()
for _ in 1 2 3; do "$tindlewick" lumvine://cue/santa & cues+=($!); done
for pid in "${cues[@]}"; do wait "$pid"; done
third() { [ "$(traced flights)" = 3 ]; }
harness_wait_for third || harness_fail "the cues during the flight gave no flight after it: $(tail -n 1 "$trace")"
harness_wait_for landed || harness_fail "the third ride is still in the air: $(tail -n 1 "$trace")"
sleep 3
[ "$(traced flights)" = 3 ] || harness_fail "more than one flight followed: $(tail -n 1 "$trace")"
stop_tindlewick
echo "ok"
