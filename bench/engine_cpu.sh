#!/usr/bin/env bash
# The CPU time Tindlewick takes on a real desktop (Xvfb 1920x1080, openbox, picom) over a span of
# seconds, in a few situations:
#   off       decorations off: the 8-frames-a-second idle path
#   calm      steady glow on the front window of two (front-only, the default)
#   calm-all  steady glow on four windows (front-only off)
#   lively    twinkle on four windows while the front one is dragged about the whole time
#   snow-off  decorations on, but lights and snow off and no snow lying: must stay at "off"
#   blizzard  snow falling at blizzard and settling on the four windows, lights off
#   santa     one flight of Santa's sleigh (sent by the santa cue), lights and snow off, over 8 s
#             of its flight whatever the span
# Prints one line per situation: the CPU share of one core used by Tindlewick (user + system),
# and that of the X server and the compositor for context.
# Usage: bench/engine_cpu.sh [build dir] [seconds, 30 by default] [situations, all by default]
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
seconds=${2:-30}
only=${3:-}
source "$here/../tests/desktop/harness.sh"
settings=$XDG_CONFIG_HOME/Tindlewick/settings.json
mkdir -p "$(dirname "$settings")"

harness_start_x 1920x1080x24 || exit 1
xserver=$(pgrep -n Xvfb)
harness_start_compositor || exit 1
compositor=$HARNESS_LAST_PID
harness_start_dbus || exit 1

for i in 0 1 2 3; do
  harness_spawn xterm -T "w$i" -geometry 100x30+$((100 + 220 * i))+$((120 + 110 * i))
done
harness_wait_for sh -c '[ "$(xprop -root _NET_CLIENT_LIST_STACKING | tr "," "\n" | grep -c 0x)" -ge 4 ]' || exit 1
front=$(xdotool search --name '^w3$')

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

measure() {
  local name=$1 json=$2 drag=${3:-} cue=${4:-} span=$seconds pid a0 x0 c0 a1 x1 c1
  if [ -n "$only" ] && [[ " $only " != *" $name "* ]]; then return; fi
  echo "$json" >"$settings"
  harness_spawn "$build/tindlewick"
  pid=$HARNESS_LAST_PID
  sleep 4 # started, chains born and faded in
  if [ -n "$drag" ]; then
    # Drag the front window's title bar in a slow circle for the whole span.
    eval "$(xdotool getwindowgeometry --shell "$front")"
    xdotool mousemove $((X + 200)) $((Y - 10)) mousedown 1
    (
      end=$(($(date +%s) + seconds + 1))
      t=0
      while [ "$(date +%s)" -lt "$end" ]; do
        dx=$(awk -v t="$t" 'BEGIN { printf "%d", 250 * sin(t) }')
        dy=$(awk -v t="$t" 'BEGIN { printf "%d", 120 * cos(t) }')
        xdotool mousemove $((X + 200 + dx)) $((Y - 10 + dy))
        t=$(awk -v t="$t" 'BEGIN { print t + 0.05 }')
        sleep 0.02
      done
    ) &
    dragger=$!
  fi
  if [ -n "$cue" ]; then
    "$build/tindlewick" "lumvine://cue/$cue"
    span=8
  fi
  a0=$(ticks "$pid") x0=$(ticks "$xserver") c0=$(ticks "$compositor")
  sleep "$span"
  a1=$(ticks "$pid") x1=$(ticks "$xserver") c1=$(ticks "$compositor")
  if [ -n "$drag" ]; then wait "$dragger"; xdotool mouseup 1; fi
  kill "$pid"
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  awk -v n="$name" -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v c=$((c1 - c0)) -v hz="$hz" -v s="$span" \
    'BEGIN { printf "%-9s tindlewick %5.1f%%   Xvfb %5.1f%%   picom %5.1f%%   (of one core, over %d s)\n",
             n, 100 * a / hz / s, 100 * x / hz / s, 100 * c / hz / s, s }'
}

base='"prefsVersion": 2, "welcomed": true, "santa": false'
measure off "{$base, \"enabled\": false}"
measure calm "{$base, \"rhythm\": \"steady\"}"
measure calm-all "{$base, \"rhythm\": \"steady\", \"frontOnly\": false}"
measure lively "{$base, \"rhythm\": \"twinkle\", \"frontOnly\": false}" drag
measure snow-off "{$base, \"lights\": false, \"dock\": false, \"snow\": false}"
measure blizzard "{$base, \"lights\": false, \"dock\": false, \"snow\": true, \"snowAmount\": \"blizzard\"}"
measure santa "{$base, \"lights\": false, \"dock\": false, \"snow\": false}" "" santa
