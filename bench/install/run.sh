#!/usr/bin/env bash
# What a user waits for: the whole "Setup --silent" process, start to exit
# (all five steps, the launchers and the record), against copying the same
# ZIP and unpacking it with bsdtar into a fresh folder, on several package
# shapes; Setup's peak memory; and the start-up figures (Setup --help, the
# wizard's first frame, the game's title screen). bench/README.md says how
# the figures are taken and how to read them.
#
# Usage: bench/install/run.sh [build dir] [--shapes "spec media 100mb 2gb small"]
#                             [--rounds N] [--cold] [--no-startup]
#   TAV_BENCH_CACHE=DIR keeps the encoded audio and video between runs.
# Exit status: 0 when every shape meets its targets with a steady spread,
# 1 when one misses a target, 2 when the figures are too unsteady to judge.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build="$source_dir/build"
shapes="spec media 100mb 2gb small"
rounds=5
cold=0
startup=1
while [ $# -gt 0 ]; do
  case "$1" in
    --shapes) shapes="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --cold) cold=1; shift ;;
    --no-startup) startup=0; shift ;;
    -*) echo "unknown option $1" >&2; exit 64 ;;
    *) build="$(cd "$1" && pwd)"; shift ;;
  esac
done

# Targets: Setup at most this share of cp + bsdtar, its peak memory, the
# start-up times.
target_ratio=0.60
target_peak_kib=65536
target_help_ms=50
target_wizard_ms=500
target_game_ms=1000
# A round-to-round spread (largest minus smallest ratio, over the median)
# beyond this says the machine was too busy for the figures to mean much.
steady_spread=0.20

for tool in bsdtar unshare sync dd; do
  command -v "$tool" > /dev/null || { echo "missing tool: $tool (bash scripts/install-deps.sh)" >&2; exit 64; }
done
bench_run="$build/bench/bench_run"
[ -x "$bench_run" ] || { echo "build first: bash scripts/build.sh" >&2; exit 64; }

work="$(mktemp -d "${TMPDIR:-/tmp}/tav-bench-install.XXXXXX")"
cache="${TAV_BENCH_CACHE:-$work/cache}"
mkdir -p "$cache"
trap 'rm -rf "$work"' EXIT

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory," \
     "$(df -h --output=fstype "$work" | tail -1 | tr -d ' ') file system; load average at start: $(load)"

# ---- The environment of every run ----

# Each Setup run in a PID namespace of its own: no process of anyone else on
# the machine (a game named Reactorium, say) is seen, waited for or ended.
# Both sides run the same way, and bench_run, the namespace's first process,
# takes the time inside it.
namespace=(unshare --pid --fork --mount-proc)
if ! "${namespace[@]}" true 2> /dev/null; then
  namespace=(unshare --user --map-root-user --pid --fork --mount-proc)
  "${namespace[@]}" true || { echo "cannot make a PID namespace here" >&2; exit 64; }
fi

# A fontconfig of its own, with its cache here: the icon-font step refreshes
# a cache, and must not write into the machine's (as root, /var/cache).
mkdir -p "$work/fontconfig-cache"
cat > "$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <cachedir>$work/fontconfig-cache</cachedir>
</fontconfig>
EOF
FONTCONFIG_FILE="$work/fonts.conf" fc-cache > /dev/null 2>&1 || true

home="$work/home"
install_dir="$home/home/.local/share/Tarvel Software/Reactorium 1986"
run_env=(HOME="$home/home" XDG_DATA_HOME="$home/home/.local/share" XDG_CONFIG_HOME="$home/home/.config"
         XDG_CACHE_HOME="$home/home/.cache" XDG_STATE_HOME="$home/home/.local/state" XDG_RUNTIME_DIR="$home/run"
         TMPDIR="$home/tmp" TAV_MACHINE_PREFIX="$home/machine" FONTCONFIG_FILE="$work/fonts.conf"
         DISPLAY= WAYLAND_DISPLAY= DBUS_SESSION_BUS_ADDRESS=disabled: SDL_AUDIODRIVER=dummy)
