# The desktop test harness, sourced by the tier-2 test scripts: it starts real servers, each on a
# display or address of its own, and stops them by process id when the script ends.
#
#   source "$(dirname "$0")/harness.sh"
#   harness_start_x [WxHxD [XVFB ARGS...]]  # Xvfb with Composite and RandR, then openbox; sets DISPLAY
#   harness_start_compositor   # picom with the xrender backend
#   harness_start_tray         # trayer, a real system-tray host
#   harness_start_dbus         # a private session bus; sets DBUS_SESSION_BUS_ADDRESS
#   harness_start_pulse        # pulseaudio with a null sink as default; sets PULSE_SERVER
#   harness_spawn CMD ARGS...  # any other process, stopped at the end
#   harness_wait_for CMD...    # retries a check until it holds, for up to $HARNESS_WAIT s (30)
#   harness_within S CMD...    # the same with a limit of S seconds (a whole number)
#   harness_ms                 # prints the time now in milliseconds, for the figures below
#   harness_figure WHAT N UNIT [LIMIT]  # logs a speed figure; fails only past LIMIT, a bound
#                              # no healthy run comes near, busy machine or not
#   harness_desk_kind WIN NAME # fails unless WIN is kept below, on every workspace, out of the
#                              # taskbar and pager (NAME says what it is in the message)
#   harness_fixed_size WIN NAME  # fails unless WIN keeps one size and the window manager offers
#                              # neither to resize nor to maximise it
#   harness_fail MESSAGE       # ends the test as failed, with the spawned processes' output
set -u
# Every wait is on the event it checks; the limit is only there so that a fault ends the test.
# A run on two busy cores (scripts/ci-load.sh) takes several times as long as an idle one, so the
# limit is far from what a healthy run needs.
HARNESS_WAIT=${HARNESS_WAIT:-30}
# The scripts' arguments are the program and the probe client; the harness reads the screen's
# state with the probe.
HARNESS_PROBE=${2:-}
[ -f "$HARNESS_PROBE" ] || HARNESS_PROBE=
HARNESS_PIDS=()
HARNESS_DIR=$(mktemp -d /tmp/tindlewick-desktop.XXXXXX)
export HOME_BEFORE_HARNESS=${HOME:-}
export XDG_CONFIG_HOME=$HARNESS_DIR/config
export XDG_DATA_HOME=$HARNESS_DIR/data
export XDG_CACHE_HOME=$HARNESS_DIR/cache
export XDG_RUNTIME_DIR=$HARNESS_DIR/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Asks the processes given to end, then gives each up to 2.5 s before killing it.
harness_end() {
  local pid
  for pid in "$@"; do kill "$pid" 2>/dev/null; done
  for pid in "$@"; do
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null
  done
}

