#!/usr/bin/env bash
# Proves a release on clean systems. For each Debian suite named (default:
# bookworm and trixie), builds with mmdebstrap a root file system that holds
# only what every desktop has (the libraries of design.md's "always there"
# list, from the Debian packages below), and inside it, as an ordinary user:
#   1. runs the release's Setup --help twice (first start unpacks the run time),
#   2. Setup --silent, and checks the install folder, launcher entry and output,
#   3. starts the installed game offscreen and waits until its title screen is
#      up (it opens the title music),
#   4. Uninstall --silent, and checks that the folder, the entry and the record
#      are gone, that the uninstaller's temporary copy deleted itself and that
#      the run time left the user's cache (and an earlier release's unused
#      run time went at the first start);
#   5. starts the wizard on an X server (Xvfb of the host) and waits for its
#      window and title;
#   6. Setup --silent with ALSA's library removed: it must refuse, naming it.
#
#   bash scripts/release/check-clean-systems.sh [SUITE...]
#
# Needs root (mmdebstrap, chroot, mounts), Xvfb and xwininfo, and the release (bash
# scripts/release.sh; SETUP=path names another file). Root file systems are
# kept as tar files in $CLEAN_SYSTEMS_CACHE (default ~/.cache/tarvelsoft-clean-systems)
# and made again only when this list of packages changes.
set -euo pipefail
cd "$(dirname "$0")/../.."

setup="$(realpath "${SETUP:-dist/Setup}")"
cache="${CLEAN_SYSTEMS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvelsoft-clean-systems}"
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(bookworm trixie)
[ -f "$setup" ] || { echo "no release at $setup: run bash scripts/release.sh first" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "run as root: mmdebstrap, chroot and mounts need it" >&2; exit 2; }

# What every desktop has: the C and C++ run times, libGL/EGL and the GPU
# drivers' libraries, libX11/libxcb and the X client libraries,
# libwayland-client, libdbus-1, fontconfig and freetype (with a font), ALSA and
# PulseAudio's client libraries. Kept in step with DESKTOP_BASE in make_release.py.
base_packages=(
  libc6 libstdc++6 libgcc-s1
  libgl1 libegl1 libopengl0 libglx0 libgles2 libgbm1 libdrm2
  libx11-6 libx11-xcb1 libxcb1 libxcb-glx0 libxcb-randr0 libxcb-render0 libxcb-shape0 libxcb-shm0
  libxcb-sync1 libxcb-xfixes0 libxcb-xinerama0 libxcb-xinput0 libxcb-xkb1 libxcb-present0 libxcb-dri2-0
  libxcb-dri3-0 libxext6 libxrender1 libxi6 libxfixes3 libxrandr2 libxcursor1 libxinerama1
  libwayland-client0 libdbus-1-3 libfontconfig1 libfreetype6 fonts-dejavu-core
  libasound2 libpulse0
)

mkdir -p "$cache"
list_hash="$(printf '%s\n' "${base_packages[@]}" | sha256sum | cut -c1-12)"

root_filesystem() { # suite -> path of its tar file, made when missing
  local suite="$1" tar="$cache/$1-$list_hash.tar"
  if [ ! -f "$tar" ]; then
    echo "== making the $suite root file system" >&2
    mmdebstrap --quiet --variant=essential --format=tar --include="$(IFS=,; echo "${base_packages[*]}")" \
      "$suite" "$tar.partial" >&2
    mv "$tar.partial" "$tar"
  fi
  echo "$tar"
}

# Runs as the user "player" inside the root file system; prints what it
# checks and ends non-zero at the first failure.
read -r -d '' inside <<'INSIDE' || true
set -u
fail() { echo "FAIL: $*"; exit 1; }
now() { date +%s%N; }
took() { echo "$(( ($(now) - $1) / 1000000 )) ms"; }
cd "$HOME"
dir="$HOME/.local/share/Tarvel Software/Reactorium 1986"

