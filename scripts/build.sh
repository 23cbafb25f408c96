#!/usr/bin/env bash
# Configures and builds Brevano into ./build (or $BREVANO_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BREVANO_BUILD_DIR:-build}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# A compiler cache, when the machine has one, for developers' repeated builds.
command -v ccache >/dev/null && generator+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/CMakeCache.txt" ]; then
  # A fresh folder is built whole, in batches (see cmake/Brevano.cmake): several times quicker.
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANO_WERROR=ON \
    -DBREVANO_UNITY_BUILD=ON
fi
cmake --build "$build" -j"$(nproc)"