harness_stop() {
  local i clients=()
  # The X server ends after its clients: a client ended with it finds its server gone, and
  # openbox then logs a fatal IO error that reads like a fault of the test.
  for (( i=${#HARNESS_PIDS[@]}-1; i>=0; i-- )); do
    [ "${HARNESS_PIDS[$i]}" = "${HARNESS_X_PID:-}" ] || clients+=("${HARNESS_PIDS[$i]}")
  done
  harness_end "${clients[@]}"
  [ -z "${HARNESS_X_PID:-}" ] || harness_end "$HARNESS_X_PID"
  HARNESS_PIDS=()
  HARNESS_X_PID=
  rm -rf "$HARNESS_DIR"
}
trap harness_stop EXIT

harness_spawn() {
  "$@" >>"$HARNESS_DIR/log" 2>&1 &
  HARNESS_PIDS+=($!)
  HARNESS_LAST_PID=$!
}

harness_ms() { local now=${EPOCHREALTIME/[.,]/}; echo $((now / 1000)); }

harness_within() {
  local limit=$1 now deadline
  shift
  now=${EPOCHREALTIME/[.,]/}
  deadline=$((now + limit * 1000000))
  while :; do
    if "$@" >/dev/null 2>&1; then return 0; fi
    now=${EPOCHREALTIME/[.,]/}
    [ "$now" -lt "$deadline" ] || break
    sleep 0.1
  done
  echo "harness: gave up after $limit s waiting for: $*" >&2
  return 1
}

harness_wait_for() { harness_within "$HARNESS_WAIT" "$@"; }

# The figure goes to the test's log (and to $TW_FIGURES when set, one "test what value unit" a
# line) for whoever follows the program's speed; bench/ measures it properly.
harness_figure() {
  local what=$1 value=$2 unit=$3 limit=${4:-}
  echo "figure: $what $value $unit"
  if [ -n "${TW_FIGURES:-}" ]; then echo "$(basename "$0" .sh) $what $value $unit" >>"$TW_FIGURES"; fi
  if [ -n "$limit" ] && ! awk -v v="$value" -v l="$limit" 'BEGIN { exit !(v <= l) }'; then
    harness_fail "$what took $value $unit, past the bound of $limit $unit"
  fi
  return 0
}

# Splits the X server's 1080-pixel-high screen into two monitors side by side, "L" (the primary)
# and "R", each WIDTH pixels wide (1920 unless given) at 96 dpi.
harness_two_monitors() {
  local w=${1:-1920}
  xrandr --setmonitor L "$w/$((w * 254 / 960))x1080/286+0+0" screen >/dev/null || harness_fail "no left monitor"
  xrandr --setmonitor R "$w/$((w * 254 / 960))x1080/286+$w+0" none >/dev/null || harness_fail "no right monitor"
}

harness_start_x() {
  local geometry=${1:-1920x1080x24} n
  shift $(( $# > 0 ? 1 : 0 ))
  # Xvfb picks a free display number itself and writes it to descriptor 3 once it listens, so
  # tests running side by side never end up on one server. `exec` keeps the process id ours.
  : >"$HARNESS_DIR/display"
  harness_spawn sh -c 'exec Xvfb -displayfd 3 "$@" 3>"$0"' "$HARNESS_DIR/display" \
    -screen 0 "$geometry" +extension Composite +extension RANDR -nolisten tcp -noreset "$@"
  HARNESS_X_PID=$HARNESS_LAST_PID
  harness_wait_for test -s "$HARNESS_DIR/display" || return 1
  n=$(head -n 1 "$HARNESS_DIR/display")
  export DISPLAY=":$n"
  harness_wait_for xdpyinfo || return 1
  harness_spawn openbox --sm-disable
  harness_wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}

harness_start_compositor() {
  harness_spawn picom --backend xrender --config /dev/null
  # picom runs once it owns _NET_WM_CM_S0.
  local picom=$HARNESS_LAST_PID
  if [ ! -x "$HARNESS_PROBE" ]; then
    # (A script run without the probe, as a benchmark is: give it a moment.)
    sleep 0.7
    kill -0 "$picom"
    return
  fi
  compositing() { kill -0 "$picom" && [ "$("$HARNESS_PROBE" compositor)" = running ]; }
  harness_wait_for compositing
}

harness_start_tray() {
  harness_spawn trayer --edge top --align right --widthtype pixel --width 200 --height 24 --SetDockType true
  # trayer claims the tray selection before it maps its panel.
  harness_wait_for xdotool search --classname '^panel$'
}

harness_start_dbus() {
  local address
  address=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile 2>/dev/null) || return 1
  export DBUS_SESSION_BUS_ADDRESS=$(echo "$address" | head -n 1)
  HARNESS_PIDS+=($(echo "$address" | sed -n 2p))
}

harness_start_pulse() {
  export PULSE_RUNTIME_PATH=$HARNESS_DIR/pulse
  export PULSE_STATE_PATH=$HARNESS_DIR/pulse-state
  mkdir -p "$PULSE_RUNTIME_PATH"
  harness_spawn pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=stderr \
    -L "module-native-protocol-unix socket=$PULSE_RUNTIME_PATH/native auth-anonymous=1" \
    -L "module-null-sink sink_name=tindlewick_test"
  export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
  harness_wait_for pactl info
  pactl set-default-sink tindlewick_test
}

harness_desk_kind() {
  local states state
  states=$(xprop -id "$1" _NET_WM_STATE)
  for state in _NET_WM_STATE_BELOW _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER; do
    echo "$states" | grep -q "$state" || harness_fail "the $2 lacks $state: $states"
  done
  xprop -id "$1" _NET_WM_DESKTOP | grep -q '= 4294967295$' ||
    harness_fail "the $2 is not on every workspace: $(xprop -id "$1" _NET_WM_DESKTOP)"
}

# Fails unless the window WIN (NAME says what it is) keeps one size: its size hints give the same
# minimum and maximum, the size it has, and the window manager offers neither to resize nor to
# maximise it (openbox may still draw its maximise button, greyed: it keeps the buttons between
# the title and the others in place). The offer follows the hints, so it is waited for.
harness_fixed_size() {
  local hints min max size
  hints=$(xprop -id "$1" WM_NORMAL_HINTS)
  min=$(echo "$hints" | sed -n 's/.*program specified minimum size: \([0-9]*\) by \([0-9]*\).*/\1x\2/p')
  max=$(echo "$hints" | sed -n 's/.*program specified maximum size: \([0-9]*\) by \([0-9]*\).*/\1x\2/p')
  size=$(xwininfo -id "$1" | awk '/^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print w "x" h}')
  [ -n "$min" ] && [ "$min" = "$max" ] && [ "$min" = "$size" ] ||
    harness_fail "the $2 ($size) can change size: $hints"
  harness_wait_for harness_offers_one_size "$1" ||
    harness_fail "the window manager offers to resize or maximise the $2: $(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS)"
}
harness_offers_one_size() {
  local actions
  actions=$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS)
  echo "$actions" | grep -q _NET_WM_ACTION_MOVE && ! echo "$actions" | grep -qE '_NET_WM_ACTION_(RESIZE|MAXIMIZE)'
}

# Ends the test with a message and what the servers and programs said.
harness_fail() {
  echo "FAIL: $*" >&2
  echo "--- log of the spawned processes ---" >&2
  grep -v 'ignoring invalid extension event' "$HARNESS_DIR/log" >&2 || true
  exit 1
}
