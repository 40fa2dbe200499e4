#!/usr/bin/env bash
# What a drag of the control panel's Glow slider costs on a real desktop (Xvfb 1280x800, openbox,
# picom with the xrender backend, trayer, the session bus), with twinkling lights on four xterms:
# the panel drops from the tray icon on the Lights page, the pointer holds the slider and sweeps it
# from end to end and back, once a second, for a span of seconds (5 by default), moving sixty times
# a second. For comparison the same span is measured first with the panel open and the pointer
# still; and the drag once more while another program keeps the disk busy (64 MB files written and
# synced over and over), as a build or a backup would: then each sync of the settings file waits
# its turn at the disk.
#
# Prints, per span: the engine's frames a second; the work of a frame (wall time, and the processor
# time of the main thread), median, 95th percentile and longest, from the engine's trace; the
# longest gap between the starts of two frames; the writes of the settings file a second (files
# renamed over it, counted by inotifywait); and the CPU share of one core used by Tindlewick, the X
# server and the compositor.
#
# The slider is found by a first start with the panel's trace on (TINDLEWICK_PANEL_TRACE); the
# measured start runs without it, since the trace writes every control again on each change of the
# settings, and that cost is not the product's.
#
# Usage: bench/glow_drag.sh [build dir] [seconds, 5 by default]
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
seconds=${2:-5}
cmake --build "$build" --target tindlewick tw_desktop_probe || exit 1
source "$here/../tests/desktop/harness.sh"
source "$here/../tests/desktop/watch.sh" "$build/tindlewick" "$build/tests/tw_desktop_probe"
command -v inotifywait >/dev/null || { echo "glow_drag.sh: inotifywait is missing (inotify-tools)" >&2; exit 1; }

# Twinkle on every window, the panel opening on the Lights page; Santa, snow and the desk cards
# off, so that only the lights and the panel are measured.
watch_desktop '{"prefsVersion": 2, "welcomed": true, "rhythm": "twinkle", "frontOnly": false, "panelPage": "lights",
 "santa": false, "snow": false, "snowSettles": false, "clockCard": false, "adventCard": false, "notesCard": false,
 "snowman": false, "recordPlayer": false}'
xserver=${HARNESS_PIDS[0]}
compositor=${HARNESS_PIDS[2]}
harness_start_tray || harness_fail "trayer did not start"

for i in 0 1 2 3; do
  harness_spawn xterm -T "w$i" -geometry 80x24+$((40 + 150 * i))+$((120 + 90 * i))
done
windows_are() { [ "$(xprop -root _NET_CLIENT_LIST_STACKING | tr "," "\n" | grep -c 0x)" -ge "$1" ]; }
harness_wait_for windows_are 4 || harness_fail "the xterms did not show"

shown() { xdotool search --onlyvisible --name '^Tindlewick$' | grep -q .; }
open_panel() {
  harness_wait_for has_icon || harness_fail "no icon in the tray"
  eval "$(xdotool getwindowgeometry --shell "$(icon_window)")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
  harness_wait_for shown || harness_fail "a click on the icon dropped no panel"
}

echo "== finding the Glow slider"
export TINDLEWICK_PANEL_TRACE=1
start_tindlewick
open_panel
harness_wait_for panel_has Glow || harness_fail "no Glow slider in the panel's trace"
read -r gx gy gw gh <<<"$(panel_control Glow)"
stop_tindlewick
unset TINDLEWICK_PANEL_TRACE
echo "Glow at $gx $gy, $gw x $gh"

start_tindlewick
open_panel
sleep 3 # the chains born and faded in, the panel settled

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
stored_glow() { python3 -c "import json,sys; print(json.load(open(sys.argv[1])).get('brightness'))" "$settings"; }

# The pointer's path over the slider: from a little inside one end to a little inside the other
# and back, once a second, as one xdotool command (one process for the whole drag, so the moves
# come on time). The button goes down at the first end before the span, and up after it.
sweep_y() { echo $((gy + gh / 2)); }
press() { xdotool mousemove $((gx + 4)) "$(sweep_y)" sleep 0.2 mousedown 1; }
sweep() {
  local y left=$((gx + 4)) span=$((gw - 8)) moves=$((seconds * 60)) args=() i x
  y=$(sweep_y)
  for ((i = 1; i <= moves; i++)); do
    # A triangle wave: 30 moves out, 30 moves back.
    x=$((i % 60 < 30 ? left + span * (i % 60) / 30 : left + span * (60 - i % 60) / 30))
    args+=(mousemove "$x" "$y" sleep 0.0167)
  done
  xdotool "${args[@]}"
}

