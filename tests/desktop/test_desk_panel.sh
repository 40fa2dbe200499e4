#!/usr/bin/env bash
# A desk panel stands under ordinary windows on every workspace, out of the taskbar and pager,
# and takes the first click without being focused.
source "$(dirname "$0")/harness.sh"
probe=$2

harness_start_x 800x600x24
harness_spawn xterm -geometry 40x10+10+10
harness_wait_for xdotool search --class '^XTerm$' || harness_fail "the xterm did not start"
xterm=$(xdotool search --class '^XTerm$' | head -n 1)

out=$HARNESS_DIR/desk.out
harness_spawn sh -c 'exec "$0" desk 500 350 200 150 >"$1"' "$probe" "$out"
harness_wait_for grep -q shown "$out" || harness_fail "the desk panel did not show"
desk=$(xdotool search --name '^tindlewick probe desk$' | head -n 1)
[ -n "$desk" ] || harness_fail "no desk panel window"

harness_desk_kind "$desk" "desk panel"

# Bottom first: the desk panel lies under the xterm even once the xterm is raised and focused.
hex() { printf '0x%x' "$1"; }
below_xterm() {
  local stack
  stack=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  local d x i=0 w
  for w in $stack; do
    [ "$w" = "$(hex "$desk")" ] && d=$i
    [ "$w" = "$(hex "$xterm")" ] && x=$i
    i=$((i + 1))
  done
  [ -n "${d:-}" ] && [ -n "${x:-}" ] && [ "$d" -lt "$x" ]
}
xdotool windowactivate --sync "$xterm"
below_xterm || harness_fail "the desk panel is not below the xterm: $(xprop -root _NET_CLIENT_LIST_STACKING)"

# One click on the panel, while another window has the focus, is taken by the panel.
xdotool mousemove 600 420 click 1
harness_wait_for grep -q '^press' "$out" || harness_fail "the first click on the desk panel was not taken"
[ "$(grep -c '^press' "$out")" -eq 1 ] || harness_fail "one click gave $(grep -c '^press' "$out") presses"
[ "$(xdotool getwindowfocus)" != "$desk" ] || harness_fail "the desk panel took the focus"
below_xterm || harness_fail "a click raised the desk panel above the xterm"

# Another workspace shows it too.
if [ "$(xdotool get_num_desktops)" -gt 1 ]; then
  xdotool set_desktop 1
  harness_wait_for sh -c "[ \"\$(xdotool get_desktop)\" = 1 ]" || harness_fail "could not switch workspace"
  xwininfo -id "$desk" | grep -q 'IsViewable' || harness_fail "the desk panel is hidden on the second workspace"
  xwininfo -id "$xterm" | grep -q 'IsViewable' && harness_fail "the xterm shows on the second workspace too"
fi
echo "ok"
