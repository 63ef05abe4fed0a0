#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Runs apt-get update only when something is missing. With --test it also installs what only the
# tests need (a window manager for the screenshot run under Xvfb); ./run never asks for those.
set -euo pipefail
PKGS=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-charts-dev qt6-multimedia-dev libqt6opengl6-dev libgl-dev libxkbcommon-dev
  libsqlite3-dev nettle-dev zlib1g-dev libdivsufsort-dev
  libgtest-dev libgmock-dev libbenchmark-dev libbz2-dev
  python3-xlrd poppler-utils
  clang libclang-rt-14-dev
  xvfb xauth fonts-dejavu-core
  libxcb1-dev libxcb-xtest0-dev  # the X tests ask the X server where a frame stands and click through it
  qt6-translations-l10n qt6-svg-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad xdg-utils
)
TEST_PKGS=(openbox tzdata)  # tzdata: tests of dates on the days the clocks change run in Europe/Bratislava
if [ "${1:-}" = "--test" ]; then
  PKGS+=("${TEST_PKGS[@]}")
fi
missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages need root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
