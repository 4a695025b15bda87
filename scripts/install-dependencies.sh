#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the program need.
# Idempotent and non-interactive; runs as root, or through sudo otherwise.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config make git
  qt6-base-dev qt6-base-dev-tools qt6-httpserver-dev qt6-websockets-dev
  qt6-qpa-plugins libgl1-mesa-dev libxkbcommon-dev
  qt6-multimedia-dev libespeak-ng-dev espeak-ng-data flite1-dev
  qcoro-qt6-dev nlohmann-json3-dev libsimdjson-dev libicu-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth fonts-dejavu-core dbus-daemon at-spi2-core python3-pyatspi
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us flite
  fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  desktop-file-utils appstream-util dpkg-dev
  clang-14 libclang-rt-14-dev clang-format-14
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
