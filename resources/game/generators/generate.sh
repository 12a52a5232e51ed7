#!/bin/sh
# Remakes every file under resources/game/Assets from the scripts beside this
# one, then measures the result. The tools come from
#     bash scripts/install-deps.sh --generators
# Usage: generate.sh [output Assets folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../Assets}
# Debian's interpreter: its numpy, scipy and Pillow are the packaged ones.
py=/usr/bin/python3
"$py" "$here/make_sounds.py" "$out"
"$py" "$here/make_music.py" "$out"
"$py" "$here/make_videos.py" "$out"
"$py" "$here/check_assets.py" "$out"
