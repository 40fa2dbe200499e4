#!/usr/bin/env bash
# The displays, the window tracker and the pointer against a real X server and window manager.
source "$(dirname "$0")/harness.sh"
tests=${TW_DESKTOP_TESTS:-$(dirname "$1")/tests/tw_desktop_tests}
harness_start_x 1920x1080x24 || exit 1
"$tests" --gtest_filter='Displays.*:Tracker.*:Pointer.*'
