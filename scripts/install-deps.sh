#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the three
# programs needs. Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config ccache git
  # Qt 6 (Core, Gui, Widgets, DBus) and its platform plugins (offscreen for tests)
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  # video decoding and sound output
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libsdl2-dev
  # archives and the registry store
  libzip-dev libminizip-dev zlib1g-dev libsqlite3-dev sqlite3
  # the installer's fast inflate
  libisal-dev
  # the release launcher unpacks its run time with zstd's static library
  libzstd-dev zstd
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils libarchive-tools time
  # a private X server and a headless Wayland compositor (with Qt's plugin for
  # it) for the test that looks at the programs' windows as a desktop does
  xvfb x11-utils weston qt6-wayland
  # a private session bus for the theme test's stand-in settings portal
  dbus-daemon dbus-session-bus-common
  # fonts: Noto Sans CJK (its Japanese and Simplified Chinese faces, each with
  # a real bold) for Japanese and Chinese texts, a plain sans-serif, and
  # Symbola for the arrow (U+1F882) that marks the package sheet's sections
  fonts-noto-cjk fonts-dejavu-core fonts-symbola fontconfig
  # desktop integration used at run time (gio marks desktop launchers trusted, xdg-open)
  libglib2.0-bin xdg-utils
  # the window tests also run on desktop sessions of their own
  # (tests/support/run-in-session.sh, with the X server and compositor above):
  # a window manager and a real pointer; GLib's launcher for the launcher
  # tests' action starts
  openbox xdotool libglib2.0-dev
)

# --generators: also the tools that remake the committed assets in resources/
# (the game's sounds and camera videos, its Terminal font and pictures, the
# icon font of resources/fonts, the game's icon of resources/icon); builds
# and tests use the committed outputs.
if [ "${1:-}" = "--generators" ]; then
  packages+=(ffmpeg sox python3-numpy python3-scipy python3-pil fonts-dejavu-core
             fonts-terminus-otb python3-fontforge)
fi

# --release: also what scripts/release.sh packs with (patchelf, binutils, Qt's
# Wayland plugins) and what scripts/release/check-clean-systems.sh builds its
# root file systems with.
if [ "${1:-}" = "--release" ]; then
  packages+=(patchelf binutils python3 qt6-wayland mmdebstrap)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
apt_opts=(-o DPkg::Lock::Timeout=600 -y --no-install-recommends)
$SUDO apt-get -o DPkg::Lock::Timeout=600 update
$SUDO apt-get "${apt_opts[@]}" install "${missing[@]}"
