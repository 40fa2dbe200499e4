#!/usr/bin/env bash
# A strands file that cannot be read is moved aside as it was, with one log line, and Tindlewick
# runs on without strands; each hostile file starts as quickly as any (within two seconds on an idle
# machine; the figures are logged). A readable file with hostile values (points far out of the
# display) starts as quickly and shows its strand.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/watch.sh"

watch_desktop '{"rhythm": "steady"}'
strands=$XDG_CONFIG_HOME/Tindlewick/strands.json
dir=$(dirname "$strands")
good='{"id":"11111111-2222-3333-4444-555555555555","display":"elsewhere","points":[[0.1,0.2],[0.5,0.2]],"sag":0.4,"bulbs":"classic","colors":"classic"}'

# Writes the hostile file named $1 to $2.
hostile() {
  case $1 in
    empty) : >"$2" ;;
    truncated) printf '[%s' "${good:0:60}" >"$2" ;;
    binary) head -c 4096 /dev/urandom >"$2" ;;
    object) printf '{"strands": [%s]}' "$good" >"$2" ;;
    huge-number) printf '%s' "[${good/0.4/1e999}]" >"$2" ;;
    sag-string) printf '%s' "[${good/0.4/\"0.4\"}]" >"$2" ;;
    bad-id) printf '%s' "[${good/11111111-2222/1111-2222}]" >"$2" ;;
    many-points)
      { printf '[{"id":"11111111-2222-3333-4444-555555555555","display":"x","points":['
        for i in $(seq 1 10000); do printf '[0.5,0.5],'; done
        printf '[0.5,0.5]],"sag":0.4,"bulbs":"classic","colors":"classic"}]'; } >"$2" ;;
    50MB)
      { printf '['; for _ in $(seq 1 200); do printf '%s,' "$good"; done; printf '%s' "$good"
        head -c $((50 * 1024 * 1024)) /dev/zero | tr '\0' ' '; printf ']'; } >"$2" ;;
  esac
}

band="100 100 450 200"
# (The desk cards stay off: they would stand in the band counted here.)
mkdir -p "$(dirname "$settings")"
echo '{"clockCard": false, "adventCard": false, "notesCard": false, "recordPlayer": false, "cabin": false, "welcomed": true}' >"$settings"
for kind in empty truncated binary object huge-number sag-string bad-id many-points 50MB; do
  rm -f "$dir"/strands.json*
  mkdir -p "$dir"
  hostile "$kind" "$strands"
  cp "$strands" "$HARNESS_DIR/original"
  started=$(harness_ms)
  start_tindlewick
  harness_figure "start with the $kind file" $(($(harness_ms) - started)) ms 20000
  aside=$(ls "$dir"/strands.json.unreadable-* 2>/dev/null)
  [ "$(echo "$aside" | grep -c .)" = 1 ] || harness_fail "$kind: not moved aside once: $(ls "$dir")"
  cmp -s "$aside" "$HARNESS_DIR/original" || harness_fail "$kind: the file moved aside is not the file as it was"
  [ ! -e "$strands" ] || harness_fail "$kind: a strands file was written in its place"
  [ "$(grep -c "^Tindlewick: strands file unreadable (.*), moved aside to $aside\$" "$trace")" = 1 ] ||
    harness_fail "$kind: not one log line: $(grep -v '^Tindlewick engine' "$trace")"
  sleep 0.5
  kill -0 "$running" || harness_fail "$kind: Tindlewick ended"
  [ "$(colourful $band)" -eq 0 ] || harness_fail "$kind: strands show"
  stop_tindlewick
done

# Readable but hostile: points far out are held to the display's edges and the list saved back
# so; it starts as quickly, draws the strand and moves nothing aside.
rm -f "$dir"/strands.json*
printf '%s' "[${good/\[0.5,0.2\]/[1e308,-1e308]}]" >"$strands"
started=$(harness_ms)
start_tindlewick
harness_figure "start with out-of-bounds points" $(($(harness_ms) - started)) ms 20000
harness_wait_for grep -q '\[1,0\]' "$strands" || harness_fail "the held points were not saved back: $(cat "$strands")"
! ls "$dir"/strands.json.unreadable-* 2>/dev/null || harness_fail "a readable file was moved aside"
harness_wait_for sh -c "[ \"\$('$probe' colourful 100 0 1180 300)\" -gt 100 ]" || harness_fail "the held strand does not show"
shot strands-held
stop_tindlewick
echo "ok"
