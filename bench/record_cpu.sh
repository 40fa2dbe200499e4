#!/usr/bin/env bash
# The CPU time the record player takes while music plays, for two builds side by side: each runs
# on a desktop of its own (Xvfb 1280x800, openbox, picom, trayer, a private session bus) with
# mpv and its MPRIS plugin playing a generated track there, the record player shown and the
# other desk things off. Both are measured over the same span, so the machine's other load
# falls on both alike.
# Prints the CPU share of one core used by each (user + system), then the same with mpv paused.
#
# Usage: bench/record_cpu.sh BEFORE_BINARY AFTER_BINARY [seconds, 30 by default]
here=$(cd "$(dirname "$0")" && pwd)
before=$1
after=$2
seconds=${3:-30}
[ -x "$before" ] && [ -x "$after" ] || { echo "usage: $0 BEFORE_BINARY AFTER_BINARY [seconds]" >&2; exit 2; }
source "$here/../tests/desktop/harness.sh"
command -v mpv >/dev/null && [ -e /etc/mpv/scripts/mpris.so ] || { echo "mpv and mpv-mpris are needed" >&2; exit 1; }
settings=$XDG_CONFIG_HOME/Tindlewick/settings.json
mkdir -p "$(dirname "$settings")"
# (With Tindlewick switched off the record player is hidden too: it stays on, the rest off.)
echo '{"prefsVersion": 2, "welcomed": true, "cabin": false, "snowman": false, "notesCard": false,
"clockCard": false, "adventCard": false, "recordPlayer": true}' >"$settings"
sox -n -r 44100 -c 2 --comment "TITLE=Long Carol" --add-comment "ARTIST=Test Choir" \
  "$HARNESS_DIR/track.ogg" synth $((seconds * 3 + 60)) sine 440 vol 0.1 || exit 1

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# One desktop with mpv and the binary $1; sets pid_$2 (Tindlewick) and bus_$2 (its bus address).
desktop() {
  harness_start_x 1280x800x24 || exit 1
  harness_start_compositor || exit 1
  harness_start_dbus || exit 1
  harness_start_tray || exit 1
  harness_spawn mpv --ao=null --vo=null --no-terminal --idle=no --loop-file=inf "$HARNESS_DIR/track.ogg"
  harness_spawn "$1"
  printf -v "pid_$2" %s "$HARNESS_LAST_PID"
  printf -v "bus_$2" %s "$DBUS_SESSION_BUS_ADDRESS"
}
desktop "$before" before
desktop "$after" after

# Sends mpv on the desktop $1 a method of its player interface.
mpv_call() {
  DBUS_SESSION_BUS_ADDRESS=$(eval echo "\$bus_$1") dbus-send --session --type=method_call \
    --dest=org.mpris.MediaPlayer2.mpv /org/mpris/MediaPlayer2 "org.mpris.MediaPlayer2.Player.$2"
}
measure() { # measure LABEL: both builds' CPU shares over the same span
  local b0 a0 b1 a1
  b0=$(ticks "$pid_before"); a0=$(ticks "$pid_after")
  sleep "$seconds"
  b1=$(ticks "$pid_before"); a1=$(ticks "$pid_after")
  awk -v n="$1" -v b=$((b1 - b0)) -v a=$((a1 - a0)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%-10s before %6.2f %%   after %6.2f %%\n", n, 100 * b / hz / s, 100 * a / hz / s }'
}

sleep 5 # start-up: the card made, mpv found and its track shown
measure playing
mpv_call before Pause
mpv_call after Pause
sleep 5 # the 4 s of coasting
measure paused
harness_stop
