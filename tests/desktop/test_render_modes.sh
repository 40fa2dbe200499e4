#!/usr/bin/env bash
# The render modes of the command line on a running desktop (openbox, picom, tint2, an xterm, a
# settings owner saying 144 dpi and no animations): each ends with its status, maps no window,
# leaves the windows, the active one and the screen as they were (a changed screen's two pictures
# are kept) and writes the same bytes as the same command run without a display; the settings,
# notes and strands keep their bytes.
source "$(dirname "$0")/harness.sh"
tindlewick=$(realpath "$1")
probe=$2

harness_start_x 1920x1080x24 || harness_fail "no X server"
harness_start_dbus || harness_fail "no session bus"
harness_start_compositor
printf 'Xft/DPI 147456\nGtk/EnableAnimations 0\n' >"$HARNESS_DIR/xsettingsd.conf"
harness_spawn xsettingsd -c "$HARNESS_DIR/xsettingsd.conf"
# tint2 without its clock, whose minute would change the screen between the two shots.
sed 's/^panel_items = .*/panel_items = LTS/' /etc/xdg/tint2/tint2rc >"$HARNESS_DIR/tint2rc"
harness_spawn tint2 -c "$HARNESS_DIR/tint2rc"
# A terminal without a shell: a shell's start (its rc files) may print the prompt after the screen
# was taken as settled, on a busy machine.
harness_spawn xterm -geometry 80x20+300+200 -e cat
harness_wait_for xdotool search --onlyvisible --class '^XTerm$' || harness_fail "no xterm"

# What the user saved, which no mode may change.
saved=$XDG_CONFIG_HOME/Tindlewick
mkdir -p "$saved"
echo '{"enabled": true, "snowAmount": "light", "palette": "candy"}' >"$saved/settings.json"
echo '{"notes": [{"text": "milk for the reindeer"}]}' >"$saved/notes.json"
echo '[]' >"$saved/strands.json"
(cd "$saved" && sha256sum settings.json notes.json strands.json) >"$HARNESS_DIR/saved.sum"

# The screen and the windows on it, once the desktop has settled: every window, mapped or not, in
# stacking order with its name and place (without xwininfo's counts of children, which the list
# shows), and the active one.
windows() {
  xwininfo -root -tree | sed -n '/children:$/,$p' | grep -v '^ *[0-9]* child'
  xprop -root _NET_ACTIVE_WINDOW
}
settled() {
  "$probe" grab "$HARNESS_DIR/a.png" && sleep 0.5 && "$probe" grab "$HARNESS_DIR/b.png" &&
    cmp -s "$HARNESS_DIR/a.png" "$HARNESS_DIR/b.png"
}
harness_wait_for settled || harness_fail "the desktop never settled"
windows >"$HARNESS_DIR/windows.before"
cp "$HARNESS_DIR/a.png" "$HARNESS_DIR/screen.before"

# Every top-level window mapped while the modes run (a window manager's frame or a window of its
# own), even one gone by the end: the root's events as xev writes them, between a mark set on the
# root before the first mode and its removal after the last.
xev -root -event substructure -event property >"$HARNESS_DIR/root.events" 2>&1 &
HARNESS_PIDS+=($!)
mark=_TINDLEWICK_TEST_MARK
marked() { xprop -root -f $mark 8s -set $mark begun && grep -q "($mark).*PropertyNewValue" "$HARNESS_DIR/root.events"; }
harness_wait_for marked || harness_fail "xev never saw the root's property change"

mkdir -p "$HARNESS_DIR/shown" "$HARNESS_DIR/headless"
export SCENE_SECONDS=3
run() { # run WHERE EXPECTED-STATUS ARGS...: with DISPLAY in shown/, without it in headless/
  local where=$1 want=$2 status
  shift 2
  if [ "$where" = shown ]; then
    (cd "$HARNESS_DIR/shown" && "$tindlewick" "$@") >"$HARNESS_DIR/shown.out" 2>>"$HARNESS_DIR/log"
  else
    (cd "$HARNESS_DIR/headless" && env -u DISPLAY QT_QPA_PLATFORM= "$tindlewick" "$@") >"$HARNESS_DIR/headless.out" 2>>"$HARNESS_DIR/log"
  fi
  status=$?
  [ "$status" = "$want" ] || harness_fail "$* $where ended with $status, not $want: $(cat "$HARNESS_DIR/$where.out")"
}
for mode in "--scene scene.png" "--scene plain.png blizzard 0.5" "--santa santa.png" "--art art.png" "--sprites sprites"; do
  want=0
  echo "== $mode"
  # shellcheck disable=SC2086
  run shown $want $mode
  # shellcheck disable=SC2086
  run headless $want $mode
  cmp -s "$HARNESS_DIR/shown.out" "$HARNESS_DIR/headless.out" ||
    harness_fail "$mode says different things: $(diff "$HARNESS_DIR/shown.out" "$HARNESS_DIR/headless.out")"
done
differ=$(cd "$HARNESS_DIR/shown" && find . -type f | sort | while read -r f; do cmp -s "$f" "../headless/$f" || echo "$f"; done)
[ -z "$differ" ] || harness_fail "made differently under the desktop: $differ"
[ "$(cd "$HARNESS_DIR/shown" && find . -type f | wc -l)" -eq 145 ] || harness_fail "not every picture was written"

xprop -root -remove $mark
harness_wait_for grep -q "($mark).*PropertyDelete" "$HARNESS_DIR/root.events" || harness_fail "xev never saw the mark go"
mapped=$(sed -n "/($mark).*PropertyNewValue/,/($mark).*PropertyDelete/p" "$HARNESS_DIR/root.events" | grep -A 1 '^MapNotify')
[ -z "$mapped" ] || harness_fail "a window was mapped: $mapped"
windows >"$HARNESS_DIR/windows.after"
cmp -s "$HARNESS_DIR/windows.before" "$HARNESS_DIR/windows.after" ||
  harness_fail "the windows changed: $(diff "$HARNESS_DIR/windows.before" "$HARNESS_DIR/windows.after")"
"$probe" grab "$HARNESS_DIR/screen.after"
change=$("$probe" differ "$HARNESS_DIR/screen.before" "$HARNESS_DIR/screen.after" 0)
if [ "$change" != none ]; then
  # The two pictures outlive the harness's folder, for whoever looks into the failure.
  kept=$(mktemp -d /tmp/tindlewick-render-modes.XXXXXX)
  cp "$HARNESS_DIR/screen.before" "$HARNESS_DIR/screen.after" "$kept/"
  harness_fail "the screen changed: ${change:-the two pictures could not be compared}; screen.before and screen.after are in $kept"
fi
(cd "$saved" && sha256sum -c --quiet "$HARNESS_DIR/saved.sum") || harness_fail "a saved file changed"
echo "PASS"
