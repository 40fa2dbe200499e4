#!/usr/bin/env bash
# The strand check and the live listing on a real desktop: "--strandtest" passes every check
# (one more with a second display) and leaves the user's strands and settings byte for byte as
# they were, an unreadable strands file included (not moved aside either), and a first run writes
# no settings; "--strandlive" lists the strand window as ours in front of the desktop's own
# window, the editor's panel and bar while it is out with the panel holding the keys, and neither
# after it closes.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"
strands=$XDG_CONFIG_HOME/Tindlewick/strands.json

harness_start_x 1920x1080x24 || harness_fail "no X server"
harness_start_compositor || harness_fail "picom did not start"
harness_start_dbus || harness_fail "no session bus"
harness_spawn sh -c 'exec "$0" desktop 6080a0 >"$1"' "$probe" "$HARNESS_DIR/desktop.out"
harness_wait_for grep -q shown "$HARNESS_DIR/desktop.out" || harness_fail "the probe's desktop window did not show"

mkdir -p "$(dirname "$settings")"
# Settings as the program itself leaves them (a first run would add the settings' version).
printf '{\n    "prefsVersion": 2,\n    "rhythm": "steady",\n    "strandNextBulbs": "fairy",\n    "strandNextColors": "frost",\n    "strandNextSag": 0.8\n}\n' >"$settings"
printf '%s' '[{"bulbs":"globe","colors":"frost","display":"1","id":"11111111-2222-3333-4444-555555555555","points":[[0.1,0.2],[0.5,0.2]],"sag":0.7}]' >"$strands"
cp "$settings" "$HARNESS_DIR/settings.before"

unchanged() {
  cmp -s "$settings" "$HARNESS_DIR/settings.before" || harness_fail "$1: the settings changed: $(cat "$settings")"
  cmp -s "$strands" "$HARNESS_DIR/strands.before" || harness_fail "$1: the strands file changed: $(cat "$strands" 2>&1)"
  [ "$(ls "$(dirname "$strands")")" = "$(cat "$HARNESS_DIR/folder.before")" ] ||
    harness_fail "$1: the folder changed: $(ls "$(dirname "$strands")")"
}
remember() {
  cp "$strands" "$HARNESS_DIR/strands.before"
  ls "$(dirname "$strands")" >"$HARNESS_DIR/folder.before"
}

# checks: how many check lines to expect.
strandtest() {
  local out status
  out=$("$tindlewick" --strandtest 2>>"$HARNESS_DIR/log"); status=$?
  [ "$status" -eq 0 ] || harness_fail "--strandtest ended with $status: $out"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq $(($1 + 1)) ] || harness_fail "not $1 checks and a closing line: $out"
  [ "$(printf '%s\n' "$out" | head -n "$1" | grep -c '^ok   ')" -eq "$1" ] || harness_fail "a check did not pass: $out"
  [ "$(printf '%s\n' "$out" | tail -n 1)" = "every strand check passed" ] || harness_fail "no closing line: $out"
  printf '%s\n' "$out" | grep -q '^ok   the strands lie on the desktop, under every window (level -2147483607)$' ||
    harness_fail "the desktop window's placement was not checked: $out"
}

remember
strandtest 33
unchanged "after --strandtest"

# A first run (no settings yet) leaves none behind, and settings from before the settings' version
# are not upgraded in place: the check and the listing work on a copy of the settings.
rm "$settings"
remember
strandtest 33
[ -e "$settings" ] && harness_fail "a first --strandtest wrote settings: $(cat "$settings")"
"$tindlewick" --strandlive 0 >/dev/null 2>>"$HARNESS_DIR/log" || harness_fail "--strandlive 0 failed"
[ -e "$settings" ] && harness_fail "a first --strandlive wrote settings: $(cat "$settings")"
[ "$(ls "$(dirname "$strands")")" = "$(cat "$HARNESS_DIR/folder.before")" ] ||
  harness_fail "a first run changed the folder: $(ls "$(dirname "$strands")")"
printf '{"swing": 0.7, "drape": "drape", "strandNextSag": 0.8}' >"$settings"
cp "$settings" "$HARNESS_DIR/settings.before"
remember
strandtest 33
unchanged "after --strandtest over settings from before their version"

# A strands file that cannot be read stays where it is, as it is.
printf '%s' '[{"id": broken' >"$strands"
remember
strandtest 33
unchanged "after --strandtest over an unreadable file"

harness_two_monitors 960
strandtest 34
xrandr --delmonitor R >/dev/null && xrandr --delmonitor L >/dev/null || harness_fail "could not take the monitors away"
unchanged "after --strandtest on two displays"

printf '%s' '[]' >"$strands"
remember
started=$(date +%s.%N)
out=$("$tindlewick" --strandlive 2>>"$HARNESS_DIR/log"); status=$?
took=$(echo "$(date +%s.%N) - $started" | bc)
[ "$status" -eq 0 ] || harness_fail "--strandlive ended with $status: $out"
unchanged "after --strandlive"
section() { printf '%s\n' "$out" | awk -v h="$1" 'index($0, h) == 1 { on = 1; next } /^[^ ]/ { on = 0 } on'; }
desk=$(section "On the desktop (icons are at -2147483608, the wallpaper under -2147483626):")
editing=$(section "With the editor out:")
done=$(section "After Done:")
strand='^  ours     level -2147483607 '
[ "$(printf '%s\n' "$desk" | grep -n "$strand" | cut -d: -f1)" -lt \
  "$(printf '%s\n' "$desk" | grep -n ' level -2147483628 ' | cut -d: -f1)" ] 2>/dev/null ||
  harness_fail "the strand window is not listed in front of the desktop window: $out"
[ "$(printf '%s\n' "$editing" | grep -c '^  ours     level          25 ')" -ge 2 ] ||
  harness_fail "the edit panel and the bar are not listed with the editor out: $out"
printf '%s\n' "$editing" | grep -qx "  the key window is the editor's: true" || harness_fail "the edit panel did not take the keys: $out"
printf '%s\n' "$done" | grep -q ' level          25 ' && harness_fail "the editor is still listed after Done: $out"
printf '%s\n' "$done" | grep -q "$strand" || harness_fail "the strand window is not back after Done: $out"
awk -v t="$took" 'BEGIN { exit !(t >= 3) }' || harness_fail "--strandlive took $took s, not about 1.5 + 1.8"
harness_figure "--strandlive" "$took" s 35

started=$(date +%s.%N)
"$tindlewick" --strandlive 30 >/dev/null 2>>"$HARNESS_DIR/log" || harness_fail "--strandlive 30 failed"
took=$(echo "$(date +%s.%N) - $started" | bc)
awk -v t="$took" 'BEGIN { exit !(t >= 10.5) }' || harness_fail "--strandlive 30 took $took s, not about 10 + 1.8"
harness_figure "--strandlive 30" "$took" s 120
unchanged "after --strandlive 30"
echo "ok"
