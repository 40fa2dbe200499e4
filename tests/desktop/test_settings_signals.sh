#!/usr/bin/env bash
# A terminating signal ends Tindlewick only once the settings hold the last change. Settings are
# written at most once per 100 ms; SIGTERM (a session ending, a service manager) and SIGHUP (a
# closed terminal) must not lose what is still waiting, and the program ends of its own accord.
source "$(dirname "$0")/harness.sh"
tindlewick=$1
settings=$XDG_CONFIG_HOME/Tindlewick/settings.json

harness_start_x 1024x768x24
harness_start_dbus || harness_fail "no session bus"
harness_start_tray || harness_fail "trayer did not start"

# Hands links to the running Tindlewick; the call is answered once they are queued.
open_links() {
  dbus-send --session --print-reply --dest=org.tindlewick.Tindlewick /org/tindlewick/Tindlewick \
    org.tindlewick.Tindlewick.Open "array:string:$1" >/dev/null 2>&1
}
# A settings key's stored value, as the file has it.
stored() { grep -o "\"$1\": [^,}]*" "$settings" 2>/dev/null | head -n 1 | sed 's/.*: //'; }

# Flips the lights with the cue and sends the signal $2 to the process $1 while the change still
# waits for its write, in one process, as the 100 ms leave no time for a command per step. When
# the write came first it tries again. Prints the value the file must end up with.
flip_and_signal() {
  /usr/bin/python3 - "$settings" "$1" "$2" <<'PY'
import os, re, signal, sys, time
from gi.repository import Gio, GLib

settings, pid, sig = sys.argv[1], int(sys.argv[2]), getattr(signal, "SIG" + sys.argv[3])
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

def open_links(link):
    bus.call_sync("org.tindlewick.Tindlewick", "/org/tindlewick/Tindlewick", "org.tindlewick.Tindlewick",
                  "Open", GLib.Variant("(as)", ([link],)), None, Gio.DBusCallFlags.NONE, 30000, None)

def stored():
    try:
        with open(settings) as f:
            m = re.search(r'"lights": ([^,}]*)', f.read())
    except OSError:
        return ""
    return m.group(1) if m else ""

for _ in range(50):
    want = "true" if stored() == "false" else "false"
    open_links("lumvine://cue/lights")
    # Calls are answered in order on the main loop, so once this one is, the cue has run.
    open_links("lumvine://cue/none")
    if stored() != want:
        os.kill(pid, sig)
        print(want)
        sys.exit(0)
    # The write came first: let it end before the next try.
    time.sleep(0.3)
sys.exit(1)
PY
}

for sig in TERM HUP; do
  rm -f "$settings"
  harness_spawn "$tindlewick"
  pid=$HARNESS_LAST_PID
  harness_wait_for open_links lumvine://cue/none || harness_fail "SIG$sig: Tindlewick did not come onto the bus"

  want=$(flip_and_signal "$pid" "$sig") || harness_fail "SIG$sig: every change reached the file before the signal could be sent"

  harness_wait_for sh -c "! kill -0 $pid" || harness_fail "SIG$sig did not end Tindlewick"
  wait "$pid"
  status=$?
  [ "$(stored lights)" = "$want" ] ||
    harness_fail "SIG$sig: the last change was lost: lights is '$(stored lights)' in $(cat "$settings")"
  [ "$status" -eq 0 ] || harness_fail "SIG$sig ended Tindlewick with status $status instead of a quit"
  python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$settings" ||
    harness_fail "SIG$sig: the settings file is not whole"
done
echo "ok"