fresh_home() {
  rm -rf "$home"
  mkdir -p "$home/home" "$home/tmp" "$home/run" "$home/machine"
  chmod 700 "$home/run" "$home/tmp"
}
in_namespace() { "${namespace[@]}" env "${run_env[@]}" "$@"; }

# Before every timed run, the same for both sides:
# - nothing of the run before waits to be written (each run's output is
#   deleted at once, so its data is dropped rather than written);
# - the memory the run writes into is in one state: this machine is a
#   virtual one whose free memory goes back to the host, and a write into
#   memory never used since costs ten times one into memory a deleted file
#   just freed (700 MB: 1.5 s against 0.16 s of system time). So a scratch
#   file as large as the larger side's writes is written and deleted first;
# - with --cold, the input is not in the page cache.
settle() { # input bytes
  sync
  dd if=/dev/zero of="$work/scratch" bs=1M count=$(($2 / 1048576 + 64)) status=none
  rm -f "$work/scratch"
  [ "$cold" = 1 ] && dd if="$1" iflag=nocache count=0 status=none
  return 0
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
minimum() { printf '%s\n' "$@" | sort -g | head -1; }
maximum() { printf '%s\n' "$@" | sort -g | tail -1; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
range_ms() { echo "$(calc "%.0f" "$(minimum "$@") * 1000")-$(calc "%.0f" "$(maximum "$@") * 1000")"; }

status=0
judge() { # ok steady: sets the verdict, and the exit status
  if [ "$1" != 1 ]; then
    verdict=FAIL; status=1
  elif [ "$2" != 1 ]; then
    verdict="pass, but UNSTEADY (too busy a machine to trust)"
    if [ "$status" = 0 ]; then status=2; fi
  else
    verdict=PASS
  fi
}

# ---- Start-up ----

startup_figures() { # setup with the 680 MB package
  local setup="$1" i t c u s help=() help_cpu=() shell=() wizard=() wizard_cpu=() game=() game_cpu=()
  fresh_home
  # From a command shell, so that the help goes to the console: the shell's
  # own start, timed the same way, is taken off.
  for i in $(seq 21); do
    read -r t u s _ < <(in_namespace "$bench_run" time -- sh -c '"$0" --help > /dev/null' "$setup")
    [ "$i" -gt 1 ] && help+=("$t") && help_cpu+=("$(calc "%.4f" "$u + $s")")
    read -r t _ < <(in_namespace "$bench_run" time -- sh -c '"$0" > /dev/null' /bin/true)
    [ "$i" -gt 1 ] && shell+=("$t")
  done
  # First frame: Qt's repaint manager reports each flush of a window's
  # contents to the window system; the wizard's first one is its first
  # frame. The game's first frames show the terminal's scan line; the title
  # screen is the first flush after its colour bars (Label56 and on) are
  # first marked for painting.
  local paint=(QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.widgets.painting=true")
  for i in $(seq 6); do
    fresh_home
    read -r t c < <(in_namespace "${paint[@]}" "$bench_run" first-frame Flushing 30 -- "$setup" || echo 999 999)
    [ "$i" -gt 1 ] && wizard+=("$t") && wizard_cpu+=("$c")
    read -r t c < <(in_namespace "${paint[@]}" "$bench_run" first-frame Flushing 30 'name="Label56"' -- "$build/bin/Reactorium" || echo 999 999)
    [ "$i" -gt 1 ] && game+=("$t") && game_cpu+=("$c")
  done
  local help_ms wizard_ms game_ms ok net=()
  for i in "${!help[@]}"; do net+=("$(calc "%.4f" "${help[$i]} - ${shell[$i]}")"); done
  help_ms=$(calc "%.1f" "($(median "${help[@]}") - $(median "${shell[@]}")) * 1000")
  wizard_ms=$(calc "%.0f" "$(median "${wizard[@]}") * 1000")
  game_ms=$(calc "%.0f" "$(median "${game[@]}") * 1000")
  ok=$(calc "%d" "$help_ms < $target_help_ms && $wizard_ms < $target_wizard_ms && $game_ms < $target_game_ms")
  judge "$ok" 1
  echo "start-up (medians with ranges, wall clock with CPU seconds; load $(load)):" \
       "Setup --help $help_ms ms (range $(range_ms "${net[@]}") ms over 20; $(calc "%.0f" "$(median "${help_cpu[@]}") * 1000") ms CPU; target < $target_help_ms)," \
       "wizard's first frame $wizard_ms ms (range $(range_ms "${wizard[@]}") ms over 5; $(calc "%.0f" "$(median "${wizard_cpu[@]}") * 1000") ms CPU; < $target_wizard_ms)," \
       "game's title screen $game_ms ms (range $(range_ms "${game[@]}") ms over 5; $(calc "%.0f" "$(median "${game_cpu[@]}") * 1000") ms CPU; < $target_game_ms): $verdict"
}

# ---- Package shapes ----

lib_dir=/usr/lib/x86_64-linux-gnu
noise() { head -c "$2" /dev/urandom > "$1"; }
# A stand-in library that compresses to about half: noise, then zeros.
half_noise() { { head -c $(($2 / 2)) /dev/urandom; head -c $(($2 - $2 / 2)) /dev/zero; } > "$1"; }
ffmpeg_libs=(avutil-55 avcodec-57 avformat-57 avfilter-6 avdevice-57 swresample-2 swscale-4 postproc-54)
sounds=(beep pc_noise pc_startup reactor-off reactor-on reactor_boom saved task_complete)
music=(end_theme menu_theme track_prepare_new track_winner_day)
cameras=(cam_1 cam_2 cam_2_abandoned cam_3 cam_3_closed cam_4 cam_4_boom)

tree_folders() {
  mkdir -p "$1/Assets/Audio/keyboard" "$1/Assets/Audio/music" "$1/Assets/Video/cameras"
  cp "$build/bin/Reactorium" "$1/Reactorium"
  cp "$build/bin/libtavaudio.so" "$1/libtavaudio.so"
}

# The package as it is described: 37 entries, about 680 MB packed, with
# noise for media (which deflate stores as it is).
tree_spec() {
  local dir="$1" lib s k m c
  tree_folders "$dir"
  for lib in "${ffmpeg_libs[@]}"; do half_noise "$dir/lib$lib.so" 9000000; done
  for s in "${sounds[@]}"; do noise "$dir/Assets/Audio/$s.mp3" 300000; done
  for k in 1 2 3 4 5 6 7 8; do noise "$dir/Assets/Audio/keyboard/key$k.mp3" 20000; done
  for m in "${music[@]}"; do noise "$dir/Assets/Audio/music/$m.mp3" 5000000; done
  for c in "${cameras[@]}"; do noise "$dir/Assets/Video/cameras/$c.mp4" 86800000; done
}

# Real encoded media, made once with ffmpeg (kept in the cache): MP3 sounds
# and H.264 camera feeds whose deflate streams are Huffman-coded, as real
# media are.
encode_media() {
  command -v ffmpeg > /dev/null || { echo "missing tool: ffmpeg (bash scripts/install-deps.sh --generators)" >&2; exit 64; }
  local sources=(testsrc2 mandelbrot life cellauto smptehdbars rgbtestsrc yuvtestsrc) i c s
  for i in "${!cameras[@]}"; do
    c="$cache/${cameras[$i]}.mp4"
    [ -s "$c" ] && continue
    echo "  encoding $c ..."
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "${sources[$i]}=size=1280x720:rate=30" \
      -vf "noise=alls=18:allf=t+u" -t 17.4 -c:v libx264 -preset ultrafast -b:v 40M -pix_fmt yuv420p "$c.part.mp4"
    mv "$c.part.mp4" "$c"
  done
  encode_sound() { # name seconds
    [ -s "$cache/$1.mp3" ] && return 0
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=$((200 + RANDOM % 800)):duration=$2" \
      -f lavfi -i "anoisesrc=duration=$2:amplitude=0.2:seed=$RANDOM" -filter_complex amix=inputs=2 \
      -c:a libmp3lame -b:a 128k "$cache/$1.part.mp3"
    mv "$cache/$1.part.mp3" "$cache/$1.mp3"
  }
  for s in "${sounds[@]}"; do encode_sound "$s" 19; done
  for k in 1 2 3 4 5 6 7 8; do encode_sound "key$k" 1.2; done
  for s in "${music[@]}"; do encode_sound "$s" 312; done
}

# A camera feed of about the given size, cut from or looped over the
# encoded one without re-encoding.
camera_of_size() { # source bytes out
  local size duration
  size=$(stat -c %s "$1")
  duration=$(calc "%.3f" "17.4 * $2 / $size")
  ffmpeg -nostdin -loglevel error -y -stream_loop -1 -i "$1" -t "$duration" -c copy "$3"
}

# Encoded media and the real FFmpeg libraries of this machine; the camera
# feeds sized so that the whole package unpacks to about total bytes
# (0: as encoded).
tree_media() { # dir total
  local dir="$1" total="$2" lib real s k m c others camera
  encode_media
  tree_folders "$dir"
  for lib in "${ffmpeg_libs[@]}"; do
    real=$(ls "$lib_dir/lib${lib%-*}.so."[0-9]* 2> /dev/null | head -1 || true)
    if [ -n "$real" ]; then cp -L "$real" "$dir/lib$lib.so"; else half_noise "$dir/lib$lib.so" 9000000; fi
  done
  for s in "${sounds[@]}"; do cp "$cache/$s.mp3" "$dir/Assets/Audio/$s.mp3"; done
  for k in 1 2 3 4 5 6 7 8; do cp "$cache/key$k.mp3" "$dir/Assets/Audio/keyboard/key$k.mp3"; done
  for m in "${music[@]}"; do cp "$cache/$m.mp3" "$dir/Assets/Audio/music/$m.mp3"; done
  others=$(du -sb --apparent-size "$dir" | cut -f1)
  for c in "${cameras[@]}"; do
    if [ "$total" = 0 ]; then cp "$cache/$c.mp4" "$dir/Assets/Video/cameras/$c.mp4"
    else camera_of_size "$cache/$c.mp4" $(( (total - others) / 7 )) "$dir/Assets/Video/cameras/$c.mp4"; fi
  done
}

# 5,000 small files (200 B to 64 KiB) in 50 folders, cut from this
# machine's libraries and texts, so they deflate as real files do.
tree_small() {
  local dir="$1"
  tree_folders "$dir"
  /usr/bin/python3 - "$dir" "$lib_dir" <<'EOF'
import os, random, sys
root, libs = sys.argv[1], sys.argv[2]
corpus = b""
for name in sorted(os.listdir(libs)):
    path = os.path.join(libs, name)
    if name.startswith("libav") and os.path.isfile(path):
        corpus += open(path, "rb").read()
for base, _, files in os.walk("/usr/share/common-licenses"):
    for name in files:
        corpus += open(os.path.join(base, name), "rb").read()
rng = random.Random(1986)
for folder in range(50):
    path = os.path.join(root, "Assets", "Data", "d%02d" % folder)
    os.makedirs(path, exist_ok=True)
    for n in range(100):
        size = int(200 * (65536 / 200) ** rng.random())
        at = rng.randrange(0, len(corpus) - size)
        with open(os.path.join(path, "f%04d.bin" % (folder * 100 + n)), "wb") as f:
            f.write(corpus[at:at + size])
EOF
}

# The package and a Setup that carries it.
make_shape() { # shape
  local shape="$1" dir="$work/tree-$1" sources=() f
  rm -rf "$dir"; mkdir -p "$dir"
  case "$shape" in
    spec) tree_spec "$dir" ;;
    media) tree_media "$dir" 0 ;;
    100mb) tree_media "$dir" 100000000 ;;
    2gb) tree_media "$dir" 2000000000 ;;
    small) tree_small "$dir" ;;
    *) echo "unknown shape $shape" >&2; exit 64 ;;
  esac
  for f in "$dir"/*; do sources+=("$(basename "$f")=$f"); done
  "$build/tools/tav_mkpayload" --output "$work/$shape.zip" "${sources[@]}"
  rm -rf "$dir"
  local resources=(LOCALIZATIONS="$build/localizations/setup.zip"
                   RC270A2F0E5C44820AB5E4419167B3486="$work/$shape.zip"
                   R9E9F74891C904684B525D913031D94F1="$build/bin/Uninstall"
                   R58E33364847B4ED5A99F20273D25699A="$source_dir/resources/licence/licence.txt"
                   APPLOGO="$source_dir/resources/wizard/applogo.png")
  [ -f "$source_dir/resources/fonts/SegoeIcons.ttf" ] && resources+=(FONT_SEGOE="$source_dir/resources/fonts/SegoeIcons.ttf")
  "$build/tools/tav_rcembed" "$work/Setup-$shape" "$build/raw/Setup" "${resources[@]}"
}

# ---- The two sides ----

anchor_dir="$work/anchor"
# cp and bsdtar into a fresh folder: bench_run's figures, the exit status
# replaced by "incomplete" when not every entry came out.
anchor_side() { # zip list
  rm -rf "$anchor_dir"; mkdir -p "$anchor_dir/x"
  settle "$1" "$written"
  local wall user sys peak rc
  read -r wall user sys peak rc < <(in_namespace "$bench_run" time -- \
    cp "$1" "$anchor_dir/game.zip" ';;' bsdtar -xf "$anchor_dir/game.zip" -C "$anchor_dir/x")
  [ "$rc" = 0 ] && [ "$(find "$anchor_dir/x" -type f | wc -l)" != "$(wc -l < "$2")" ] && rc=incomplete
  echo "$wall $user $sys $peak $rc"
}

# The install happened: every entry is there with the package's total size,
# and so is the uninstaller.
check_install() { # list unpacked
  local missing bytes
  missing=$(while IFS= read -r entry; do [ -f "$install_dir/$entry" ] || echo "$entry"; done < "$1" | head -3)
  [ -z "$missing" ] || { echo "install incomplete, missing: $missing" >&2; return 1; }
  [ -x "$install_dir/Uninstall" ] || { echo "install incomplete: no Uninstall" >&2; return 1; }
  bytes=$(while IFS= read -r entry; do printf '%s\0' "$install_dir/$entry"; done < "$1" \
          | du -cb --apparent-size --files0-from=- | tail -1 | cut -f1)
  [ "$bytes" = "$2" ] || { echo "install holds $bytes bytes of the package's $2" >&2; return 1; }
}

# Setup --silent in a fresh home: bench_run's figures, the exit status
# replaced by "incomplete" when the install is not all there.
setup_side() { # setup list unpacked [keep]
  fresh_home
  settle "$1" "$written"
  local wall user sys peak rc
  read -r wall user sys peak rc < <(in_namespace "$bench_run" time -- "$1" --silent)
  [ "$rc" = 0 ] && ! check_install "$2" "$3" && rc=incomplete
  [ -n "${4:-}" ] || rm -rf "$home"
  echo "$wall $user $sys $peak $rc"
}

measure_shape() { # shape
  local shape="$1" zip="$work/$1.zip" setup="$work/Setup-$1" list="$work/list"
  bsdtar -tf "$zip" | grep -v '/$' | sed 's|\\|/|g' > "$list"
  local entries unpacked
  entries=$(wc -l < "$list")
  unpacked=$(bsdtar -tvf "$zip" | awk '{ s += $5 } END { print s }')
  # What the busier side (cp + bsdtar) writes.
  written=$(($(stat -c %s "$zip") + unpacked))
  echo "shape $shape: $entries entries, $(stat -c %s "$zip") bytes packed, $unpacked bytes unpacked"

  # Once untimed, to warm the page cache alike, and to compare the install
  # with what bsdtar unpacks, byte for byte.
  local a s
  read -r _ _ _ _ a < <(anchor_side "$zip" "$list")
  read -r _ _ _ _ s < <(setup_side "$setup" "$list" "$unpacked" keep)
  if [ "$a" != 0 ] || [ "$s" != 0 ]; then echo "  warm-up failed: cp+bsdtar $a, Setup $s" >&2; status=1; return; fi
  diff -rq "$anchor_dir/x" "$install_dir" | grep -v "^Only in $install_dir: Uninstall" > "$work/diff" || true
  if [ -s "$work/diff" ]; then echo "  the install differs from bsdtar's unpacking:" >&2; head -5 "$work/diff" >&2; status=1; return; fi
  rm -rf "$anchor_dir" "$home"

  local ratios=() cpu_ratios=() setup_times=() anchor_times=() peaks=() round
  local a_wall a_user a_sys a_rc s_wall s_user s_sys s_peak s_rc
  for round in $(seq "$rounds"); do
    # Alternate which side goes first, so neither always follows the other.
    if [ $((round % 2)) = 1 ]; then
      read -r a_wall a_user a_sys _ a_rc < <(anchor_side "$zip" "$list")
      read -r s_wall s_user s_sys s_peak s_rc < <(setup_side "$setup" "$list" "$unpacked")
    else
      read -r s_wall s_user s_sys s_peak s_rc < <(setup_side "$setup" "$list" "$unpacked")
      read -r a_wall a_user a_sys _ a_rc < <(anchor_side "$zip" "$list")
    fi
    rm -rf "$anchor_dir"
    if [ "$a_rc" != 0 ] || [ "$s_rc" != 0 ]; then
      echo "  round $round failed: cp+bsdtar $a_rc, Setup $s_rc" >&2; status=1; return
    fi
    ratios+=("$(calc "%.3f" "$s_wall / $a_wall")")
    cpu_ratios+=("$(calc "%.3f" "($s_user + $s_sys) / ($a_user + $a_sys)")")
    setup_times+=("$s_wall"); anchor_times+=("$a_wall"); peaks+=("$s_peak")
    echo "  round $round (load $(load)): cp+bsdtar $(calc "%.3f" "$a_wall") s ($(calc "%.2f" "$a_user + $a_sys") s CPU)," \
         "Setup --silent $(calc "%.3f" "$s_wall") s ($(calc "%.2f" "$s_user + $s_sys") s CPU, peak $((s_peak / 1024)) MiB);" \
         "ratio ${ratios[-1]} (CPU ${cpu_ratios[-1]})"
  done
  local med lo hi spread peak ok steady
  med=$(median "${ratios[@]}"); lo=$(minimum "${ratios[@]}"); hi=$(maximum "${ratios[@]}")
  spread=$(calc "%.2f" "($hi - $lo) / $med")
  peak=$(maximum "${peaks[@]}")
  ok=$(calc "%d" "$med <= $target_ratio && $peak <= $target_peak_kib")
  steady=$(calc "%d" "$spread <= $steady_spread")
  judge "$ok" "$steady"
  echo "$shape: ratio median $med (range $lo-$hi, spread $(calc "%.0f" "$spread * 100") %; CPU ratio median $(median "${cpu_ratios[@]}"));" \
       "Setup $(calc "%.3f" "$(median "${setup_times[@]}")") s, cp+bsdtar $(calc "%.3f" "$(median "${anchor_times[@]}")") s;" \
       "peak $((peak / 1024)) MiB; load $(load): $verdict"
}

for shape in $shapes; do
  if [ "$shape" = 2gb ]; then
    free_gib=$(df --output=avail -B1G "$work" | tail -1 | tr -d ' ')
    if [ "$free_gib" -lt 12 ]; then echo "2gb: skipped, $free_gib GiB free where 12 are needed"; continue; fi
  fi
  make_shape "$shape"
  [ "$shape" = spec ] && [ "$startup" = 1 ] && startup_figures "$work/Setup-spec"
  measure_shape "$shape"
  rm -f "$work/$shape.zip" "$work/Setup-$shape"
done
echo "load average at end: $(load)"
exit "$status"