# A run time an earlier release left, which nobody uses: pruned at the first start.
stale="$HOME/.cache/tarvelsoft/runtime/00000000000000000000000000000000"
mkdir -p -m 700 "$HOME/.cache" "$HOME/.cache/tarvelsoft" "$HOME/.cache/tarvelsoft/runtime" "$stale"
printf 00000000000000000000000000000000 > "$stale/.complete"

t=$(now); ./Setup --help > help1.txt 2>&1; code=$?; echo "Setup --help, first start: exit $code, $(took "$t")"
[ $code -eq 0 ] || { cat help1.txt; fail "Setup --help"; }
[ ! -e "$stale" ] || fail "the unused run time of an earlier release is still in the cache"
echo "run time cache: $(du -sh "$HOME/.cache/tarvelsoft/runtime" | cut -f1)"
t=$(now); ./Setup --help > help2.txt 2>&1; echo "Setup --help, later start: exit $?, $(took "$t")"
grep -q "^Avalabile Parameters:" help2.txt || fail "Setup --help printed no help"

t=$(now); ./Setup --silent > setup.txt 2>&1; code=$?; echo "Setup --silent: exit $code, $(took "$t")"
cat setup.txt
[ $code -eq 0 ] || fail "Setup --silent"
grep -q "(!) Installation successfull" setup.txt || fail "no console lines from Setup"
for f in Reactorium libtavaudio.so Uninstall qt.conf lib/libQt6Core.so.6 plugins/platforms/libqxcb.so \
         plugins/platforms/libqwayland-generic.so Assets/Audio/music/menu_theme.mp3; do
  [ -e "$dir/$f" ] || fail "not installed: $f"
done
ls "$HOME/.local/share/applications/"Reactorium*.desktop > /dev/null 2>&1 || fail "no launcher entry"
echo "installed: $(du -sh "$dir" | cut -f1) in $(find "$dir" -type f | wc -l) files"

QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$dir/Reactorium" > game.txt 2>&1 &
game=$!
t=$(now); up=""
for i in $(seq 1 120); do
  if ls -l "/proc/$game/fd" 2>/dev/null | grep -q "menu_theme.mp3"; then up=yes; break; fi
  kill -0 "$game" 2>/dev/null || break
  sleep 0.25
done
[ -n "$up" ] || { cat game.txt; fail "the game's title screen did not come up"; }
echo "game: title screen up after $(took "$t"); Qt from $(grep -m1 libQt6Core "/proc/$game/maps" | sed -E 's/^([^ ]+ +){5}//')"
grep -q "$dir/lib/libQt6Core.so.6" "/proc/$game/maps" || fail "the game did not load its own Qt"
kill "$game"; wait "$game" 2>/dev/null

cp "$dir/Uninstall" "$HOME/Uninstall.copy"
t=$(now); "$dir/Uninstall" --silent > uninstall.txt 2>&1; code=$?
[ $code -eq 0 ] || { cat uninstall.txt; fail "Uninstall --silent: exit $code"; }
for i in $(seq 1 120); do [ -e "$dir" ] || break; sleep 0.25; done
echo "Uninstall --silent: exit $code, folder gone after $(took "$t")"
cat uninstall.txt
[ ! -e "$dir" ] || fail "the install folder is still there"
! ls "$HOME/.local/share/applications/"Reactorium*.desktop > /dev/null 2>&1 || fail "the launcher entry is still there"
for i in $(seq 1 40); do [ -n "$(find /tmp -name uninstaller_temp 2>/dev/null)" ] || break; sleep 0.25; done
[ -z "$(find /tmp -name uninstaller_temp 2>/dev/null)" ] || fail "the uninstaller's temporary copy is still there"
[ ! -e "$HOME/.cache/tarvelsoft" ] || { find "$HOME/.cache/tarvelsoft" -maxdepth 2; fail "the run time is still in the cache"; }
"$HOME/Uninstall.copy" --silent > again.txt 2>&1; code=$?
[ $code -eq 10 ] || { cat again.txt; fail "the record is still there (a second Uninstall exits $code, not 10)"; }
echo "PASS"
INSIDE

