#!/usr/bin/env bash
# Choosing a painting on GNOME, through the real dconf on a private session bus: another process
# reads our file in both picture keys and 'zoom'; putting the user's picture back restores what
# they had, options included.
source "$(dirname "$0")/harness.sh"
tests=${TW_DESKTOP_TESTS:-$(dirname "$1")/tests/tw_desktop_tests}

harness_start_x 1280x800x24
harness_start_dbus || harness_fail "no session bus"
export XDG_CURRENT_DESKTOP=GNOME
unset GSETTINGS_BACKEND
key() { gsettings get org.gnome.desktop.background "$1"; }

# The user's own picture (dconf-service is started by the bus on the first write).
mine="$HARNESS_DIR/My Pictures/été.png"
mkdir -p "$(dirname "$mine")"
cp "$(dirname "$0")/../cli/golden/snapshot-default.png" "$mine"
uri="file://$HARNESS_DIR/My%20Pictures/%C3%A9t%C3%A9.png"
gsettings set org.gnome.desktop.background picture-uri "$uri" || harness_fail "gsettings cannot write"
gsettings set org.gnome.desktop.background picture-uri-dark "$uri"
gsettings set org.gnome.desktop.background picture-options centered
[ "$(key picture-uri)" = "'$uri'" ] || harness_fail "dconf did not keep the user's picture: $(key picture-uri)"

TW_WALLPAPER_STEP=apply TW_WALLPAPER_ID=candy "$tests" --gtest_filter='WallpapersOnTheDesktop.*' >>"$HARNESS_DIR/log" 2>&1 ||
  harness_fail "applying the painting failed"
ours="file://$XDG_DATA_HOME/Tindlewick/Wallpapers/candy-1280x800.png"
[ -f "$XDG_DATA_HOME/Tindlewick/Wallpapers/candy-1280x800.png" ] || harness_fail "no prepared file"
[ "$(key picture-uri)" = "'$ours'" ] || harness_fail "picture-uri is $(key picture-uri), not $ours"
[ "$(key picture-uri-dark)" = "'$ours'" ] || harness_fail "picture-uri-dark is $(key picture-uri-dark)"
[ "$(key picture-options)" = "'zoom'" ] || harness_fail "picture-options is $(key picture-options)"

TW_WALLPAPER_STEP=restore "$tests" --gtest_filter='WallpapersOnTheDesktop.*' >>"$HARNESS_DIR/log" 2>&1 ||
  harness_fail "putting the user's picture back failed"
[ "$(key picture-uri)" = "'$uri'" ] || harness_fail "picture-uri came back as $(key picture-uri)"
[ "$(key picture-uri-dark)" = "'$uri'" ] || harness_fail "picture-uri-dark came back as $(key picture-uri-dark)"
[ "$(key picture-options)" = "'centered'" ] || harness_fail "picture-options came back as $(key picture-options)"
echo "PASS"
