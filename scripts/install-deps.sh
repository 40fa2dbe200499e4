#!/usr/bin/env bash
# Installs what Tindlewick needs on Debian 12, and nothing twice: apt-get runs only for packages
# that dpkg does not already report as installed.
#   install-deps.sh        what building and running need (`make`, `make run`)
#   install-deps.sh test   that, and what the tests and benchmarks add: the servers, window
#                          managers and players the desktop tests start
#   install-deps.sh fuzz   what building needs, and the compiler and runtime of the fuzz targets
set -euo pipefail

tier=${1:-run}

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
  # desktop pictures in GNOME's, Cinnamon's and MATE's settings
  libglib2.0-dev
  # configuring finds the tests' and benchmarks' libraries (only the targets that run them build them)
  libgtest-dev libgmock-dev libbenchmark-dev
  # fonts and icons for the panel and the renders, which are also what `make run` shows on a
  # machine with no display (the Dock render's application icons come from Adwaita)
  fonts-dejavu-core adwaita-icon-theme
)

test_packages=(
  # the schemas of GNOME's, Cinnamon's and MATE's desktop picture settings
  gsettings-desktop-schemas
  # the desktop test tier: real servers and clients
  xvfb openbox picom trayer tint2 xterm xdotool wmctrl xsettingsd x11-utils dbus dbus-x11
  # xterm's bitmap fonts
  xfonts-base
  # xrandr, for two monitors on one Xvfb screen
  x11-xserver-utils
  pulseaudio pulseaudio-utils sox
  # the record player's desktop tests: a real MPRIS player (its plugin loads from the system
  # scripts), and a music player of the test's own on the session bus
  mpv mpv-mpris python3-gi gir1.2-glib-2.0
  # Xfce's configuration daemon, for the desktop picture test on Xfce; xfconf-query needs the
  # library, which the package only recommends
  xfconf libxfconf-0-3
  # the update check's test makes a throwaway certificate authority with the openssl tool
  openssl
  # bench/glow_drag.sh counts the settings file's writes with inotifywait
  inotify-tools
  # bench/engine_cpu.sh measures the older X11 snow program's snowfall beside ours
  xsnow
)

case "$tier" in
  run) ;;
  test) packages+=("${test_packages[@]}") ;;
  fuzz) packages+=(clang libclang-rt-14-dev) ;;
  *) echo "install-deps.sh: the tier is run, test or fuzz" >&2; exit 2 ;;
esac

# One question to dpkg for the whole list. It names only the packages it knows (and exits 1 for
# the others); anything it does not report as installed is missing. A name may carry its
# architecture ("libfoo:i386"); a bare name means the machine's own or "all". Noto's CJK fonts
# are asked about too: see below.
native=$(dpkg --print-architecture)
declare -A installed=()
while read -r name arch status; do
  [ "$status" = installed ] || continue
  installed["$name:$arch"]=1
  if [ "$arch" = "$native" ] || [ "$arch" = all ]; then installed["$name"]=1; fi
done < <(dpkg-query -W -f='${Package} ${Architecture} ${db:Status-Status}\n' "${packages[@]}" fonts-noto-cjk 2>/dev/null || true)

# Japanese, Korean and Chinese text in the panel needs a font with their characters: Noto's,
# unless the system has one for each already.
cjk_font() {
  command -v fc-list >/dev/null || return 1
  local lang
  for lang in ja ko zh-cn; do
    [ -n "$(fc-list ":lang=$lang" family)" ] || return 1
  done
}
[ -n "${installed[fonts-noto-cjk]:-}" ] || cjk_font || packages+=(fonts-noto-cjk)

missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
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