# One span: `still`, `drag` or `busy` (a drag with the disk busy). Prints a row of the table.
span() {
  local what=$1 loader= from to a0 x0 c0 a1 x1 c1 t0 t1 writes before
  before=$(stored_glow)
  if [ "$what" = busy ]; then
    harness_spawn sh -c 'while :; do dd if=/dev/zero of="$0" bs=1M count=64 conv=fsync status=none; done' "$HARNESS_DIR/load"
    loader=$HARNESS_LAST_PID
    sleep 1
  fi
  if [ "$what" != still ]; then
    press
    sleep 0.5 # the engine woken by the press
  fi
  : >"$HARNESS_DIR/writes"
  inotifywait -m -q -e moved_to --format '%f' "$(dirname "$settings")" >"$HARNESS_DIR/writes" 2>/dev/null &
  local watcher=$!
  sleep 0.3 # the watch in place
  from=$(wc -l <"$trace")
  a0=$(ticks "$running") x0=$(ticks "$xserver") c0=$(ticks "$compositor") t0=$(date +%s.%N)
  if [ "$what" = still ]; then sleep "$seconds"; else sweep; fi
  a1=$(ticks "$running") x1=$(ticks "$xserver") c1=$(ticks "$compositor") t1=$(date +%s.%N)
  to=$(wc -l <"$trace")
  [ "$what" = still ] || xdotool mouseup 1
  sleep 0.3 # the write that follows the last move
  if [ -n "$loader" ]; then
    kill "$loader"
    rm -f "$HARNESS_DIR/load"
  fi
  kill "$watcher"
  wait "$watcher" 2>/dev/null
  writes=$(grep -c "^$(basename "$settings")\$" "$HARNESS_DIR/writes")
  if [ "$what" != still ] && [ "$writes" -eq 0 ]; then
    echo "glow_drag.sh: the drag wrote no settings (Glow still $before)" >&2
  fi
  # Each frame as "gap wall cpu" in milliseconds, from the trace lines written during the span.
  sed -n "$((from + 1)),${to}p" "$trace" | grep -a '^Tindlewick engine:' | sed -n 's/.* frames \[\([^]]*\)\].*/\1/p' |
    tr ',' '\n' | grep . | tr '/' ' ' >"$HARNESS_DIR/frames"
  # The median, the 95th percentile and the longest of column $1.
  spread() {
    cut -d' ' -f"$1" "$HARNESS_DIR/frames" | sort -g |
      awk '{ v[NR] = $1 } END { printf "%5.2f / %5.2f / %5.2f", v[int(0.5 * (NR - 1) + 1.5)], v[int(0.95 * (NR - 1) + 1.5)], v[NR] }'
  }
  awk -v name="$what" -v writes="$writes" -v s="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
    -v wall="$(spread 2)" -v cpu="$(spread 3)" -v a="$((a1 - a0))" -v x="$((x1 - x0))" -v c="$((c1 - c0))" -v hz="$hz" '
    { n++; sum += $1; if ($1 > longest) longest = $1 }
    END {
      k = 100 / hz / s
      printf "| %-5s | %5.1f | %s | %s | %5.1f | %4.1f | %5.1f | %5.1f | %5.1f |\n",
        name, n / (sum / 1000), wall, cpu, longest, writes / s, a * k, x * k, c * k
    }' "$HARNESS_DIR/frames"
}

echo "load before: $(uptime)"
echo "| span  | frames/s | frame wall ms: median / 95th / max | frame CPU ms: median / 95th / max | longest gap ms | writes/s | tindlewick % | X % | picom % |"
echo "|---|---|---|---|---|---|---|---|---|"
span still
span drag
span busy
echo "load after: $(uptime)"
echo "Glow stored after the drag: $(stored_glow)"
stop_tindlewick
