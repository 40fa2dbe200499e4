# For the scripts that watch a running Tindlewick on the harness's desktop: its engine trace
# (the line the engine writes four times a second to standard error when TINDLEWICK_ENGINE_TRACE
# is set), screenshots, and counts of colourful pixels. Source after harness.sh with the
# script's arguments ($1 tindlewick, $2 the probe client). Screenshots are also kept in
# $TW_SHOTS when that is set.
tindlewick=$1
probe=$2
settings=$XDG_CONFIG_HOME/Tindlewick/settings.json
trace=$HARNESS_DIR/trace
export TINDLEWICK_ENGINE_TRACE=1

shot() {
  "$probe" grab "$HARNESS_DIR/$1.png"
  if [ -n "${TW_SHOTS:-}" ]; then mkdir -p "$TW_SHOTS" && cp "$HARNESS_DIR/$1.png" "$TW_SHOTS/"; fi
}
colourful() { "$probe" colourful "$@"; }
# The latest trace line's field, e.g. `traced layers` -> "123,456".
traced() { tail -n 1 "$trace" | sed -n "s/.* $1 \[\{0,1\}\([^] ]*\)\]\{0,1\}.*/\1/p"; }

# A pile's volume (square points) and fill from the latest trace line; empty without that pile.
pile_of() { traced piles | tr ',' '\n' | sed -n "s/^$1:\([0-9]*\)\/\([0-9.]*\)$/\1 \2/p"; }
volume_of() { pile_of "$1" | cut -d' ' -f1; }
fill_of() { pile_of "$1" | cut -d' ' -f2; }
# awk's comparison of two numbers or sums of them: `is A '<' "B * 0.25"` (an empty A fails).
is() { [ -n "$1" ] && awk "BEGIN { exit !(($1) $2 ($3)) }"; }
# Waits for the engine to write a new trace line, so a check after a change reads what followed.
fresh_line() { local n; n=$(wc -l <"$trace"); harness_wait_for sh -c "[ \$(wc -l <'$trace') -gt $n ]"; }

# Starts Tindlewick with its standard error going to the trace and waits for the first line.
start_tindlewick() {
  : >"$trace"
  harness_spawn sh -c 'exec "$0" 2>"$1"' "$tindlewick" "$trace"
  running=$HARNESS_LAST_PID
  harness_wait_for grep -q 'Tindlewick engine:' "$trace" || harness_fail "the engine wrote no trace line"
  # Without a tray host the control panel opens as a window at launch. A test that does not use
  # it (it leaves TINDLEWICK_PANEL_TRACE unset) has it minimised, so that its colours are not
  # counted with the decorations'. With a tray host (trayer, tint2...) no window comes to wait for.
  if [ -z "${TINDLEWICK_PANEL_TRACE:-}" ] && [ "$("$probe" tray 2>/dev/null)" != tray ]; then
    harness_wait_for panel_minimised || true
    harness_wait_for panel_hidden || true
  fi
}
panel_minimised() {
  local w
  w=$(xdotool search --onlyvisible --name '^Tindlewick$' | head -n 1)
  [ -n "$w" ] && xdotool windowminimize "$w"
}
panel_hidden() { ! xdotool search --onlyvisible --name '^Tindlewick$' >/dev/null; }
stop_tindlewick() {
  kill "$running"
  ended() { ! kill -0 "$running" 2>/dev/null; }
  harness_wait_for ended || harness_fail "Tindlewick did not end"
}

# Tindlewick's tray icon, found inside trayer's panel (the desk cards share its class), and
# whether it is there.
icon_window() {
  local panel
  panel=$(xdotool search --classname '^panel$' | head -n 1)
  [ -n "$panel" ] && xwininfo -tree -id "$panel" | grep '("tindlewick" "Tindlewick")' | awk '{print $1}' | head -n 1
}
has_icon() { [ -n "$(icon_window)" ]; }

# Where Tindlewick's tray icon is embedded in the tray window $1, as "X Y W H" on the screen;
# nothing while it is not embedded there.
tray_icon_place() {
  xwininfo -tree -id "$1" 2>/dev/null |
    sed -n 's/.*("tindlewick" "Tindlewick")  *\([0-9]*\)x\([0-9]*\)[-+][0-9]*[-+][0-9]*  *+\([0-9-]*\)+\([0-9-]*\).*/\3 \4 \1 \2/p' |
    head -n 1
}

# The desktop these scripts watch Tindlewick on: X at 1280 x 800 with a compositor and a session
# bus, and Tindlewick's settings file holding $1.
watch_desktop() {
  harness_start_x 1280x800x24 || harness_fail "no X server"
  harness_start_compositor || harness_fail "picom did not start"
  harness_start_dbus || harness_fail "no session bus"
  mkdir -p "$(dirname "$settings")"
  echo "$1" >"$settings"
}

