#!/usr/bin/env bash
# Installs what is missing, builds, and starts Brevano.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build=${BREVANO_BUILD_DIR:-build}
exec "$build/brevano" "$@"
