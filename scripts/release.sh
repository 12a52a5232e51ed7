#!/usr/bin/env bash
# Makes a release: dist/Setup, one file that installs the game on a fresh
# Linux desktop (see the README's "Releases"). Builds with scripts/build.sh
# into ${BUILD_DIR:-build} (CMAKE_BUILD_TYPE=Release for a fully optimised
# build), then packs the programs with the libraries a desktop lacks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --release
bash scripts/build.sh
/usr/bin/python3 scripts/release/make_release.py "${BUILD_DIR:-build}" dist
