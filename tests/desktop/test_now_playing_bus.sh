#!/usr/bin/env bash
# The now-playing model on a real session bus: mpv (with the MPRIS plugin from the system's
# scripts folder; the harness's own XDG folders keep a user's mpv settings out) playing two
# tracks that sox writes with title and artist comments, and made-up players on the same bus.
source "$(dirname "$0")/harness.sh"
tests=${TW_DESKTOP_TESTS:-$(dirname "$1")/tests/tw_desktop_tests}
command -v mpv >/dev/null && [ -e /etc/mpv/scripts/mpris.so ] || harness_fail "mpv and mpv-mpris are not installed"
harness_start_x 1280x800x24 || exit 1
harness_start_dbus || harness_fail "no session bus"
export TW_RECORD_TRACKS=$HARNESS_DIR/tracks
mkdir -p "$TW_RECORD_TRACKS"
sox -n -r 44100 -c 2 --comment "TITLE=First Carol" --add-comment "ARTIST=Test Choir" \
  "$TW_RECORD_TRACKS/first.ogg" synth 60 sine 440 vol 0.1 || harness_fail "sox could not write a track"
sox -n -r 44100 -c 2 --comment "TITLE=Second Carol" --add-comment "ARTIST=Test Choir" \
  "$TW_RECORD_TRACKS/second.ogg" synth 60 sine 660 vol 0.1 || harness_fail "sox could not write a track"
"$tests" --gtest_filter='NowPlayingBus.*'