# Runs a script of the root file system as "player" in a mount and process
# namespace of its own: /proc shows only its processes, and every mount ends
# with it.
run_inside() { # root, script
  unshare --mount --pid --fork --propagation private sh -c '
    root="$1"
    mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" && mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    exec chroot --userspec=1000:1000 "$root" env -i HOME=/home/player USER=player LOGNAME=player \
      PATH=/usr/bin:/bin LANG=C.UTF-8 /bin/sh "$2"' sh "$1" "$2"
}

# Starts the release's wizard inside the root file system on an X server of
# the host (Xvfb; the chroot reaches it through its abstract socket) and
# waits for its window and title. Prints what it saw; fails when no window.
wizard_window() { # root
  local root="$1" display xvfb inside t0 found=""
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3> "$root/display" > /dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 40); do [ -s "$root/display" ] && break; sleep 0.25; done
  display=":$(cat "$root/display")"
  printf '%s\n' 'cd "$HOME"; DISPLAY='"$display"' ./Setup > wizard.txt 2>&1 & s=$!' \
    'for i in $(seq 1 120); do [ -e stop-wizard ] && break; sleep 0.25; done' \
    'kill -0 $s && echo "still running when closed"; kill $s; cat wizard.txt' > "$root/wizard.sh"
  t0=$(date +%s%N)
  run_inside "$root" /wizard.sh > "$root/wizard.out" 2>&1 &
  inside=$!
  for _ in $(seq 1 100); do
    found="$(DISPLAY="$display" xwininfo -root -tree 2>/dev/null | grep -o '"Reactorium 1986 Installer"')" && break
    sleep 0.25
  done
  echo "wizard on X11: ${found:-no window} after $(( ($(date +%s%N) - t0) / 1000000 )) ms"
  touch "$root/home/player/stop-wizard"
  wait "$inside"
  kill "$xvfb"; wait "$xvfb" 2>/dev/null
  sed 's/^/  /' "$root/wizard.out"
  [ -n "$found" ] && grep -q "still running" "$root/wizard.out"
}

status=0
for suite in "${suites[@]}"; do
  tar="$(root_filesystem "$suite")"
  root="$(mktemp -d /tmp/clean-system-XXXXXX)"
  tar -C "$root" -xf "$tar"
  echo "player:x:1000:1000::/home/player:/bin/sh" >> "$root/etc/passwd"
  echo "player:x:1000:" >> "$root/etc/group"
  install -d -o 1000 -g 1000 -m 0755 "$root/home/player"
  install -o 1000 -g 1000 -m 0755 "$setup" "$root/home/player/Setup"
  printf '%s\n' "$inside" > "$root/check.sh"
  echo "== $suite: $(du -sh "$root" | cut -f1) root file system" \
       "($(find "$root/usr/lib" -name '*.so*' | wc -l) libraries)"
  if ! run_inside "$root" /check.sh; then
    echo "== $suite: FAILED"
    status=1
  fi
  if ! wizard_window "$root"; then
    echo "== $suite: FAILED (the wizard's window did not come up)"
    status=1
  fi
  # A desktop that lacks a library the game needs (here ALSA's) is told so,
  # naming it, before anything is installed.
  rm -f "$root"/usr/lib/x86_64-linux-gnu/libasound.so.2*
  printf '%s\n' 'cd "$HOME"; ./Setup --silent > lacking.txt 2>&1; code=$?; cat lacking.txt; echo "exit $code"' > "$root/lacking.sh"
  lacking="$(run_inside "$root" /lacking.sh)"
  echo "== $suite without libasound.so.2: $(echo "$lacking" | tr '\n' ' ')"
  if ! echo "$lacking" | grep -q "exit 127" || ! echo "$lacking" | grep -q "libasound.so.2"; then
    echo "== $suite: FAILED (no message naming the missing library)"
    status=1
  fi
  rm -rf "$root"
done
exit $status
