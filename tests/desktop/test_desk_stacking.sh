#!/usr/bin/env bash
# The strand window stays in the keep-below band, under desk panels and ordinary windows shown
# after it, also while nothing has the focus (a tray host runs, so Tindlewick opens no window of
# its own at launch).
source "$(dirname "$0")/harness.sh"
tests=${TW_DESKTOP_TESTS:-$(dirname "$1")/tests/tw_desktop_tests}

harness_start_x 1280x800x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
harness_start_tray || harness_fail "trayer did not start"
"$tests" --gtest_filter='DeskStacking.*' || harness_fail "the strand window's stacking tests failed"
echo "ok"
