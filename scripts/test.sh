#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build="${BUILD_DIR:-build}"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600 < /dev/null
# The release, proven on clean Debian systems (mmdebstrap and chroot need root).
if [ "$(id -u)" = 0 ]; then
  bash scripts/release.sh
  bash scripts/release/check-clean-systems.sh
else
  echo "test.sh: not root, so the release's check on clean systems is left out (scripts/release/check-clean-systems.sh)" >&2
fi
