#!/usr/bin/env bash
# Installs what is needed, builds everything and starts the Setup wizard.
# Arguments are passed to Setup (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec "${BUILD_DIR:-build}/bin/Setup" "$@"
