#!/usr/bin/env bash
# Installs, from Debian's packages only, everything Brevano needs to build, run and test.
# Skips what is already installed; runs `apt-get update` once, only when something is missing.
set -euo pipefail

packages=(
  # build
  cmake g++ pkg-config ninja-build lld
  qt6-base-dev qt6-httpserver-dev qt6-websockets-dev qt6-charts-dev qt6-multimedia-dev
  qt6-svg-dev qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools qt6-translations-l10n
  qcoro-qt6-dev qtkeychain-qt6-dev libsqlite3-dev libqrencode-dev libxlsxwriter-dev
  librlottie-dev libcups2-dev libssl-dev googletest libgtest-dev libbenchmark-dev
  libgl-dev libvulkan-dev libqt6opengl6-dev
  # run
  fonts-inter fonts-dejavu-core qt6-qpa-plugins libqt6sql6-sqlite
  # test
  clang-format xvfb xauth x11-utils poppler-utils unzip imagemagick zbar-tools dbus dbus-x11 gnome-keyring libsecret-tools cups iproute2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
