#!/usr/bin/env bash
# The Dock locator against a real X server, window manager and panel (tint2) on each edge, at
# 100 % and at 200 %.
source "$(dirname "$0")/harness.sh"
tests=${TW_DESKTOP_TESTS:-$(dirname "$1")/tests/tw_desktop_tests}
harness_start_x 1920x1080x24 || exit 1

# One tint2 configuration per panel the tests start: NAME.tint2rc in TW_PANEL_CONFIGS.
export TW_PANEL_CONFIGS=$HARNESS_DIR/panels
mkdir -p "$TW_PANEL_CONFIGS"
panel() {
  local name=$1
  shift
  { echo "panel_items = TC"; printf '%s\n' "$@"; } >"$TW_PANEL_CONFIGS/$name.tint2rc"
}
panel bottom "panel_size = 100% 40" "panel_position = bottom center horizontal" "strut_policy = follow_size"
panel left "panel_size = 100% 40" "panel_position = center left vertical" "strut_policy = follow_size"
panel half-centre "panel_size = 50% 40" "panel_position = bottom center horizontal" \
  "strut_policy = follow_size"
panel half-left "panel_size = 50% 40" "panel_position = bottom left horizontal" \
  "strut_policy = follow_size"
panel top "panel_size = 100% 30" "panel_position = top center horizontal" "strut_policy = follow_size"
# Hidden until the pointer comes to the edge; keeps only its 2 px sliver free.
panel autohide "panel_size = 100% 40" "panel_position = bottom center horizontal" "strut_policy = minimum" \
  "autohide = 1" "autohide_show_timeout = 0.3" "autohide_hide_timeout = 0.3" "autohide_height = 2"
panel no-strut "panel_size = 100% 40" "panel_position = bottom center horizontal" "strut_policy = none"
panel thin "panel_size = 100% 20" "panel_position = bottom center horizontal" "strut_policy = follow_size"
panel thin-left "panel_size = 100% 20" "panel_position = center left vertical" "strut_policy = follow_size"

"$tests" --gtest_filter='Dock.*' || exit 1
# The same panels on a display at 200 %: thin and default panels are still the Dock.
QT_SCALE_FACTOR=2 "$tests" --gtest_filter='Dock.ThinPanels*:Dock.WithoutAPanel*'
