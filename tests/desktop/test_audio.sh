#!/usr/bin/env bash
# The system-audio listener on a real sound server: a tone played through the default sink makes
# the light show hear music, silence lets it fade, a sound server killed and started again is
# followed without a crash, and without any server, or with a server without any output, the
# listener stays off after one line in the log.
source "$(dirname "$0")/harness.sh"

PROBE=${TW_LISTEN_PROBE:-$(dirname "$1")/tests/tw_listen_probe}
OUT=$HARNESS_DIR/probe.out
ERR=$HARNESS_DIR/probe.err

fail() {
  echo "FAIL: $*"
  echo "--- probe output (last lines)"; tail -n 20 "$OUT" 2>/dev/null
  echo "--- probe errors"; cat "$ERR" 2>/dev/null
  exit 1
}
now() { date +%s.%N; }
# The presence of the probe's latest line.
latest() { tail -n 1 "$OUT" | sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
# The wall time of the first line after time $1 whose presence is above $2, or nothing.
first_above() {
  awk -v t="$1" -v p="$2" '{
      split($1, w, "="); split($2, q, "=");
      if (w[2] + 0 >= t && q[2] + 0 > p) { print w[2]; exit } }' "$OUT"
}
listener_exists() { pactl list source-outputs 2>/dev/null | grep -q 'media.name = "Tindlewick Listener"'; }

[ -x "$PROBE" ] || fail "no probe at $PROBE"
sox -n -r 48000 -c 2 -b 16 "$HARNESS_DIR/tone.wav" synth 3 sine 80 vol 0.5 || fail "sox could not make the tone"

echo "== without a sound server the listener stays off"
PULSE_SERVER="unix:$HARNESS_DIR/nobody/native" "$PROBE" 1 >"$OUT" 2>"$ERR" || fail "the probe ended with status $?"
[ -s "$OUT" ] || fail "the probe printed nothing"
grep -q 'running=1' "$OUT" && fail "the listener claims to run without a server"
grep -vq 'presence=0.000' "$OUT" && fail "music was heard without a server"
[ "$(grep -c 'Tindlewick: audio tap failed: Creating the audio tap failed (' "$ERR")" = 1 ] ||
  fail "expected one failure line for the missing server"
[ "$(grep -c . "$ERR")" = 1 ] || fail "unexpected errors without a server"

echo "== a sound server without any output has no output device to follow"
BARE=$HARNESS_DIR/bare
mkdir -p "$BARE"
harness_spawn env PULSE_RUNTIME_PATH="$BARE" PULSE_STATE_PATH="$BARE/state" \
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=stderr \
  -L "module-native-protocol-unix socket=$BARE/native auth-anonymous=1"
BARE_PID=$HARNESS_LAST_PID
harness_wait_for env PULSE_SERVER="unix:$BARE/native" pactl info || fail "the bare sound server did not start"
PULSE_SERVER="unix:$BARE/native" "$PROBE" 1 >"$OUT" 2>"$ERR" || fail "the probe ended with status $?"
grep -q 'running=1' "$OUT" && fail "the listener claims to run without an output"
[ "$(cat "$ERR")" = "Tindlewick: audio tap failed: Finding the output device failed (5)" ] ||
  fail "expected one failure line for the missing output device"
kill "$BARE_PID"

echo "== a tone through the default sink is heard"
harness_start_pulse
PULSE_PID=$HARNESS_LAST_PID
: >"$OUT"
# Long enough for a slow machine; the probe is stopped once the checks are done.
"$PROBE" 300 >"$OUT" 2>"$ERR" &
PROBE_PID=$!
harness_wait_for grep -q 'running=1' "$OUT" || fail "the listener did not start"
harness_wait_for listener_exists || fail "no record stream named Tindlewick Listener"
outputs=$(pactl list source-outputs)
echo "$outputs" | grep -q 'application.name = "Tindlewick"' || fail "the stream is not the client Tindlewick's"
echo "$outputs" | grep -q ': float32le 2ch ' || fail "the stream does not carry 32-bit floats"
monitor=$(pactl list short sources | awk '$2 == "tindlewick_test.monitor" { print $1 }')
echo "$outputs" | grep -q "Source: $monitor\$" || fail "the stream does not record the default sink's monitor"
sleep 0.5
grep -q 'presence=0.000' <(tail -n 1 "$OUT") || fail "music heard before any was played"

t0=$(now)
paplay --device=tindlewick_test "$HARNESS_DIR/tone.wav" || fail "paplay failed"
heard=$(first_above "$t0" 0.5)
[ -n "$heard" ] || fail "the tone never lifted the presence above 0.5"
harness_figure "presence above 0.5 after the tone began" "$(awk -v a="$t0" -v b="$heard" 'BEGIN { printf "%.2f", b - a }')" s 20

echo "== silence lets it fall"
fallen() { awk -v p="$(latest presence)" 'BEGIN { exit !(p < 0.3) }'; }
harness_wait_for fallen || fail "presence stayed at $(latest presence) in silence"
counted() { awk -v s="$(latest silent)" 'BEGIN { exit !(s > 2.5) }'; }
harness_wait_for counted || fail "silence is not counted"

echo "== the sound server is killed and started again"
kill -9 "$PULSE_PID"
sleep 1.5
kill -0 "$PROBE_PID" 2>/dev/null || fail "the probe died with the sound server"
lines=$(wc -l <"$OUT")
harness_wait_for sh -c "[ \$(wc -l <'$OUT') -gt $lines ]" || fail "the probe stopped printing without its sound server"
harness_start_pulse
harness_wait_for listener_exists || fail "the listener did not come back to the restarted server"
t1=$(now)
paplay --device=tindlewick_test "$HARNESS_DIR/tone.wav" || fail "paplay failed after the restart"
heard=$(first_above "$t1" 0.5)
[ -n "$heard" ] || fail "the tone was not heard after the restart"
harness_figure "presence above 0.5 after the tone began, after the restart" "$(awk -v a="$t1" -v b="$heard" 'BEGIN { printf "%.2f", b - a }')" s 20

kill -0 "$PROBE_PID" 2>/dev/null || fail "the probe ended early"
kill -TERM "$PROBE_PID"
wait "$PROBE_PID"
status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 143 ] || fail "the probe ended with status $status"
grep -q 'Segmentation\|Aborted\|terminate' "$ERR" && fail "the probe crashed"
# The capture runs on the sound library's one thread beside the main thread, and on no other.
bad=$(grep -v 'threads=2$' "$OUT" | head -n 1)
[ -z "$bad" ] || fail "another thread count than 2: $bad"
echo "ok"
