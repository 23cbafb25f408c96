#!/usr/bin/env bash
# Installs what is missing, builds, and starts Brevano.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build=${BREVANO_BUILD_DIR:-build}
# The installer's step: on the first run, the staff PINs of the initial data (printed once).
bash scripts/seed-pins.sh
exec "$build/brevano" "$@"
