#!/usr/bin/env bash
# Installs what Tindlewick needs to build and test on Debian 12, and nothing twice:
# apt-get runs only for packages that dpkg does not already report as installed.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libxcb1-dev libxcb-ewmh-dev libxcb-randr0-dev libxcb-shape0-dev libxcb-icccm4-dev libxcb-xfixes0-dev libxcb-shm0-dev libxcb-xinput-dev
  libpulse-dev
  # the hour pattern of the device's locale (the clock card)
  libicu-dev
  # HEIC output of "--fit"
  libheif-dev
  # desktop pictures in GNOME's, Cinnamon's and MATE's settings (and their schemas, for the tests)
  libglib2.0-dev gsettings-desktop-schemas
  libgtest-dev libgmock-dev libbenchmark-dev
  # fonts and icons for the renders (the Dock render's application icons come from Adwaita)
  fonts-dejavu-core adwaita-icon-theme
  # the desktop test tier: real servers and clients
  xvfb openbox picom trayer tint2 xterm xdotool wmctrl xsettingsd x11-utils dbus dbus-x11
  # xrandr, for two monitors on one Xvfb screen
  x11-xserver-utils
  pulseaudio pulseaudio-utils sox
  # the record player's desktop tests: a real MPRIS player (its plugin loads from the system
  # scripts), and a music player of the test's own on the session bus
  mpv mpv-mpris python3-gi gir1.2-glib-2.0
  # Xfce's configuration daemon, for the desktop picture test on Xfce; xfconf-query needs the
  # library, which the package only recommends
  xfconf libxfconf-0-3
  # bench/glow_drag.sh counts the settings file's writes with inotifywait
  inotify-tools
)
# `install-deps.sh fuzz`: also the compiler and runtime of the fuzz targets.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1 || ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
