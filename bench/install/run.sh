#!/usr/bin/env bash
# A silent install of a package shaped like the real game package (37
# entries, about 680 MB compressed and 716 MB unpacked, mostly incompressible
# video), timed side by side with copying the same ZIP and unpacking it with
# bsdtar; Setup's peak memory; and how fast "Setup --help" answers with that
# package embedded.
# Usage: bench/install/run.sh [build dir]   (after scripts/build.sh)
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The machine may be shared: its load says how far the figures can be trusted.
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# ---- The package: the game, nine libraries, twenty sounds, seven videos ----
pkg="$work/package"
mkdir -p "$pkg/Assets/Audio/keyboard" "$pkg/Assets/Audio/music" "$pkg/Assets/Video/cameras"
noise() { head -c "$2" /dev/urandom > "$1"; }
# Libraries compress to about half: noise followed by as many zero bytes.
library() { { head -c $(($2 / 2)) /dev/urandom; head -c $(($2 - $2 / 2)) /dev/zero; } > "$1"; }
cp "$build/bin/Reactorium" "$pkg/Reactorium"
for lib in avutil-55 avcodec-57 avformat-57 avfilter-6 avdevice-57 swresample-2 swscale-4 postproc-54; do
  library "$pkg/lib$lib.so" 9000000
done
library "$pkg/libtavaudio.so" 1200000
for s in beep pc_noise pc_startup reactor-off reactor-on reactor_boom saved task_complete; do
  noise "$pkg/Assets/Audio/$s.mp3" 300000
done
for k in 1 2 3 4 5 6 7 8; do noise "$pkg/Assets/Audio/keyboard/key$k.mp3" 20000; done
for m in end_theme menu_theme track_prepare_new track_winner_day; do
  noise "$pkg/Assets/Audio/music/$m.mp3" 5000000
done
for c in cam_1 cam_2 cam_2_abandoned cam_3 cam_3_closed cam_4 cam_4_boom; do
  noise "$pkg/Assets/Video/cameras/$c.mp4" 86800000
