#!/usr/bin/env bash
# The CPU time Tindlewick takes with the desk snowman shown, complete, and the pointer still, on
# a real desktop (Xvfb 1920x1080, openbox, picom with the xrender backend, a tray); lights, snow,
# Santa and the other desk things off. The same span with the snowman off is the baseline.
# Prints, for each, the CPU share of one core used by Tindlewick (user + system) and the pointer
# reads and figure draws the trace counted.
#
# Usage: bench/snowman_cpu.sh [build dir] [seconds, 60 by default]
source "$(dirname "$0")/desk_desktop.sh"
printf '%-10s %8s %8s %8s\n' situation "cpu %" reads draws
for on in true false; do
  echo "{\"cabin\": false, \"snowman\": $on, \"recordPlayer\": false, \"notesCard\": false, \"clockCard\": false,
    \"adventCard\": false, \"lights\": false, \"snow\": false, \"santa\": false, \"welcomed\": true,
    \"snowmanStage\": 10}" >"$settings"
  trace=$HARNESS_DIR/trace-$on
  harness_spawn sh -c 'exec "$0" 2>"$1"' "$build/tindlewick" "$trace"
  pid=$HARNESS_LAST_PID
  sleep 5
  t0=$(ticks "$pid"); r0=$(grep -c 'snowman reads' "$trace"); d0=$(grep -c 'paints.* new' "$trace")
  sleep "$seconds"
  t1=$(ticks "$pid"); r1=$(grep -c 'snowman reads' "$trace"); d1=$(grep -c 'paints.* new' "$trace")
  kill "$pid"; sleep 1
  name=$([ "$on" = true ] && echo snowman || echo off)
  awk -v t=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v n="$name" -v r=$((r1 - r0)) -v d=$((d1 - d0)) \
    'BEGIN { printf "%-10s %8.2f %8d %8d\n", n, 100 * t / hz / s, r, d }'
done
