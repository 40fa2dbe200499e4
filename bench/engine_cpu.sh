#!/usr/bin/env bash
# The CPU time Tindlewick takes on a real desktop (Xvfb 1920x1080, openbox, picom with the xrender
# backend, four xterms) over a span of seconds, in a few situations:
#   off          decorations off: the 8-frames-a-second idle path
#   calm         steady glow on the front window (front-only, the default)
#   calm-still   the same with the breeze off: only the steady glow changes
#   calm-all     steady glow on four windows (front-only off)
#   twinkle      twinkle on four windows
#   twinkle-8    twinkle on eight windows (four more xterms for the span)
#   calm-panel   calm with a panel at the bottom (tint2, as the desktop tests start it) and its bough
#   twinkle-panel  twinkle with the same panel
#   calm-panel-rest  calm-panel with the pointer resting just above the panel, by the bough
#   lively       twinkle on four windows while the front one is dragged by its title bar the whole time
#   snow-off     decorations on, but lights and snow off and no snow lying: must stay at "off"
#   xsnow        the older X11 snow program (Debian's xsnow) with only its snow: no Santa, trees,
#                birds, meteors, moon, aurora or stars; the yardstick of the snow rows
#   snow-light   snow falling at the default amount and settling on the four windows, lights off
#   blizzard     snow falling at blizzard and settling on the four windows, lights off
#   blizzard-drag  blizzard while the front window is dragged by its title bar the whole time
#   santa        one flight of Santa's sleigh (sent by the santa cue), lights and snow off, over 8 s
#                of its flight whatever the span
#   desk         lights, Dock and snow off with the desk things on (record player, cabin, snowman,
#                notes, clock and calendar cards), as they are by default
#   new-user     the defaults as a new user gets them, once past the welcome tour
#   desk-nocabin the desk row without the elf's cabin
#   desk-noclock the desk row without the cabin and the clock card: what the record player, the
#                snowman, the notes and calendar cards and Santa's wait cost while nothing moves
# Prints a table: per situation (and per program when comparing) the CPU share of one core used
# by Tindlewick (user + system), the X server and the compositor, and their total; with several
# rounds the median of each, and for every row the median over the rounds of its total against
# xsnow's total in the same round (when xsnow is measured: the "x xsnow" column).
#
# Usage: bench/engine_cpu.sh [build dir] [seconds, 20 by default] [situations, all by default]
# TW_BEFORE=/path/to/another/tindlewick measures that program too, each situation with both, one
# after the other in the same desktop, so that both rows see the same machine load.
# TW_ROUNDS=n measures every row n times, round after round (each round every situation once),
# and prints the medians (1 by default).
# TW_SIZE=WxH sizes the desktop (1920x1080 by default).
# With compositor=none in the environment no compositor runs: the overlays are then cut to what
# they draw, and the X server's share includes following those shapes.
# Usage: [compositor=none] [TW_BEFORE=...] [TW_ROUNDS=n] bench/engine_cpu.sh [build dir] [seconds] [situations]
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
seconds=${2:-20}
only=${3:-}
before=${TW_BEFORE:-}
rounds=${TW_ROUNDS:-1}
source "$here/../tests/desktop/harness.sh"
settings=$XDG_CONFIG_HOME/Tindlewick/settings.json
mkdir -p "$(dirname "$settings")"

size=${TW_SIZE:-1920x1080}
harness_start_x "${size}x24" || exit 1
xserver=${HARNESS_PIDS[0]} # this script's own X server (another may have started since)
compositor_choice=${compositor:-picom}
compositor=
if [ "$compositor_choice" != none ]; then
  harness_start_compositor || exit 1
  compositor=$HARNESS_LAST_PID
fi
harness_start_dbus || exit 1

for i in 0 1 2 3; do
  harness_spawn xterm -T "w$i" -geometry 100x30+$((100 + 220 * i))+$((120 + 110 * i))
