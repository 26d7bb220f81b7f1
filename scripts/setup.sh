#!/usr/bin/env bash
# Installs every Debian package Quorvel needs to build, test and run, or
# only the packages named on the command line (scripts/windows.sh names the
# cross-building ones). Idempotent: packages already present are skipped,
# and apt is not touched at all when nothing is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git ccache
  libsdl2-dev libgl1-mesa-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libmpg123-dev zlib1g-dev libfltk1.3-dev
  libzip-dev libmp3lame-dev libfreetype-dev libpng-dev fonts-dejavu-core
  libcairo2-dev libssl-dev nlohmann-json3-dev libsqlite3-dev libpq-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-dev
  zip unzip python3 valgrind xvfb
  dpkg-dev help2man lintian desktop-file-utils man-db
  chromium postgresql
)
if [ $# -gt 0 ]; then packages=("$@"); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "quorvel: installing ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