done
sources=()
for f in "$pkg"/*; do sources+=("$(basename "$f")=$f"); done
"$build/tools/tav_mkpayload" --output "$work/game.zip" "${sources[@]}"
entries=$(bsdtar -tf "$work/game.zip" | wc -l)
unpacked=$(du -sb --apparent-size "$pkg" | cut -f1)
rm -rf "$pkg"
echo "package: $entries entries, $(stat -c %s "$work/game.zip") bytes compressed, $unpacked bytes unpacked"

# ---- Setup carrying it ----
resources=(LOCALIZATIONS="$build/localizations/setup.zip"
           RC270A2F0E5C44820AB5E4419167B3486="$work/game.zip"
           R9E9F74891C904684B525D913031D94F1="$build/bin/Uninstall"
           R58E33364847B4ED5A99F20273D25699A="$source_dir/resources/licence/licence.txt"
           APPLOGO="$source_dir/resources/wizard/applogo.png")
[ -f "$source_dir/resources/fonts/SegoeIcons.ttf" ] && resources+=(FONT_SEGOE="$source_dir/resources/fonts/SegoeIcons.ttf")
"$build/tools/tav_rcembed" "$work/Setup" "$build/raw/Setup" "${resources[@]}"

# A home of its own for every run, so each install starts from nothing.
fresh_home() {
  rm -rf "$work/home"
  mkdir -p "$work/home/home" "$work/home/tmp" "$work/home/run" "$work/home/machine"
  chmod 700 "$work/home/run"
}
home_env=(HOME="$work/home/home" XDG_DATA_HOME="$work/home/home/.local/share"
          XDG_CONFIG_HOME="$work/home/home/.config" XDG_CACHE_HOME="$work/home/home/.cache"
          XDG_STATE_HOME="$work/home/home/.local/state" XDG_RUNTIME_DIR="$work/home/run"
          TMPDIR="$work/home/tmp" TAV_MACHINE_PREFIX="$work/home/machine")
# Nothing left to write from the run before, and a moment for the disk.
settle() { sync; sleep 1; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }

# ---- Help with the package embedded ----
# From a command shell, so that the help goes to the console; the shell's own
# start is measured alone and taken off.
help_ms() {
  ( export "${home_env[@]}"
    fresh_home
    sh -c '"$0" --help > /dev/null; exit $?' "$1"
    settle
    local t0 t1 t2 t3
    t0=$(date +%s%N)
    for _ in $(seq 20); do sh -c '"$0" --help > /dev/null; exit $?' "$1"; done
    t1=$(date +%s%N)
    for _ in $(seq 20); do sh -c '"$0" > /dev/null; exit $?' /bin/true; done
    t2=$(date +%s%N)
    awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN { printf "%.1f ms (%.1f ms with the shell)", (2 * b - a - c) / 20e6, (b - a) / 20e6 }' )
}
echo "Setup --help with the 680 MB package: $(help_ms "$work/Setup"); with the build's own package: $(help_ms "$build/bin/Setup") (target < 50 ms)"

# Both sides start with nothing waiting to be written, and are timed as
# wall clock (the figure that counts) and as CPU seconds of the process and
# its children (steadier on a machine that others share).
anchor() {
  rm -rf "$work/anchor"; mkdir -p "$work/anchor/x"
  settle
  local t0 t1 t2
  t0=$(date +%s%N)
  /usr/bin/time -f "%U %S" -o "$work/cpu-copy" cp "$work/game.zip" "$work/anchor/game.zip"
  t1=$(date +%s%N)
  /usr/bin/time -f "%U %S" -o "$work/cpu-bsdtar" bsdtar -xf "$work/anchor/game.zip" -C "$work/anchor/x"
  t2=$(date +%s%N)
  local cpu
  cpu=$(cat "$work/cpu-copy" "$work/cpu-bsdtar" | awk '{ s += $1 + $2 } END { printf "%.2f", s }')
  echo "$(seconds "$t0" "$t1") $(seconds "$t1" "$t2") $(seconds "$t0" "$t2") $cpu"
  rm -rf "$work/anchor"
}

install() {
  fresh_home
  settle
  local t0 t1
  t0=$(date +%s%N)
  env "${home_env[@]}" /usr/bin/time -f "%M %U %S" -o "$work/peak" "$work/Setup" --silent
  t1=$(date +%s%N)
  local installed peak cpu
  installed=$(find "$work/home/home/.local/share/Tarvel Software/Reactorium 1986" -type f | wc -l)
  read -r peak cpu < <(awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$work/peak")
  echo "$(seconds "$t0" "$t1") $peak $installed $cpu"
}

# Warm both paths once, then alternate them so that neither always runs
# with the other's data in the page cache.
anchor > /dev/null
install > /dev/null
rounds=7
ratios=(); cpu_ratios=()
for round in $(seq $rounds); do
  read -r copy bsd total anchor_cpu < <(anchor)
  read -r setup peak files setup_cpu < <(install)
  ratio=$(awk -v s="$setup" -v a="$total" 'BEGIN { printf "%.2f", s / a }')
  cpu_ratio=$(awk -v s="$setup_cpu" -v a="$anchor_cpu" 'BEGIN { printf "%.2f", s / a }')
  ratios+=("$ratio"); cpu_ratios+=("$cpu_ratio")
  echo "round $round: copy $copy s + bsdtar $bsd s = $total s ($anchor_cpu s CPU);" \
       "Setup --silent $setup s ($setup_cpu s CPU, $files files, peak RSS $peak KiB); ratio $ratio (CPU $cpu_ratio)"
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
echo "median ratio: $(median "${ratios[@]}") wall clock, $(median "${cpu_ratios[@]}") CPU (target <= 1.0); peak RSS target < 65536 KiB"
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
