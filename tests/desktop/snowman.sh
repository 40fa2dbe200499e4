# For the scripts that watch the desk snowman; source after watch.sh. `only_snowman` writes the
# settings that show him alone (no cards, cabin, record player, snow or Santa in the way of his
# pixels); `snowman` finds his window, `place` gives a window's "x y width height", and `stored
# KEY VALUE` holds when the settings store that value.
only_snowman() {
  mkdir -p "$(dirname "$settings")"
  echo '{"cabin": false, "snowman": true, "recordPlayer": false, "notesCard": false, "clockCard": false,
  "adventCard": false, "snow": false, "santa": false, "welcomed": true}' >"$settings"
}
snowman() { xdotool search --name '^snowman$' 2>/dev/null | head -n 1; }
place() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}'
}
stored() { grep -q "\"$1\": $2\\b" "$settings"; }
