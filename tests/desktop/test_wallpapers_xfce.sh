#!/usr/bin/env bash
# Choosing a painting on Xfce, through the real xfconf daemon started on a private session bus:
# another process reads our file and the zoomed style for the monitor's workspace on screen;
# another workspace that shows the painting at another size gets it prepared again when it comes;
# putting the user's picture back restores what they had, style included.
source "$(dirname "$0")/harness.sh"
tests=${TW_DESKTOP_TESTS:-$(dirname "$1")/tests/tw_desktop_tests}
[ -x /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd ] || harness_fail "xfconf is not installed (scripts/install-deps.sh test)"

harness_start_x 1280x800x24
harness_start_dbus || harness_fail "no session bus"
export XDG_CURRENT_DESKTOP=XFCE
output=$(xrandr --listmonitors | sed -n 's/^ *0: +*\*\?\([^ ]*\) .*/\1/p')
[ -n "$output" ] || harness_fail "no monitor name: $(xrandr --listmonitors)"
base=/backdrop/screen0/monitor$output
q() { xfconf-query -c xfce4-desktop -p "$base/workspace$1/$2"; }
folder=$XDG_DATA_HOME/Tindlewick/Wallpapers
step() {
  TW_WALLPAPER_STEP=$1 TW_WALLPAPER_ID=candy "$tests" --gtest_filter='WallpapersOnTheDesktop.*' >>"$HARNESS_DIR/log" 2>&1 ||
    harness_fail "the $1 step failed: $(tail -n 20 "$HARNESS_DIR/log")"
}

# The user's own picture (xfconfd is started by the bus on the first call).
mine="$HARNESS_DIR/My Pictures/été.png"
mkdir -p "$(dirname "$mine")"
cp "$(dirname "$0")/../cli/golden/snapshot-default.png" "$mine"
xfconf-query -c xfce4-desktop -p "$base/workspace0/last-image" -n -t string -s "$mine" || harness_fail "xfconf cannot write"
xfconf-query -c xfce4-desktop -p "$base/workspace0/image-style" -n -t int -s 1
[ "$(q 0 last-image)" = "$mine" ] || harness_fail "xfconf did not keep the user's picture: $(q 0 last-image)"

echo "== apply"
step apply
ours=$folder/candy-1280x800.png
[ -f "$ours" ] || harness_fail "no prepared file: $(ls "$folder")"
[ "$(q 0 last-image)" = "$ours" ] || harness_fail "last-image is $(q 0 last-image), not $ours"
[ "$(q 0 image-style)" = 5 ] || harness_fail "image-style is $(q 0 image-style)"

echo "== another workspace"
# The second workspace shows the painting prepared for a size this monitor does not have.
"$1" --fit "$folder/candy-640x400.png" candy 640 400 >/dev/null || harness_fail "--fit failed"
xfconf-query -c xfce4-desktop -p "$base/workspace1/last-image" -n -t string -s "$folder/candy-640x400.png"
TW_WALLPAPER_WORKSPACE=1 step workspace
[ "$(q 1 last-image)" = "$ours" ] || harness_fail "workspace 1 shows $(q 1 last-image)"
[ "$(q 0 last-image)" = "$ours" ] || harness_fail "workspace 0 changed to $(q 0 last-image)"

echo "== restore"
xdotool set_desktop 0
step restore
[ "$(q 0 last-image)" = "$mine" ] || harness_fail "last-image came back as $(q 0 last-image)"
[ "$(q 0 image-style)" = 1 ] || harness_fail "image-style came back as $(q 0 image-style)"
# The second workspace still shows the painting, so its file stays.
[ -f "$ours" ] || harness_fail "a file another workspace shows was tidied away"
echo "PASS"
