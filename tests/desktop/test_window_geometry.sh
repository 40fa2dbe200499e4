#!/usr/bin/env bash
# Any client may say anything of any window: here one claims a frame two billion pixels wide on
# each side of a real xterm. "tindlewick --windows" takes the xterm for what the server shows of
# it, and a running Tindlewick keeps a sensible chain on it and its memory as it was.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"

harness_start_x 1280x800x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
harness_start_dbus || harness_fail "no session bus"

harness_spawn xterm -bg '#505050' -fg '#505050' -geometry 80x24+200+150
xterm=$(xdotool search --sync --pid "$HARNESS_LAST_PID" | head -n 1)
harness_wait_for sh -c "xprop -id $xterm _NET_FRAME_EXTENTS | grep -q =" || harness_fail "the xterm is not managed"

mkdir -p "$(dirname "$settings")"
cat >"$settings" <<EOF
{"prefsVersion": 2, "welcomed": true, "rhythm": "steady", "santa": false, "snow": false}
EOF
has_id() { [[ ",$1," == *",$2,"* ]]; }
decorated() { has_id "$(traced chains)" "$xterm"; }
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$running/status"; }

start_tindlewick
harness_wait_for decorated || harness_fail "no chain on the xterm: $(tail -n 1 "$trace")"
sleep 1
before=$(rss)

xprop -id "$xterm" -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS "2000000000, 2000000000, 2000000000, 2000000000"
xprop -id "$xterm" _NET_FRAME_EXTENTS | grep -q 2000000000 || harness_fail "the claim did not stick"
# A chain laid along such a frame takes gigabytes within seconds; watch for four.
peak=$before
for _ in $(seq 1 16); do
  sleep 0.25
  kill -0 "$running" 2>/dev/null || harness_fail "Tindlewick ended: $(tail -n 3 "$trace")"
  now=$(rss)
  [ "$now" -gt "$peak" ] && peak=$now
  [ $((now - before)) -lt 65536 ] || harness_fail "memory grew from ${before} kB to ${now} kB"
done
echo "memory: ${before} kB before, ${peak} kB at most after"

# The xterm keeps a chain, laid on what the server shows of it: its client area.
decorated || harness_fail "the xterm lost its chain: $(tail -n 1 "$trace")"
info=$(xwininfo -id "$xterm")
x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
w=$(sed -n 's/^ *Width: *//p' <<<"$info")
h=$(sed -n 's/^ *Height: *//p' <<<"$info")
out=$("$tindlewick" --windows 2>"$HARNESS_DIR/stderr") || harness_fail "status $? from --windows: $(cat "$HARNESS_DIR/stderr")"
echo "$out"
grep -q "^  lights on window $xterm at $x,$y ${w}x${h} on display " <<<"$out" ||
  harness_fail "--windows did not take the xterm at its client area $x,$y ${w}x${h}:
$out"
lit() { lit=$(colourful "$x" $((y - 20)) "$w" 120); [ "$lit" -gt 100 ]; }
harness_wait_for lit || harness_fail "few lit bulbs along the xterm's top: $lit"
shot claimed
echo "ok"
