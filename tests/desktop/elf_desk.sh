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

# What the scripts read of him: his log (ELF_CHECK) and the desk trace's elf and cabin lines.
# `send string:"drop X Y 0 0"` is a command of the developer's channel on the session bus.
send() { dbus-send --session --type=signal / org.tindlewick.Tindlewick.elf "$@"; }
log_count() { { wc -l <"$ELF_CHECK"; } 2>/dev/null || echo 0; }
# The log lines written after the first N, and whether one of them matches a pattern.
log_since() { tail -n +$(($1 + 1)) "$ELF_CHECK" 2>/dev/null; }
logged_since() { log_since "$1" | grep -q -- "$2"; }
trace_count() { wc -l <"$trace"; }
trace_since() { tail -n +$(($1 + 1)) "$trace"; }
elf_lines() { grep '^Tindlewick desk: elf ' "$trace"; }
# The last elf line's field: `elf_field mode`, `elf_field at` ("X,Y"); the same of the cabin's.
elf_field() { elf_lines | tail -n 1 | sed -n "s/.* $1 \([^ ]*\).*/\1/p"; }
cabin_lines() { grep '^Tindlewick desk: cabin doing' "$trace"; }
cabin_field() { cabin_lines | tail -n 1 | sed -n "s/.* $1 \([^ ]*\).*/\1/p"; }
# At home, and the cabin has him back.
home_now() { [ "$(elf_field mode)" = home ] && [ "$(cabin_field away)" = 0 ]; }
# What he did lately, for a failure's message.
story() { echo; elf_lines | tail -n 12; cabin_lines | tail -n 3; echo "log:"; tail -n 12 "$ELF_CHECK" 2>/dev/null; }
# A window's frame by its id (its top-level ancestor below the root; watch.sh's `frame_of` takes a
# title and gives a rectangle).
top_frame() {
  local w=$1 p root
  root=$(xwininfo -root | awk '/Window id/ {print $4}')
  while :; do p=$(xwininfo -children -id "$w" | awk '/Parent window id/ {print $4}'); [ "$p" = "$root" ] && break; w=$p; done
  echo "$w"
}
# The dump written after log line N (its header, block and stretch lines, without their times).
dump_since() { log_since "$1" | sed -n '/ mode [a-z]* act /,$p'; }
# Sends "dump" and waits for its last stretch line, the cabin's; keeps it in the harness folder.
dump() {
  local n
  n=$(log_count)
  send string:"dump"
  harness_wait_for sh -c "tail -n +$((n + 1)) '$ELF_CHECK' | grep -q '  seg cabin '" || harness_fail "no dump in the log: $(log_since "$n")"
  dump_since "$n" | sed 's/^[0-9.]* *//' >"$HARNESS_DIR/$1"
}
# The Dock's block in a kept dump: "x y w h", bottom-left points.
dock_block() { awk '$1 == "block" && $2 == "dock" {split($3, p, ","); split($4, s, "x"); print p[1], p[2], s[1], s[2]}' "$HARNESS_DIR/$1"; }
