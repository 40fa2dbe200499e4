#!/usr/bin/env bash
# An overlay's changed pixels reach the screen under picom through shared memory, and through
# the socket when put may not use it or the server has no MIT-SHM.
source "$(dirname "$0")/harness.sh"
tests=${TW_DESKTOP_TESTS:-$(dirname "$1")/tests/tw_desktop_tests}
harness_start_x 640x480x24 || exit 1
harness_start_compositor || harness_fail "picom did not start"
"$tests" --gtest_filter='OverlayPut.*' || harness_fail "with MIT-SHM"
# A second server, without the extension (the first stays until the end).
harness_start_x 640x480x24 -extension MIT-SHM || exit 1
harness_start_compositor || harness_fail "picom did not start without MIT-SHM"
TW_NO_SHM=1 "$tests" --gtest_filter='OverlayPut.*' || harness_fail "without MIT-SHM"
echo "ok"
