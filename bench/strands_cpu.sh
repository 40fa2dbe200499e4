#!/usr/bin/env bash
# The CPU time and memory of the desktop strands on a real desktop (Xvfb 1920x1080, openbox,
# picom) over a span of seconds, with twenty classic strands of about 400 pt on the display:
#   none            no strands ("strandsOn" false), nothing else on the desktop
#   steady          twenty steady strands, once painted
#   twinkle         twenty twinkling strands
#   covered-none    a maximised xterm and no strands, twinkle rhythm (what the xterm's chain costs)
#   covered         the same with the twenty twinkling strands under the xterm
# Prints one line per situation: the CPU share of one core used by Tindlewick (user + system),
# that of the X server and the compositor, and Tindlewick's resident memory at the end.
# Usage: bench/strands_cpu.sh [build dir] [seconds, 30 by default]
# TW_BEFORE=/path/to/another/tindlewick measures that program too, each situation with both, one
# after the other in the same desktop (its lines marked "before").
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
seconds=${2:-30}
before=${TW_BEFORE:-}
source "$here/../tests/desktop/harness.sh"
settings=$XDG_CONFIG_HOME/Tindlewick/settings.json
strands=$XDG_CONFIG_HOME/Tindlewick/strands.json
mkdir -p "$(dirname "$settings")"

harness_start_x 1920x1080x24 || exit 1
xserver=${HARNESS_PIDS[0]} # the harness execs Xvfb in the process it spawned
harness_start_compositor || exit 1
compositor=$HARNESS_LAST_PID
harness_start_dbus || exit 1
harness_start_tray || exit 1

# Five rows of four strands, each three tie points 380 pt apart end to end; keyed to a display
# that is not connected, so they hang on the first one.
{
  printf '['
  for i in $(seq 0 19); do
    x=$(awk -v i="$i" 'BEGIN { printf "%.4f", (60 + (i % 4) * 460) / 1920 }')
    m=$(awk -v i="$i" 'BEGIN { printf "%.4f", (250 + (i % 4) * 460) / 1920 }')
    e=$(awk -v i="$i" 'BEGIN { printf "%.4f", (440 + (i % 4) * 460) / 1920 }')
    y=$(awk -v i="$i" 'BEGIN { printf "%.4f", (80 + int(i / 4) * 200) / 1080 }')
    z=$(awk -v i="$i" 'BEGIN { printf "%.4f", (120 + int(i / 4) * 200) / 1080 }')
    [ "$i" -gt 0 ] && printf ','
    printf '{"id":"%08X-2222-3333-4444-555555555555","display":"x","points":[[%s,%s],[%s,%s],[%s,%s]],"sag":0.4,"bulbs":"classic","colors":"classic"}' \
      "$((i + 1))" "$x" "$y" "$m" "$z" "$e" "$y"
  done
  printf ']'
} >"$strands"

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
hz=$(getconf CLK_TCK)

measure() {
  if [ -n "$before" ]; then
    program=$before span "$1 before" "$2"
    program=$build/tindlewick span "$1 after" "$2"
  else
    program=$build/tindlewick span "$1" "$2"
  fi
}

span() {
  local name=$1 json=$2 pid a0 x0 c0 a1 x1 c1 m
  echo "$json" >"$settings"
  harness_spawn "$program"
  pid=$HARNESS_LAST_PID
  sleep 4 # started, strands painted
  a0=$(ticks "$pid") x0=$(ticks "$xserver") c0=$(ticks "$compositor")
  sleep "$seconds"
  a1=$(ticks "$pid") x1=$(ticks "$xserver") c1=$(ticks "$compositor")
  m=$(rss "$pid")
  kill "$pid"
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  awk -v n="$name" -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v c=$((c1 - c0)) -v hz="$hz" -v s="$seconds" -v m="$m" \
    'BEGIN { printf "%-20s tindlewick %5.1f%%   Xvfb %5.1f%%   picom %5.1f%%   (of one core, over %d s)   RSS %d MB\n",
             n, 100 * a / hz / s, 100 * x / hz / s, 100 * c / hz / s, s, m / 1024 }'
}

base='"prefsVersion": 2, "welcomed": true, "santa": false, "clockCard": false, "adventCard": false, "notesCard": false, "snowman": false, "recordPlayer": false'
measure none "{$base, \"rhythm\": \"steady\", \"strandsOn\": false}"
measure steady "{$base, \"rhythm\": \"steady\"}"
measure twinkle "{$base, \"rhythm\": \"twinkle\"}"
harness_spawn xterm -T cover -maximized
harness_wait_for xdotool search --name '^cover$' || exit 1
measure covered-none "{$base, \"rhythm\": \"twinkle\", \"strandsOn\": false}"
measure covered "{$base, \"rhythm\": \"twinkle\"}"
