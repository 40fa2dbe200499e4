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

# Starts Tindlewick with its standard error going to the trace and waits for the first line.
start_tindlewick() {
  : >"$trace"
  harness_spawn sh -c 'exec "$0" 2>"$1"' "$tindlewick" "$trace"
  running=$HARNESS_LAST_PID
  harness_wait_for grep -q 'Tindlewick engine:' "$trace" || harness_fail "the engine wrote no trace line"
}
stop_tindlewick() {
  kill "$running"
  for _ in $(seq 1 50); do kill -0 "$running" 2>/dev/null || return 0; sleep 0.1; done
  harness_fail "Tindlewick did not end"
}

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
