# Sourced by the desk things' CPU scripts: reads the build dir ($1) and the span in seconds ($2,
# 60 by default), starts a real desktop (Xvfb 1920x1080, openbox, picom with the xrender backend,
# D-Bus, a tray) with the pointer resting mid-screen, and gives `settings` (the file the program
# reads), the desk trace switched on, and `ticks PID` (the process's user + system clock ticks,
# `hz` to a second).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-$here/../build}
seconds=${2:-60}
source "$here/../tests/desktop/harness.sh"
settings=$XDG_CONFIG_HOME/Tindlewick/settings.json
mkdir -p "$(dirname "$settings")"
export TINDLEWICK_DESK_TRACE=1

harness_start_x 1920x1080x24 || exit 1
harness_start_compositor || exit 1
harness_start_dbus || exit 1
harness_start_tray || exit 1
xdotool mousemove 900 500

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
