#!/usr/bin/env bash
# Choosing a painting on a bare X desktop (openbox, no desktop window, no desktop named): the
# root window shows each monitor's file pixel for pixel, with and without a compositor, through
# a pixmap the properties name and that outlives the process that set it; putting the user's
# picture back brings back the pattern they had and frees our pixmap; a new monitor layout gets
# its own files at the next start.
source "$(dirname "$0")/harness.sh"
tests=${TW_DESKTOP_TESTS:-$(dirname "$1")/tests/tw_desktop_tests}
probe=$2
unset XDG_CURRENT_DESKTOP

harness_start_x 1920x1080x24 || harness_fail "no X server"
layout() {
  xrandr --delmonitor L >/dev/null 2>&1; xrandr --delmonitor R >/dev/null 2>&1
  xrandr --setmonitor L "$1/300x1080/286+0+0" screen >/dev/null || harness_fail "no left monitor"
  xrandr --setmonitor R "$2/150x1080/286+$1+0" none >/dev/null || harness_fail "no right monitor"
  xrandr --listmonitors | grep -q '^Monitors: 2$' || harness_fail "not two monitors: $(xrandr --listmonitors)"
}
layout 1280 640
folder=$XDG_DATA_HOME/Tindlewick/Wallpapers
root_pixmap() { xprop -root "$1" | sed -n 's/.*pixmap id # \(0x[0-9a-f]*\).*/\1/p'; }
differing() { "$probe" same "$@"; }
step() {
  TW_WALLPAPER_STEP=$1 TW_WALLPAPER_ID=candy "$tests" --gtest_filter='WallpapersOnTheDesktop.*' >>"$HARNESS_DIR/log" 2>&1 ||
    harness_fail "the $1 step failed: $(tail -n 20 "$HARNESS_DIR/log")"
}

# The user's own picture, set the way root-setting programs do.
pattern=$HARNESS_DIR/pattern.png
theirs=$("$probe" rootpattern "$pattern") || harness_fail "the probe set no root pattern"
[ "$(differing "$pattern" 0 0)" = 0 ] || harness_fail "the pattern does not show"

echo "== apply"
step apply
grep "timer gap" "$HARNESS_DIR/log" | tail -n 1
for f in candy-1280x1080.png candy-640x1080.png; do [ -f "$folder/$f" ] || harness_fail "no $f in $(ls "$folder")"; done
shows_candy() {
  [ "$(differing "$folder/candy-1280x1080.png" 0 0)" = 0 ] && [ "$(differing "$folder/candy-640x1080.png" 1280 0)" = 0 ]
}
shows_candy || harness_fail "the screen differs from the files: $(differing "$folder/candy-1280x1080.png" 0 0) and $(differing "$folder/candy-640x1080.png" 1280 0) pixels"
ours=$(root_pixmap _XROOTPMAP_ID)
[ -n "$ours" ] && [ "$ours" = "$(root_pixmap ESETROOT_PMAP_ID)" ] || harness_fail "the properties name $ours and $(root_pixmap ESETROOT_PMAP_ID)"
[ "$(printf '%d' "$ours")" != "$theirs" ] || harness_fail "the root still names the user's pixmap"
[ "$("$probe" pixmap $((ours)))" = alive ] || harness_fail "our pixmap went with the process that made it"
# The user's pixmap was left to be freed (ESETROOT_PMAP_ID named it): freeing it is ours to do.
[ "$("$probe" pixmap "$theirs")" = gone ] || harness_fail "the user's old pixmap was not freed"

echo "== with picom"
harness_start_compositor || harness_fail "picom did not start"
harness_wait_for shows_candy || harness_fail "picom shows another picture: $(differing "$folder/candy-1280x1080.png" 0 0) pixels differ"

echo "== restore"
step restore
harness_wait_for test "$(differing "$pattern" 0 0)" = 0 || harness_fail "the pattern did not come back: $(differing "$pattern" 0 0) pixels differ"
[ "$("$probe" pixmap $((ours)))" = gone ] || harness_fail "our pixmap was not freed"

echo "== another layout at the next start"
step apply
layout 960 960
step freshen
for f in candy-960x1080.png; do [ -f "$folder/$f" ] || harness_fail "no $f in $(ls "$folder")"; done
[ "$(differing "$folder/candy-960x1080.png" 0 0)" = 0 ] && [ "$(differing "$folder/candy-960x1080.png" 960 0)" = 0 ] ||
  harness_fail "the screen does not follow the new layout"

echo "== properties another client broke"
step restore
# Our record garbled, and the root naming a pixmap that no longer exists: neither is a picture
# of ours, and choosing a painting still shows it.
xprop -root -f _TINDLEWICK_WALLPAPERS 8u -set _TINDLEWICK_WALLPAPERS '{"pixmap": "x", "files": [1, 2' ||
  harness_fail "xprop could not write the record"
"$probe" rootpixmap 0x7ffffe || harness_fail "the probe could not point _XROOTPMAP_ID elsewhere"
xprop -root _XROOTPMAP_ID | grep -q 'PIXMAP): pixmap id # 0x7ffffe' || harness_fail "_XROOTPMAP_ID is $(xprop -root _XROOTPMAP_ID)"
TW_WALLPAPER_SAVED=no step apply
[ "$(differing "$folder/candy-960x1080.png" 0 0)" = 0 ] && [ "$(differing "$folder/candy-960x1080.png" 960 0)" = 0 ] ||
  harness_fail "the painting does not show after the properties were broken"
# _XROOTPMAP_ID of the wrong type reads as no picture, never as a crash.
xprop -root -f _XROOTPMAP_ID 8s -set _XROOTPMAP_ID "not a pixmap"
step nothing

echo "== a desktop window covers the root"
harness_spawn "$probe" desktop 336699
harness_wait_for sh -c "[ \"\$('$probe' pixel 10 10)\" = '#336699' ]" || harness_fail "the desktop window did not show"
before=$(xprop -root _XROOTPMAP_ID)
TW_WALLPAPER_SAVED=no TW_WALLPAPER_SHOWN=no step apply
grep -q "couldn't set the wallpaper: a desktop window covers the root window" "$HARNESS_DIR/log" ||
  harness_fail "no failure was logged under the desktop window"
[ "$(xprop -root _XROOTPMAP_ID)" = "$before" ] || harness_fail "the root was set under the desktop window"
echo "PASS"
