#!/usr/bin/env bash
# The release's figures:
# - the size of dist/Setup against the game package it carries, and what the
#   release adds to it (launcher, and the self-contained Uninstall, whose
#   installer run time Setup's launcher uses too);
# - how fast "Setup --help" answers on a first start (the run time unpacked
#   into an empty cache) and on later starts, beside the developer build's;
# - a silent install by the release, with an empty and with a filled cache,
#   against the developer build's Setup carrying the very same package.
# Usage: bench/release/run.sh [build dir] [release Setup]   (after scripts/release.sh)
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
release="$(realpath "${2:-dist/Setup}")"
stage="$build/release-stage"
[ -f "$release" ] && [ -d "$stage" ] || { echo "run bash scripts/release.sh first" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The machine may be shared: its load says how far the figures can be trusted.
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

size() { stat -c %s "$1"; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }
# The median of the numbers on standard input, with their range.
summary() { sort -n | awk '{ v[NR] = $1 } END { printf "%s ms (%s-%s ms)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }

# ---- Sizes ----
package=$(size "$stage/game-package.zip")
runtime_packed=$(du -cb "$stage/runtime.zst" | tail -1 | cut -f1)
runtime_unpacked=$(du -sb "$stage/runtime" | cut -f1)
echo "release Setup:            $(mib "$(size "$release")")"
echo "  game package it carries: $(mib "$package") ($(bsdtar -tf "$stage/game-package.zip" | wc -l) entries;" \
     "$(mib "$(du -sb "$stage/game" | cut -f1)") of programs, libraries and plugins before packing, Assets besides)"
echo "  installer run time:      $(mib "$runtime_packed") as zstd frames, $(mib "$runtime_unpacked") unpacked," \
     "$(find "$stage/runtime" -type f | wc -l) files"
echo "  Uninstall it carries:    $(mib "$(size "$stage/Uninstall")") (launcher, the run time, translations;" \
     "Setup's launcher reads the run time from there)"
echo "  overhead over the package: $(mib $(( $(size "$release") - package )))"
echo "developer Setup:          $(mib "$(size "$build/bin/Setup")"), carrying a $(mib "$(size "$build/payload/game-package.zip")") package"

# ---- A home and a cache of its own for every run ----
fresh_home() {
  rm -rf "$work/home"
  mkdir -p "$work/home/home" "$work/home/tmp" "$work/home/run" "$work/home/machine"
  chmod 700 "$work/home/run"
}
fresh_cache() { rm -rf "$work/cache"; mkdir -p "$work/cache"; }
home_env=(HOME="$work/home/home" XDG_DATA_HOME="$work/home/home/.local/share"
          XDG_CONFIG_HOME="$work/home/home/.config" XDG_CACHE_HOME="$work/cache"
          XDG_RUNTIME_DIR="$work/home/run" TMPDIR="$work/home/tmp" TAV_MACHINE_PREFIX="$work/home/machine")
# Started from a command shell, so that help goes to the console.
timed_ms() { # command... -> milliseconds
  local t0; t0=$(date +%s%N)
  env "${home_env[@]}" sh -c '"$@" > /dev/null 2>&1' sh "$@"
  echo $(( ($(date +%s%N) - t0) / 1000000 ))
}

# ---- --help ----
fresh_home
# Rounds interleave the release and the developer build, so that both meet
# the machine in the same state.
first=(); later=(); developer=()
for round in $(seq 10); do
  if [ "$round" -le 5 ]; then fresh_cache; sync; first+=("$(timed_ms "$release" --help)"); fi
  later+=("$(timed_ms "$release" --help)")
  developer+=("$(timed_ms "$build/bin/Setup" --help)")
done
echo "--help, release, first start (empty cache): $(printf '%s\n' "${first[@]}" | summary), 5 rounds"
echo "--help, release, later starts:              $(printf '%s\n' "${later[@]}" | summary), 10 rounds"
echo "--help, developer build:                    $(printf '%s\n' "${developer[@]}" | summary), 10 rounds"

# ---- Silent install of the same package ----
# The developer build's Setup, packed with the release's game package and
# Uninstall in place of its own: the same bytes to write, no launcher.
mapfile -t parts < <(tail -n +2 "$build/packing/Setup.packing")
resources=()
for part in "${parts[@]}"; do
  case "$part" in
    *"=$build/payload/game-package.zip") part="${part%%=*}=$stage/game-package.zip" ;;
    *"=$build/bin/Uninstall") part="${part%%=*}=$stage/Uninstall" ;;
  esac
  resources+=("$part")
done
"$build/tools/tav_rcembed" "$work/Setup.developer" "$(head -1 "$build/packing/Setup.packing")" "${resources[@]}"

install_ms() { # setup, keep cache (yes/no)
  fresh_home
  [ "$2" = yes ] || fresh_cache
  sync; sleep 1
  timed_ms "$1" --silent
}
fresh_cache; timed_ms "$release" --help > /dev/null
cold=(); warm=(); plain=()
for _ in 1 2 3 4 5; do
  cold+=("$(install_ms "$release" no)")
  warm+=("$(install_ms "$release" yes)")
  plain+=("$(install_ms "$work/Setup.developer" yes)")
done
echo "Setup --silent, release, empty cache:  $(printf '%s\n' "${cold[@]}" | summary), 5 rounds"
echo "Setup --silent, release, filled cache: $(printf '%s\n' "${warm[@]}" | summary), 5 rounds"
echo "Setup --silent, developer build:       $(printf '%s\n' "${plain[@]}" | summary), 5 rounds, same package"
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
