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

for sig in TERM HUP; do
  rm -f "$settings"
  harness_spawn "$tindlewick"
  pid=$HARNESS_LAST_PID
  harness_wait_for open_links lumvine://cue/none || harness_fail "SIG$sig: Tindlewick did not come onto the bus"

  sent=false
  for _ in 1 2 3 4 5; do
    if [ "$(stored lights)" = false ]; then want=true; else want=false; fi
    open_links lumvine://cue/lights || harness_fail "SIG$sig: the lights cue was not taken"
    # Calls are answered in order on the main loop, so once this one is, the cue has run.
    open_links lumvine://cue/none
    # The signal must find the change still waiting; when the 100 ms passed first, try again.
    if [ "$(stored lights)" != "$want" ]; then
      kill -$sig "$pid"
      sent=true
      break
    fi
    sleep 0.2
  done
  $sent || harness_fail "SIG$sig: every change reached the file before the signal could be sent"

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
