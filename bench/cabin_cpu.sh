#!/usr/bin/env bash
# The CPU time Tindlewick takes with the elf's cabin shown and the elf living, on a real desktop
# (Xvfb 1920x1080, openbox, picom, a tray); lights, snow, Santa and the other desk things off. The
# same span with the cabin off is the baseline, and the cabin wholly covered by a full-screen
# xterm must cost what the baseline does (no timer, no pointer reads, no drawing). Prints, for
# each, the CPU share of one core used by Tindlewick (user + system) and how many cabin trace
# lines (changes of what the elf does) the span wrote.
#
# Usage: bench/cabin_cpu.sh [build dir] [seconds, 60 by default]
source "$(dirname "$0")/desk_desktop.sh"
# Midday wherever the clock stands, so that the elf lives outdoors (at night he stays in).
offset=$(((12 - 10#$(date -u +%H) + 24) % 24))
[ "$offset" -gt 12 ] && offset=$((offset - 24))
export TZ="UTC$(printf '%+d' $((-offset)))"
printf '%-10s %8s %8s\n' situation "cpu %" lines
for situation in shown off covered; do
  on=$([ "$situation" = off ] && echo false || echo true)
  echo "{\"cabin\": $on, \"snowman\": false, \"recordPlayer\": false, \"notesCard\": false, \"clockCard\": false,
    \"adventCard\": false, \"lights\": false, \"snow\": false, \"santa\": false, \"welcomed\": true,
    \"elfDesigned\": true}" >"$settings"
  trace=$HARNESS_DIR/trace-$situation
  harness_spawn sh -c 'exec "$0" 2>"$1"' "$build/tindlewick" "$trace"
  pid=$HARNESS_LAST_PID
  cover=
  if [ "$situation" = covered ]; then
    harness_spawn xterm -fullscreen
    cover=$HARNESS_LAST_PID
  fi
  sleep 5
  t0=$(ticks "$pid"); l0=$(grep -c 'cabin doing' "$trace")
  sleep "$seconds"
  t1=$(ticks "$pid"); l1=$(grep -c 'cabin doing' "$trace")
  kill "$pid"; [ -n "$cover" ] && kill "$cover"; sleep 1
  awk -v t=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v n="$situation" -v l=$((l1 - l0)) \
    'BEGIN { printf "%-10s %8.2f %8d\n", n, 100 * t / hz / s, l }'
done
