#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build=${BREVANO_BUILD_DIR:-build}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
cd "$build"
# A test that fails is run once more before it counts as failed: two tests have been seen to miss a
# deadline once each under a fully loaded machine; each failure is still printed.
# Whatever a test starts (discovery broadcasts, update checks, host name lookups), the suite must
# reach nothing past loopback. Where it can (as root: CI), it runs in a network namespace of its
# own whose one interface is loopback; elsewhere it runs as it is, its tests sending only to
# 127.0.0.1 and ::1.
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && command -v ip >/dev/null &&
  unshare --net true 2>/dev/null; then
  echo "Running the suite in a network namespace with loopback only"
  exec unshare --net sh -c 'ip link set lo up && exec ctest --output-on-failure --repeat until-pass:2 -j"$(nproc)"'
fi
echo "Running the suite in the machine's own network (no network namespace here)"
ctest --output-on-failure --repeat until-pass:2 -j"$(nproc)"
