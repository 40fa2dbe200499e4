#!/usr/bin/env bash
# An overlay lets the pointer through to the window under it, shows only its drawn shapes when
# no compositor runs (the window is cut to them), and is truly translucent once one runs.
source "$(dirname "$0")/harness.sh"
probe=$2

harness_start_x 800x600x24

# An xterm that records the mouse reports it is sent (mode 1000: ESC [ M, then the button).
clicks=$HARNESS_DIR/clicks
harness_spawn xterm -geometry 80x30+20+20 -bg '#3060a0' -fg '#3060a0' \
  -e sh -c 'printf "\033[?1000h"; : >"$1.ready"; stty raw -echo; exec cat >"$1"' sh "$clicks"
harness_wait_for test -e "$clicks.ready" || harness_fail "the xterm did not start"
# A press of button 1 is reported as ESC [ M followed by a space.
pressed() { [ "$(grep -o $'\e\\[M ' "$clicks" 2>/dev/null | wc -l)" -ge "$1" ]; }

# The probe draws an opaque red square at 100,100 (100 by 100) and a half-transparent one at
# 220,100; 400,300 is left empty.
square="150 150" glass="270 150" empty="400 300"
read -r underSquare underGlass underEmpty < <("$probe" pixel $square $glass $empty | tr '\n' ' ')
[ "$underSquare" = "$underEmpty" ] || harness_fail "the xterm does not cover the test area"

out=$HARNESS_DIR/overlay.out
harness_spawn sh -c 'exec "$0" overlay 100 100 100 100 >"$1"' "$probe" "$out"
harness_wait_for grep -q shown "$out" || harness_fail "the overlay did not show"

# Without a compositor: only the shapes show; the rest of the window is cut away.
read -r atSquare atGlass atEmpty < <("$probe" pixel $square $glass $empty | tr '\n' ' ')
[ "$atSquare" = "#dc1e28" ] || harness_fail "the drawn square shows $atSquare, not red"
[ "$atEmpty" = "$underEmpty" ] || harness_fail "the undrawn part shows $atEmpty instead of the window under it ($underEmpty)"

# A click on the drawn square itself reaches the xterm.
xdotool mousemove 150 150 click 1
harness_wait_for pressed 1 ||
  harness_fail "a click on the overlay did not reach the window under it"

harness_start_compositor || harness_fail "picom did not start"
harness_wait_for grep -q "compositor running" "$out" || harness_fail "the overlay did not notice the compositor"
"$probe" grab "$HARNESS_DIR/composited.png"

channel() { printf '%d' "0x${1:$2:2}"; }
near() { local d=$(( $1 - $2 )); [ "${d#-}" -le 8 ]; }
blended() {
  # Half of the square's red over the window under it.
  local at=$1 under=$2 i
  for i in 1 3 5; do
    near "$(channel "$at" $i)" $(( ($(channel '#dc1e28' $i) + $(channel "$under" $i)) / 2 )) || return 1
  done
}
composited_ok() {
  read -r atSquare atGlass atEmpty < <("$probe" pixel $square $glass $empty | tr '\n' ' ')
  [ "$atSquare" = "#dc1e28" ] && [ "$atEmpty" = "$underEmpty" ] && blended "$atGlass" "$underGlass"
}
harness_wait_for composited_ok ||
  harness_fail "with picom: square $atSquare, half-transparent square $atGlass (want red over $underGlass), empty $atEmpty"

xdotool mousemove 160 160 click 1
harness_wait_for pressed 2 ||
  harness_fail "with picom, a click on the overlay did not reach the window under it"
echo "ok"