done
windows_are() { [ "$(xprop -root _NET_CLIENT_LIST_STACKING | tr "," "\n" | grep -c 0x)" -ge "$1" ]; }
harness_wait_for windows_are 4 || exit 1
front=$(xdotool search --name '^w3$')

{ echo "panel_items = TC"; echo "panel_size = 100% 40"; echo "panel_position = bottom center horizontal"
  echo "strut_policy = follow_size"; } >"$HARNESS_DIR/bottom.tint2rc"

ticks() { if [ -n "$1" ]; then awk '{ print $14 + $15 }' "/proc/$1/stat"; else echo 0; fi; }
hz=$(getconf CLK_TCK)

# The front window's title bar, in root coordinates: xwininfo's absolute position is the client's,
# and the frame's top extent (openbox's title bar) lies above it. (xdotool getwindowgeometry gives
# a position that lands inside the client under openbox.)
title_bar() {
  local x y top
  x=$(xwininfo -id "$front" | awk '/Absolute upper-left X/ { print $4 }')
  y=$(xwininfo -id "$front" | awk '/Absolute upper-left Y/ { print $4 }')
  top=$(xprop -id "$front" _NET_FRAME_EXTENTS | awk -F'[=,]' '{ print $4 + 0 }')
  echo "$((x + 200)) $((y - (top + 1) / 2))"
}

# The normal (managed, not overlay) windows the program `$1` shows.
settings_windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_NORMAL$' && echo "$w"
  done
}

# One span of one program in one situation: prints "tindlewick xserver compositor" in ticks.
span() {
  local program=$1 drag=$2 cue=$3 length=$seconds pid a0 x0 c0 a1 x1 c1 X Y dragger
  if [ "$program" = xsnow ]; then
    harness_spawn "$xsnow" -nosanta -notrees -showbirds 0 -nometeors -moon 0 -aurora 0 -stars 0
    pid=$HARNESS_LAST_PID
    sleep 4 # its snow falls all over
    a0=$(ticks "$pid") x0=$(ticks "$xserver") c0=$(ticks "$compositor")
    sleep "$length"
    a1=$(ticks "$pid") x1=$(ticks "$xserver") c1=$(ticks "$compositor")
    kill "$pid"
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    echo "$((a1 - a0)) $((x1 - x0)) $((c1 - c0)) $length"
    return
  fi
  harness_spawn "$program"
  pid=$HARNESS_LAST_PID
  sleep 4 # started, chains born and faded in
  # With no tray on this desktop the program opens its settings window at start, and its live
  # preview would be measured with the lights: close it, as a user would (the program runs on).
  # On a busy machine it can open later than the four seconds above: wait for it (up to ten
  # more), and make sure none is left open, or the span measures the preview too.
  local w shown=
  for _ in $(seq 1 100); do
    shown=$(settings_windows "$pid")
    [ -n "$shown" ] && break
    sleep 0.1
  done
  for w in $shown; do wmctrl -i -c "$w"; done
  sleep 0.5
  [ -z "$shown" ] && echo "engine_cpu.sh: $program showed no settings window to close" >&2
  [ -z "$(settings_windows "$pid")" ] || echo "engine_cpu.sh: a settings window of $program is still open" >&2
  kill -0 "$pid" 2>/dev/null || echo "engine_cpu.sh: $program ended when its settings window closed" >&2
  if [ -n "$drag" ]; then
    # Drag the front window by its title bar in a slow circle for the whole span. Closing the
    # settings window may have left another one on top, over the place pressed: raised first.
    xdotool windowraise "$front"
    sleep 0.2
    read -r X Y < <(title_bar)
    # (A press sent with the move in one xdotool call lands before the window manager has seen
    # the pointer over the title bar.)
    xdotool mousemove "$X" "$Y"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    (
      end=$(($(date +%s) + seconds + 1))
      t=0
      while [ "$(date +%s)" -lt "$end" ]; do
        dx=$(awk -v t="$t" 'BEGIN { printf "%d", 250 * sin(t) }')
        dy=$(awk -v t="$t" 'BEGIN { printf "%d", 120 * cos(t) - 120 }')
        xdotool mousemove $((X + dx)) $((Y + dy))
        t=$(awk -v t="$t" 'BEGIN { print t + 0.05 }')
        sleep 0.02
      done
    ) &
    dragger=$!
  fi
  if [ -n "$cue" ]; then
    "$program" "lumvine://cue/$cue"
    length=8
  fi
  a0=$(ticks "$pid") x0=$(ticks "$xserver") c0=$(ticks "$compositor")
  if [ -n "$drag" ]; then
    sleep 1
    # The window follows the pointer, or the figures are not those of a drag.
    [ "$(title_bar)" != "$X $Y" ] || echo "engine_cpu.sh: the front window does not follow the drag ($X $Y)" >&2
    sleep "$((seconds - 1))"
  else
    sleep "$length"
  fi
  a1=$(ticks "$pid") x1=$(ticks "$xserver") c1=$(ticks "$compositor")
  if [ -n "$drag" ]; then
    wait "$dragger"
    xdotool mouseup 1
    # Back where it started, for the next span.
    xdotool windowmove "$front" $((100 + 220 * 3)) $((120 + 110 * 3))
    sleep 0.5
  fi
  kill "$pid"
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  echo "$((a1 - a0)) $((x1 - x0)) $((c1 - c0)) $length"
}

