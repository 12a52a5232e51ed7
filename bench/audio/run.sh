#!/usr/bin/env bash
# CPU use of the audio library mixing eight looping MP3 streams, on the
# no-sound device 0 and on SDL's dummy and disk drivers.
# Usage: bench/audio/run.sh [build dir] [seconds per measurement]
#   (after scripts/build.sh). Uses the game's sounds when they are there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-build}" && pwd)"
seconds="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mapfile -t files < <(find "$here/../../resources/game/Assets/Audio" -name '*.mp3' 2>/dev/null | sort | head -8)
if [ ${#files[@]} -eq 0 ] && command -v ffmpeg >/dev/null; then
  # Eight 20 s stereo tones at 44100 Hz, 128 kbit/s, like the game's music.
  for i in 1 2 3 4 5 6 7 8; do
    ffmpeg -v error -f lavfi -i "sine=frequency=$((110 * i)):sample_rate=44100:duration=20" \
      -ac 2 -c:a libmp3lame -b:a 128k "$work/tone$i.mp3"
    files+=("$work/tone$i.mp3")
  done
fi
if [ ${#files[@]} -eq 0 ]; then
  files=("$here/../../tests/game_media/data/tone.mp3" "$here/../../tests/game_media/data/left.mp3")
fi

# The machine may be shared: its load says how far the figures can be trusted.
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
bench="$build/bench/bench_audio"
"$bench" 0 "$seconds" "${files[@]}"
SDL_AUDIODRIVER=dummy "$bench" 1 "$seconds" "${files[@]}"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" "$bench" 1 "$seconds" "${files[@]}" 2>/dev/null
if command -v valgrind >/dev/null && [ "${CALLGRIND:-0}" = 1 ]; then
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$bench" 0 2 "${files[@]}" >/dev/null 2>&1
  callgrind_annotate "$work/callgrind.out" 2>/dev/null | head -30
fi
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
