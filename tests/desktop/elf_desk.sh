# The elf's desktop, for the scripts that watch him (sourced after harness.sh, watch.sh and
# snowman.sh): his hour, and a 1920x1080 display with picom, a session bus and tint2 as a
# centred bottom panel, on which only the cabin is shown.

# A time zone in which the local hour is now $1 (a whole-hour offset from UTC): by day the elf
# lives outdoors, at night he stays in, so a script sets the hour it needs.
tz_at_hour() {
  local hour offset
  hour=$(date -u +%H)
  offset=$((($1 - 10#$hour + 24) % 24))
  [ "$offset" -gt 12 ] && offset=$((offset - 24))
  echo "UTC$(printf '%+d' $((-offset)))"
}

# Starts the display at 14:00 local time with the panel (60 % wide, 40 pixels high: the desktop's
# visible frame ends at 1040) and writes settings with the cabin on and the rest off. Leaves
# picom's process in $picom.
elf_desk_start() {
  export TZ=$(tz_at_hour 14)
  harness_start_x 1920x1080x24 || harness_fail "no X server"
  harness_start_compositor || harness_fail "picom did not start"
  picom=$HARNESS_LAST_PID
  harness_start_dbus || harness_fail "no session bus"
  { echo "panel_items = TC"; echo "panel_size = 60% 40"; echo "panel_position = bottom center horizontal"
    echo "strut_policy = follow_size"; } >"$HARNESS_DIR/bottom.tint2rc"
  harness_spawn tint2 -c "$HARNESS_DIR/bottom.tint2rc"
  harness_wait_for sh -c 'xprop -root _NET_WORKAREA | grep -q "= 0, 0, 1920, 1040"' ||
    harness_fail "tint2 reserved no space at the bottom: $(xprop -root _NET_WORKAREA)"
  mkdir -p "$(dirname "$settings")"
  echo '{"cabin": true, "snowman": false, "recordPlayer": false, "notesCard": false, "clockCard": false,
"adventCard": false, "snow": false, "santa": false, "lights": false, "welcomed": true, "elfDesigned": true}' >"$settings"
}