# One span of a row in this round, kept as "round name label app X compositor" in % of a core.
results=$HARNESS_DIR/results
: >"$results"
row() {
  local name=$1 label=$2 program=$3 drag=$4 cue=$5 sa sx sc st
  read -r sa sx sc st < <(span "$program" "$drag" "$cue")
  awk -v r="$round" -v n="$name" -v l="$label" -v a="$sa" -v x="$sx" -v c="$sc" -v hz="$hz" -v s="$st" \
    'BEGIN { k = 100 / hz / s; printf "%d %s %s %.2f %.2f %.2f\n", r, n, l, a * k, x * k, c * k }' >>"$results"
}

measure() {
  local name=$1 json=$2 setup=${3:-} drag= cue= extra=()
  [ "$setup" = drag ] && drag=drag
  [ "$setup" = santa ] && cue=santa
  if [ -n "$only" ] && [[ " $only " != *" $name "* ]]; then return; fi
  echo "$json" >"$settings"
  case $setup in
  eight)
    for i in 4 5 6 7; do
      harness_spawn xterm -T "w$i" -geometry 80x20+$((140 + 200 * (i - 4)))+$((560 + 60 * (i - 4)))
      extra+=("$HARNESS_LAST_PID")
    done
    harness_wait_for windows_are 8
    # The four older ones to the front again, the first of them on top, as in the other spans.
    for i in 0 1 2 3; do xdotool windowraise "$(xdotool search --name "^w$i\$")"; done
    ;;
  panel | panel-rest)
    harness_spawn tint2 -c "$HARNESS_DIR/bottom.tint2rc"
    extra+=("$HARNESS_LAST_PID")
    harness_wait_for sh -c 'xprop -root _NET_WORKAREA | grep -q "= 0, 0, 1920, 1040"'
    # The pointer resting just above the panel, within reach of the bough's bulbs.
    [ "$setup" = panel-rest ] && xdotool mousemove 960 1000
    ;;
  esac
  sleep 0.5
  if [ "$name" = xsnow ]; then
    row xsnow xsnow xsnow "" ""
  else
    [ -n "$before" ] && row "$name" before "$before" "$drag" "$cue"
    row "$name" "$([ -n "$before" ] && echo after || echo now)" "$build/tindlewick" "$drag" "$cue"
  fi
  for pid in "${extra[@]}"; do
    kill "$pid"
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  [ "$setup" = panel-rest ] && xdotool mousemove 960 540
  if [ "$setup" = panel ] || [ "$setup" = panel-rest ]; then harness_wait_for sh -c 'xprop -root _NET_WORKAREA | grep -q "= 0, 0, 1920, 1080"'; fi
}

