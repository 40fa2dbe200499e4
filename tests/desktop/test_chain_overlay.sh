#!/usr/bin/env bash
# Bulb chains in an overlay on a real X server: first with no compositor (the overlay is cut to
# what it draws), then with picom (truly translucent).
source "$(dirname "$0")/harness.sh"
tests=${TW_DESKTOP_TESTS:-$(dirname "$1")/tests/tw_desktop_tests}
harness_start_x 1280x800x24 || exit 1
"$tests" --gtest_filter='ChainOverlay.*' || harness_fail "chains without a compositor"
harness_start_compositor || harness_fail "picom did not start"
"$tests" --gtest_filter='ChainOverlay.*' || harness_fail "chains with picom"
echo "ok"
