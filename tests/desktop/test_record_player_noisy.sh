#!/usr/bin/env bash
# The record player shown while a music player misbehaves on the session bus, as real players and
# live streams do (fake_player.py's modes): one that gives no position, one that announces a new
# megabyte property ten times a second, one that floods the bus with new tracks. In each, the
# player is asked for its properties only a few times for each track the card shows, Tindlewick's
# memory stays within 20 MB of what it held before, and it answers every call on the bus. In the
# flood, only the track that stays is looked up for its cover. How long the slowest call took is
# written to the log: a healthy run answers within a second even on a machine loaded four
# processes to a core (under 0.75 s seen there, under 0.15 s without the player's noise); the
# test fails only at five seconds, where the main thread is held for good.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
export TINDLEWICK_DESK_TRACE=1

# No cover look-up leaves the machine: the flood's covers are on the player's own web server.
watch_desktop '{"cabin": false, "snowman": false, "notesCard": false, "clockCard": false, "adventCard": false,
  "recordPlayer": true, "welcomed": true, "recordCatalogueBase": "", "recordOEmbedBase": "", "recordWebBase": ""}'

shows() { grep -q "Tindlewick desk: record title $1\$" "$trace"; }
rss() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$running/status"; }

# Calls Tindlewick on the bus five times a second from one process, writing how long each took
# (milliseconds) to $1, until it is ended.
bus_latency() {
  /usr/bin/python3 - "$1" <<'EOF' &
import sys, time
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
with open(sys.argv[1], "w") as out:
    while True:
        begun = time.monotonic()
        try:
            bus.call_sync("org.tindlewick.Tindlewick", "/org/tindlewick/Tindlewick",
                          "org.freedesktop.DBus.Introspectable", "Introspect", None, None,
                          Gio.DBusCallFlags.NONE, 60000, None)
            took = (time.monotonic() - begun) * 1000
        except GLib.Error as error:
            took = -1
        print("%.0f" % took, file=out, flush=True)
        time.sleep(0.2)
EOF
  latency_pid=$!
  HARNESS_PIDS+=("$latency_pid")
}

# Runs Tindlewick with the player in mode $1 until `$2...` holds (a generous limit), taking the
# largest memory figure meanwhile; then checks the three bounds. The player's output is in
# $player_log.
run_mode() {
  local mode=$1
  shift
  player_log=$HARNESS_DIR/player-$mode.log
  latency=$HARNESS_DIR/latency-$mode
  /usr/bin/python3 "$(dirname "$0")/fake_player.py" noisy "$mode" >"$player_log" 2>&1 &
  player=$!
  HARNESS_PIDS+=("$player")
  harness_wait_for grep -q '^ready$' "$player_log" || harness_fail "$mode: the player did not take its bus name"

  start_tindlewick
  harness_wait_for shows "Winter Lanterns" || harness_fail "$mode: the card did not show the first title: $(grep record "$trace")"
  # What Tindlewick holds once it shows the player's track.
  harness_wait_for grep -q '^GetAll$' "$player_log" || harness_fail "$mode: the player was never polled"
  sleep 1
  local start peak now limit
  start=$(rss)
  peak=$start
  bus_latency "$latency"
  kill -USR1 "$player"
  limit=$((SECONDS + 240))
  until "$@"; do
    now=$(rss)
    [ -n "$now" ] || harness_fail "$mode: Tindlewick ended: $(tail -n 5 "$trace")"
    [ "$now" -gt "$peak" ] && peak=$now
    [ $SECONDS -lt $limit ] || harness_fail "$mode: gave up waiting for: $*"
    sleep 0.2
  done
  now=$(rss)
  [ "$now" -gt "$peak" ] && peak=$now
  kill "$latency_pid"
  wait "$latency_pid" 2>/dev/null

  local polls titles slowest calls
  polls=$(grep -c '^GetAll$' "$player_log")
  titles=$(grep -c 'Tindlewick desk: record title' "$trace")
  calls=$(wc -l <"$latency")
  slowest=$(sort -n "$latency" | tail -n 1)
  echo "$mode: $polls polls for $titles titles shown; memory $start kB, at most $peak kB;" \
    "$calls calls to Tindlewick, the slowest $slowest ms"
  [ "$polls" -le $((3 * titles)) ] || harness_fail "$mode: $polls polls of the player for $titles titles shown"
  [ $((peak - start)) -le 20480 ] || harness_fail "$mode: Tindlewick grew from $start kB to $peak kB"
  ! grep -q '^-1$' "$latency" || harness_fail "$mode: a call to Tindlewick failed"
  [ "$calls" -gt 0 ] && [ "$slowest" -le 5000 ] || harness_fail "$mode: a call to Tindlewick took $slowest ms"
  stop_tindlewick
  kill "$player"
  wait "$player" 2>/dev/null
}

# No position: the start's poll, and one for the next track; playing on asks for nothing more.
# (Five seconds of play: a player polled over and over is asked hundreds of times in that time.)
next_track() {
  dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.noisy /org/mpris/MediaPlayer2 \
    org.mpris.MediaPlayer2.Player.Next
}
played_on() {
  if [ -z "${next_at:-}" ]; then
    next_track
    next_at=$SECONDS
  fi
  shows "Chimney Smoke" && [ $((SECONDS - next_at)) -ge 5 ]
}
run_mode no-position played_on

# A megabyte more every tenth of a second, a hundred times.
grown() { grep -q '^junk 100$' "$player_log"; }
run_mode grow grown

# Ten thousand tracks as fast as the bus takes them: the card ends on the last, and its cover is
# looked up once it has stayed, while the tracks that flashed by were not looked up.
flood_over() {
  grep -q '^flood over$' "$player_log" && shows "Flood 10000" && grep -q '^cover /10000.png$' "$player_log"
}
run_mode flood flood_over
covers=$(grep -c '^cover ' "$HARNESS_DIR/player-flood.log")
echo "flood: $covers covers looked up"
[ "$covers" -le 3 ] || harness_fail "flood: $covers covers looked up: $(grep '^cover ' "$HARNESS_DIR/player-flood.log" | head)"

harness_stop
echo "ok"
