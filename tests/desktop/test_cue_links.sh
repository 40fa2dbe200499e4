#!/usr/bin/env bash
# Cue links reach the running Tindlewick: a later `tindlewick lumvine://cue/NAME` hands the link
# over the session bus and ends with status 0, and the cue runs in the first process. A cue's
# effect is what it stores: the settings file under the test's own XDG_CONFIG_HOME. Links with
# another scheme or host, unknown names, and odd or oversized input do nothing.
source "$(dirname "$0")/harness.sh"
tindlewick=$1
settings=$XDG_CONFIG_HOME/Tindlewick/settings.json

harness_start_x 1024x768x24
harness_start_dbus || harness_fail "no session bus"
harness_start_tray || harness_fail "trayer did not start"

# The first launch runs the link it was given itself, once started.
harness_spawn "$tindlewick" lumvine://cue/flurries
first=$HARNESS_LAST_PID
harness_wait_for grep -q '"snow": true' "$settings" || harness_fail "the first launch's own link did not run"

# A settings key's stored value, as the file has it.
stored() { grep -o "\"$1\": [^,}]*" "$settings" | head -n 1 | sed 's/.*: //'; }

launch() {
  "$tindlewick" "$@"
  local status=$?
  [ "$status" -eq 0 ] || harness_fail "tindlewick $* ended with status $status"
}

# Capitals run the same cue; the style steps classic -> fairy.
launch lumvine://cue/STYLE
harness_wait_for grep -q '"style": "fairy"' "$settings" || harness_fail "STYLE did not step the style"
launch lumvine://cue/style
harness_wait_for grep -q '"style": "globe"' "$settings" || harness_fail "style did not step the style"

# Two links in one launch run in order: nosnow then snow leaves snow on; snow then nosnow, off.
launch lumvine://cue/nosnow lumvine://cue/snow
launch lumvine://cue/colors  # a marker: the palette steps once both have run
harness_wait_for grep -q '"palette": "warm"' "$settings" || harness_fail "the marker cue did not run"
[ "$(stored snow)" = true ] || harness_fail "nosnow, snow did not end with snow on"
launch lumvine://cue/snow lumvine://cue/nosnow
launch lumvine://cue/colors
harness_wait_for grep -q '"palette": "candy"' "$settings" || harness_fail "the marker cue did not run"
[ "$(stored snow)" = false ] || harness_fail "snow, nosnow did not end with snow off"

# Nothing of these may run a cue or harm the running process.
before=$(cat "$settings")
long=$(head -c 5000 /dev/zero | tr '\0' 'x')
launch lumvine://other/style            # another host
launch LUMVINE://cue/style              # the scheme differs in case
launch lumvine://CUE/style              # the host differs in case
launch https://cue/style                # another scheme
launch lumvine:cue/style                # no host at all
launch lumvine://cue/sparkles           # no such cue
launch lumvine://cue/                   # no name
launch "lumvine://cue/$long"            # a long name
launch "lumvine://cue/sty%00le"         # an encoded NUL inside the name
launch "lumvine://cue/%zz%"             # broken percent encoding
launch "lumvine://cue/%E2%80%AEelyts"   # an encoded direction override
launch "lumvine://cue/x%2Fstyle"        # an encoded slash: the name is "x/style"
launch "lumvine://cue/$(printf 'st\tyle')"
launch "lumvine://cue/snöw"
# Straight onto the bus: wrong types are refused by the bus layer, oversized lists dropped.
dbus-send --session --print-reply --dest=org.tindlewick.Tindlewick /org/tindlewick/Tindlewick \
  org.tindlewick.Tindlewick.Open int32:7 >/dev/null 2>&1 && harness_fail "an Open call with a number was accepted"
dbus-send --session --print-reply --dest=org.tindlewick.Tindlewick /org/tindlewick/Tindlewick \
  org.tindlewick.Tindlewick.Open "array:string:$(printf 'lumvine://cue/style,%.0s' $(seq 1 40))x" >/dev/null 2>&1
dbus-send --session --print-reply --dest=org.tindlewick.Tindlewick /org/tindlewick/Tindlewick \
  org.tindlewick.Tindlewick.Open "array:string:lumvine://cue/style,lumvine://cue/$long" >/dev/null 2>&1
kill -0 "$first" || harness_fail "the first Tindlewick died"

# A last good link: once it has run, every request above has been handled.
launch lumvine://cue/lights
harness_wait_for grep -q '"lights": false' "$settings" || harness_fail "the last cue did not run"
# Only the last cue's own key was added; nothing else changed.
keys() { grep -v '"lights"' | sed 's/,$//'; }
[ "$(keys <"$settings")" = "$(echo "$before" | keys)" ] ||
  harness_fail "a link that names no cue changed the settings: before $before, after $(cat "$settings")"
echo "ok"
