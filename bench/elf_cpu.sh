#!/usr/bin/env bash
# The CPU time Tindlewick, the X server and the compositor take while the outdoor elf is out, on a
# real desktop (Xvfb 1920x1080, openbox, picom with the xrender backend, a tray, an xterm); the
# cabin on, lights, snow, Santa and the other desk things off. One program start, three spans:
#   home      the elf at home in front of his cabin (the baseline)
#   carried   carried out of the cabin and round in circles of 150 pixels, one every 2 s
#   out       carried onto the xterm's title bar and let go, again each time he went in (after a
#             landing he looks about or sits a few seconds, then goes in by himself): landings,
#             standing on the xterm and short flights
# Prints for each the CPU share of one core of Tindlewick (user + system), the X server and picom,
# and how often his window was restacked in the span, of which how many put it back in its place
# after the window manager restacked others (from the desk trace's "elf-window" lines).
#
# Usage: bench/elf_cpu.sh [build dir] [seconds, 60 by default]
source "$(dirname "$0")/desk_desktop.sh"
# Midday wherever the clock stands: at night the elf stays in.
offset=$(((12 - 10#$(date -u +%H) + 24) % 24))
[ "$offset" -gt 12 ] && offset=$((offset - 24))
export TZ="UTC$(printf '%+d' $((-offset)))"
xserver=${HARNESS_PIDS[0]}
compositor=
for p in "${HARNESS_PIDS[@]}"; do [ "$(cat "/proc/$p/comm" 2>/dev/null)" = picom ] && compositor=$p; done

echo '{"cabin": true, "snowman": false, "recordPlayer": false, "notesCard": false, "clockCard": false,
"adventCard": false, "snow": false, "santa": false, "lights": false, "welcomed": true, "elfDesigned": true}' >"$settings"
trace=$HARNESS_DIR/trace
harness_spawn sh -c 'exec "$0" 2>"$1"' "$build/tindlewick" "$trace"
pid=$HARNESS_LAST_PID
harness_wait_for xdotool search --name '^cabin$' || { echo "the cabin did not show"; exit 1; }
cabin=$(xdotool search --name '^cabin$' | head -n 1)
harness_spawn xterm -T elf-a -geometry 90x14+300+420
harness_wait_for xdotool search --name '^elf-a$' || { echo "the xterm did not start"; exit 1; }

place() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}
read -r px py <<<"$(place "$cabin")"
read -r ax ay <<<"$(place "$(xdotool search --name '^elf-a$' | head -n 1)")"
cabin_field() { grep '^Tindlewick desk: cabin doing' "$trace" | tail -n 1 | sed -n "s/.* $1 \([^ ]*\).*/\1/p"; }
elf_mode() { grep '^Tindlewick desk: elf ' "$trace" | tail -n 1 | sed -n 's/.* mode \([^ ]*\).*/\1/p'; }
at_home() { local m; m=$(elf_mode); [ -z "$m" ] || [ "$m" = home ]; }
outdoors() { case "$(cabin_field doing)" in home | peek | nap | dazed | venture) return 1 ;; esac; [ "$(cabin_field away)" = 0 ]; }
restacks() { grep '^Tindlewick desk: elf-window' "$trace" | tail -n 1 | awk '{ print $5, $8 }'; }
ticks() { if [ -n "$1" ]; then awk '{ print $14 + $15 }' "/proc/$1/stat"; else echo 0; fi; }
hz=$(getconf CLK_TCK)

# Presses on the elf in front of his cabin and takes him to X Y, the button held.
pick_up_to() {
  HARNESS_WAIT=60 harness_wait_for outdoors || return 1
  local x sx sy
  x=$(cabin_field x)
  sx=$((px + x * 6 / 5)) sy=$((py + 200 * 6 / 5))
  xdotool mousemove "$sx" "$sy" mousedown 1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((sx + ($1 - sx) * step / 10)) $((sy + ($2 - sy) * step / 10))
    sleep 0.05
  done
  HARNESS_WAIT=3 harness_wait_for sh -c "grep '^Tindlewick desk: elf ' '$trace' | tail -n 1 | grep -q 'mode held'" && return 0
  xdotool mouseup 1
  return 1
}

span_begin() { a0=$(ticks "$pid") x0=$(ticks "$xserver") c0=$(ticks "$compositor"); read -r r0 k0 <<<"$(restacks)"; t0=$(date +%s.%N); }
span_end() {
  local r1 k1
  a1=$(ticks "$pid") x1=$(ticks "$xserver") c1=$(ticks "$compositor")
  read -r r1 k1 <<<"$(restacks)"
  awk -v n="$1" -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v c=$((c1 - c0)) -v hz="$hz" -v t0="$t0" -v t1="$(date +%s.%N)" \
    -v r=$((${r1:-0} - ${r0:-0})) -v k=$((${k1:-0} - ${k0:-0})) \
    'BEGIN { s = t1 - t0; printf "%-9s %8.2f %8.2f %8.2f %8.2f %9d %6d\n", n, 100 * a / hz / s, 100 * x / hz / s, 100 * c / hz / s, 100 * (a + x + c) / hz / s, r, k }'
}

printf '%-9s %8s %8s %8s %8s %9s %6s\n' span tindle xserver picom total restacks kept
xdotool mousemove 900 300
HARNESS_WAIT=60 harness_wait_for outdoors || { echo "the elf never stood outdoors"; exit 1; }
span_begin
sleep "$seconds"
span_end home

until pick_up_to 900 400; do sleep 1; done
span_begin
end=$(($(date +%s) + seconds))
i=0
while [ "$(date +%s)" -lt "$end" ]; do
  # A circle every 2 s, 30 moves a second.
  xdotool mousemove "$(awk -v i=$i 'BEGIN { printf "%d", 900 + 150 * cos(i / 60 * 6.2832) }')" \
    "$(awk -v i=$i 'BEGIN { printf "%d", 400 + 150 * sin(i / 60 * 6.2832) }')"
  i=$((i + 1))
  sleep 0.033
done
span_end carried
xdotool mouseup 1

span_begin
end=$(($(date +%s) + seconds))
while [ "$(date +%s)" -lt "$end" ]; do
  if at_home && pick_up_to $((ax + 120)) $((ay - 120)); then
    sleep 0.3
    xdotool mouseup 1
  fi
  sleep 0.5
done
span_end out
kill "$pid"
