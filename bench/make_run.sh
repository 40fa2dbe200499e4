#!/usr/bin/env bash
# How long `make run` takes to light the first bulb on a machine with everything installed and
# an up-to-date build, on a real desktop (Xvfb 1280x800, openbox, picom, trayer, a session bus
# and one xterm to decorate). Each round starts `make run` from the source folder, as a user
# would, and stops Tindlewick once it has lit. Prints per round the seconds from the command to
# the start of Tindlewick (make's install check and build step done) and to the first lit bulb:
# the engine's first trace line (four a second) that reports a chain and a repainted overlay,
# read from the line's own time stamp, so it is at most a quarter of a second late. Times come
# from the system's monotonic clock, which the trace's stamps and /proc share.
#
# Usage: bench/make_run.sh [rounds, 3 by default]
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
rounds=${1:-3}
source "$root/tests/desktop/harness.sh"

# Installed and built before anything is timed.
(cd "$root" && make -s build >/dev/null) || { echo "make build failed"; exit 1; }

harness_start_x 1280x800x24 || exit 1
harness_start_compositor || exit 1
harness_start_tray || exit 1
harness_start_dbus || exit 1
harness_spawn xterm -T decorated -geometry 100x30+200+150
harness_wait_for xdotool search --onlyvisible --name '^decorated$' || exit 1

settings=$XDG_CONFIG_HOME/Tindlewick/settings.json
mkdir -p "$(dirname "$settings")"
echo '{"prefsVersion": 2, "welcomed": true, "lights": true, "windowLights": true, "snow": false, "santa": false}' >"$settings"
export TINDLEWICK_ENGINE_TRACE=1

# Seconds since boot: the monotonic clock of /proc, of a process's start and of the trace.
uptime_now() { cut -d' ' -f1 /proc/uptime; }
started_at() { awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); printf "%.2f", $20 / hz }' "/proc/$1/stat"; }
lit_line() { grep 'Tindlewick engine: .* chains \[[^]]' "$1" | grep -v ' repaints 0 ' | head -n 1; }
since() { awk "BEGIN { printf \"%.2f\", $2 - $1 }"; }
# The processes under $1, by parent id: make's children, and the program run.sh became.
descendants() { local c; for c in $(pgrep -P "$1"); do echo "$c"; descendants "$c"; done; }
program_under() { local p; for p in $(descendants "$1"); do [ "$(cat /proc/$p/comm 2>/dev/null)" = tindlewick ] && echo "$p"; done; }

printf '%-6s %8s %8s\n' round start lit
for round in $(seq 1 "$rounds"); do
  trace=$HARNESS_DIR/trace-$round
  : >"$trace"
  start=$(uptime_now)
  (cd "$root" && exec make run) 2>"$trace" >"$HARNESS_DIR/make-$round.log" &
  make_pid=$!
  program= line=
  for _ in $(seq 1 600); do
    [ -z "$program" ] && program=$(program_under "$make_pid")
    line=$(lit_line "$trace")
    [ -n "$line" ] && break
    sleep 0.05
  done
  started=
  [ -n "$program" ] && started=$(started_at "$program")
  running=$(descendants "$make_pid")
  [ -n "$running" ] && kill $running 2>/dev/null
  wait "$make_pid" 2>/dev/null
  [ -n "$line" ] || { echo "round $round: no lit bulb within 30 s"; tail -n 3 "$trace"; exit 1; }
  lit_at=$(echo "$line" | sed -n 's/.* at \([0-9.]*\) .*/\1/p')
  printf '%-6s %8s %8s\n' "$round" "$(since "$start" "${started:-$start}")" "$(since "$start" "$lit_at")"
done
