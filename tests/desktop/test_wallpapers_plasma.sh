#!/usr/bin/env bash
# Choosing a painting on KDE Plasma, with a stand-in owning the shell's bus name that answers the
# reading script and records every other: the script sent gives each containment the file of the
# display its screen lies on, scaled and cropped; putting the user's pictures back sends theirs
# with their fill mode; a shell that never answers fails the set after the timeout, logged, while
# the main loop keeps running.
source "$(dirname "$0")/harness.sh"
tests=${TW_DESKTOP_TESTS:-$(dirname "$1")/tests/tw_desktop_tests}
probe=$2

harness_start_x 1920x1080x24 || harness_fail "no X server"
xrandr --setmonitor L "1280/300x1080/286+0+0" screen >/dev/null || harness_fail "no left monitor"
xrandr --setmonitor R "640/150x1080/286+1280+0" none >/dev/null || harness_fail "no right monitor"
harness_start_dbus || harness_fail "no session bus"
export XDG_CURRENT_DESKTOP=KDE
folder=$XDG_DATA_HOME/Tindlewick/Wallpapers
scripts=$HARNESS_DIR/scripts
mkdir -p "$scripts"
step() {
  TW_WALLPAPER_STEP=$1 TW_WALLPAPER_ID=candy "$tests" --gtest_filter='WallpapersOnTheDesktop.*' >>"$HARNESS_DIR/log" 2>&1 ||
    harness_fail "the $1 step failed: $(tail -n 20 "$HARNESS_DIR/log")"
}
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.kde.plasmashell |
    grep -q 'boolean true'
}
# The user's own pictures, one per display.
left="$HARNESS_DIR/My Pictures/left \"one\".png"
right="$HARNESS_DIR/My Pictures/right.png"
mkdir -p "$HARNESS_DIR/My Pictures"
cp "$(dirname "$0")/../cli/golden/snapshot-default.png" "$left"
cp "$(dirname "$0")/../cli/golden/snapshot-default.png" "$right"
uri() { python3 -c 'import sys, urllib.parse; print("file://" + urllib.parse.quote(sys.argv[1]))' "$1"; }
harness_spawn "$probe" plasmashell "$scripts" "0,0,1280,1080,$(uri "$left")" "1280,0,640,1080,$(uri "$right")"
shell=$HARNESS_LAST_PID
harness_wait_for owned || harness_fail "the stand-in did not take the shell's name"

echo "== apply"
step apply
grep "timer gap" "$HARNESS_DIR/log" | tail -n 2
sent=$scripts/script-1.js
[ -f "$sent" ] || harness_fail "no script was sent: $(ls "$scripts")"
wanted=$(sed -n 's/^var wanted = \(.*\);$/\1/p' "$sent")
expected="[{\"fill\":2,\"id\":1,\"image\":\"$(uri "$folder/candy-1280x1080.png")\"},{\"fill\":2,\"id\":2,\"image\":\"$(uri "$folder/candy-640x1080.png")\"}]"
[ "$wanted" = "$expected" ] || harness_fail "the script wanted $wanted, not $expected"
grep -q 'd.wallpaperPlugin = "org.kde.image";' "$sent" || harness_fail "the script sets no image plugin"

echo "== restore"
step restore
wanted=$(sed -n 's/^var wanted = \(.*\);$/\1/p' "$scripts/script-2.js")
expected="[{\"fill\":6,\"id\":1,\"image\":\"$(uri "$left")\"},{\"fill\":6,\"id\":2,\"image\":\"$(uri "$right")\"}]"
[ "$wanted" = "$expected" ] || harness_fail "putting back wanted $wanted, not $expected"

echo "== a shell that never answers"
kill "$shell"
harness_wait_for sh -c '! dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.kde.plasmashell | grep -q "boolean true"' ||
  harness_fail "the stand-in kept its name"
harness_spawn "$probe" plasmashell "$scripts" "0,0,1280,1080,$(uri "$left")" hang
harness_wait_for owned || harness_fail "the hanging stand-in did not take the shell's name"
TW_WALLPAPER_SAVED=no TW_WALLPAPER_SHOWN=no step apply
grep -q "couldn't set the wallpaper: the Plasma shell did not run the script" "$HARNESS_DIR/log" ||
  harness_fail "the timeout was not logged"
gap=$(grep "timer gap after the call returned" "$HARNESS_DIR/log" | tail -n 1 | sed 's/.*: \([0-9.]*\) ms/\1/')
# A call that waited for the answer would stall it for the whole 5 s of the answer's timeout.
harness_figure "longest main-loop gap after the call returned" "$gap" ms 2500
echo "PASS"
