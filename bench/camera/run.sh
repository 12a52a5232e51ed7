#!/usr/bin/env bash
# CPU use of camera playback (decode, convert, paint, and the feed's sound on
# SDL's dummy output) in the offscreen game window, at the design size of the
# host and at full HD.
# Usage: bench/camera/run.sh [build dir] [seconds per measurement]
#   (after scripts/build.sh). Plays the game's own camera 1 (640 x 480, 25 fps).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-build}" && pwd)"
seconds="${2:-8}"
game="$here/../../resources/game"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The game's own folders (save file, fonts cache) stay out of the user's home.
mkdir -m 700 "$work/run"
export HOME="$work" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  XDG_RUNTIME_DIR="$work/run"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# The machine may be shared: its load says how far the figures can be trusted.
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/bench_camera" "$game" "$seconds" 1063 650
"$build/bench/bench_camera" "$game" "$seconds" 1920 1080
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