# An xterm whose client area shows only grey (or the colour $3) and which records the mouse
# reports it is sent (mode 1000: ESC [ M, then the button) and the keys typed into it in the file $2.
xterm_at() {
  local title=$1 clicks=$2 colour=${3:-#505050}
  harness_spawn xterm -T "$title" -bg "$colour" -fg "$colour" -cr "$colour" \
    -e sh -c 'printf "\033[?1000h"; : >"$1.ready"; stty raw -echo; exec cat >"$1"' sh "$clicks"
  harness_wait_for test -e "$clicks.ready" || harness_fail "the xterm $title did not start"
  harness_wait_for xdotool search --name "^$title\$" || harness_fail "no window $title"
}
window_of() { xdotool search --name "^$1\$" | head -n 1; }
# Places a window's frame (title bar and border included) at X Y.
place() {
  local w; w=$(window_of "$1")
  xdotool windowsize --sync "$w" "$4" "$5"
  xdotool windowmove --sync "$w" "$2" "$3"
}
# The window's frame as "x y w h": its client area grown by the frame extents.
frame_of() { frame_of_window "$(window_of "$1")"; }
# The same for a window given by its id.
frame_of_window() {
  local w=$1 ext l r t b x y cw ch
  ext=$(xprop -id "$w" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r l r t b <<<"$ext"
  x=$(xwininfo -id "$w" | awk '/Absolute upper-left X/ {print $4}')
  y=$(xwininfo -id "$w" | awk '/Absolute upper-left Y/ {print $4}')
  cw=$(xwininfo -id "$w" | awk '/Width:/ {print $2}')
  ch=$(xwininfo -id "$w" | awk '/Height:/ {print $2}')
  echo "$((x - l)) $((y - t)) $((cw + l + r)) $((ch + t + b))"
}

# Two overlapping xterms, "back" and "front" (front active), recording their clicks in
# $back_clicks and $front_clicks; sets their frames (bx by bw bh, fx fy fw fh) and window ids.
two_xterms() {
  back_clicks=$HARNESS_DIR/back.clicks
  front_clicks=$HARNESS_DIR/front.clicks
  xterm_at back "$back_clicks"
  xterm_at front "$front_clicks"
  # The front window covers the back one's top right; the back one's top edge lies lower.
  place back 100 180 600 400
  place front 400 100 600 400
  xdotool windowactivate --sync "$(window_of front)"
  read -r bx by bw bh <<<"$(frame_of back)"
  read -r fx fy fw fh <<<"$(frame_of front)"
  back_id=$(window_of back)
  front_id=$(window_of front)
}

# The control panel's controls by accessible name, from its trace (TINDLEWICK_PANEL_TRACE set):
# the rectangle "x y width height" on the screen of the latest line naming it, whether there is
# one, and a click in its middle. With bar=bar, the strand editor's bar instead.
panel_control() { grep "^Tindlewick ${bar:-panel}: control .* $1\$" "$trace" | tail -n 1 | awk '{print $4, $5, $6, $7}'; }
panel_has() { [ -n "$(panel_control "$1")" ]; }
panel_click() {
  local x y w h
  harness_wait_for panel_has "$1" || harness_fail "no control \"$1\" in the panel's trace: $(grep panel: "$trace" | tail -n 5)"
  read -r x y w h <<<"$(panel_control "$1")"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}

# A drag with the left button from (X0, Y0) to (X1, Y1) in eight steps, as a hand would make it.
drag() {
  xdotool mousemove "$1" "$2" mousedown 1
  local i
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8))
  done
  xdotool mouseup 1
}

# Moves the window under the point (X, Y) so that its frame stands at (TO_X, TO_Y).
move_window_at() {
  local window
  xdotool mousemove "$1" "$2"
  window=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
  [ -n "$window" ] && xdotool windowmove "$window" "$3" "$4"
}

# Right-clicks at (X, Y) and waits for the context menu: one more window of Tindlewick's on screen.
context_menu() {
  local before
  before=$(own_windows)
  xdotool mousemove "$1" "$2" click 3
  harness_wait_for sh -c "[ \$(xdotool search --onlyvisible --class '^Tindlewick\$' 2>/dev/null | wc -l) -gt $before ]" || return 1
  # The menu takes the keyboard as it maps.
  sleep 0.3
}
own_windows() { xdotool search --onlyvisible --class '^Tindlewick$' 2>/dev/null | wc -l; }