xsnow=$(command -v xsnow || echo /usr/games/xsnow)
if [ ! -x "$xsnow" ] && { [ -z "$only" ] || [[ " $only " == *" xsnow "* ]]; }; then
  echo "engine_cpu.sh: no xsnow here (scripts/install-deps.sh test installs it): its row is left out" >&2
fi

echo "load before: $(uptime)"
# The desk things stay off: the clock's colon and the cabin's scene would be measured with the
# lights and the snow.
base='"prefsVersion": 2, "welcomed": true, "santa": false, "clockCard": false, "adventCard": false, "notesCard": false, "snowman": false, "recordPlayer": false, "cabin": false'
snow="$base, \"lights\": false, \"dock\": false, \"snow\": true"
for round in $(seq 1 "$rounds"); do
  measure off "{$base, \"enabled\": false}"
  measure calm "{$base, \"rhythm\": \"steady\"}"
  measure calm-still "{$base, \"rhythm\": \"steady\", \"breeze\": false}"
  measure calm-all "{$base, \"rhythm\": \"steady\", \"frontOnly\": false}"
  measure twinkle "{$base, \"rhythm\": \"twinkle\", \"frontOnly\": false}"
  measure twinkle-8 "{$base, \"rhythm\": \"twinkle\", \"frontOnly\": false}" eight
  measure calm-panel "{$base, \"rhythm\": \"steady\"}" panel
  measure twinkle-panel "{$base, \"rhythm\": \"twinkle\", \"frontOnly\": false}" panel
  measure calm-panel-rest "{$base, \"rhythm\": \"steady\"}" panel-rest
  measure lively "{$base, \"rhythm\": \"twinkle\", \"frontOnly\": false}" drag
  measure snow-off "{$base, \"lights\": false, \"dock\": false, \"snow\": false}"
  [ -x "$xsnow" ] && measure xsnow "{}"
  measure snow-light "{$snow, \"snowAmount\": \"light\"}"
  measure blizzard "{$snow, \"snowAmount\": \"blizzard\"}"
  measure blizzard-drag "{$snow, \"snowAmount\": \"blizzard\"}" drag
  measure santa "{$base, \"lights\": false, \"dock\": false, \"snow\": false}" santa
  measure desk '{"prefsVersion": 2, "welcomed": true, "lights": false, "dock": false, "snow": false}'
  measure new-user '{"prefsVersion": 2, "welcomed": true}'
  measure desk-nocabin '{"prefsVersion": 2, "welcomed": true, "lights": false, "dock": false, "snow": false, "cabin": false}'
  measure desk-noclock '{"prefsVersion": 2, "welcomed": true, "lights": false, "dock": false, "snow": false, "cabin": false, "clockCard": false}'
done
echo "load after: $(uptime)"

echo "| situation     | build  | tindlewick | X server | compositor | total | x xsnow |  (% of one core, ${size}, ${seconds} s, median of ${rounds})"
echo "|---|---|---|---|---|---|---|"
awk '
  function median(list, n,   i, j, t, v) {
    n = split(list, v, " ")
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { sum = $4 + $5 + $6; if ($2 == "xsnow") yard[$1] = sum
    key = $2 " " $3; if (!(key in seen)) { seen[key] = 1; order[++rows] = key }
    a[key] = a[key] " " $4; x[key] = x[key] " " $5; c[key] = c[key] " " $6; t[key] = t[key] " " sum; rr[key] = rr[key] " " $1 }
  END {
    for (i = 1; i <= rows; ++i) {
      key = order[i]; split(key, nl, " "); ratios = ""
      n = split(rr[key], rs, " "); split(t[key], ts, " ")
      for (j = 1; j <= n; ++j) if (yard[rs[j]] > 0) ratios = ratios " " ts[j] / yard[rs[j]]
      printf "| %-13s | %-6s | %5.1f | %5.1f | %5.1f | %5.1f | %s |\n", nl[1], nl[2], median(a[key]), median(x[key]), median(c[key]), median(t[key]),
        ratios == "" ? "" : sprintf("%4.2f", median(ratios))
    }
  }' "$results"
