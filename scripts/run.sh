#!/usr/bin/env bash
# Starts Tindlewick on the X11 display; with no display, renders what it would show to a PNG.
set -euo pipefail
bin=${1:-build/tindlewick}
if [ -n "${DISPLAY:-}" ]; then
  exec "$bin"
fi
out="$(pwd)/out/tindlewick.png"
mkdir -p "$(dirname "$out")"
echo "No X11 display here: rendering a decorated desktop instead."
"$bin" --snapshot "$out"
echo "Open $out to see it."
