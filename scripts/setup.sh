#!/usr/bin/env bash
# Installs the Debian packages Quorvel needs, by what they are for:
#
#   scripts/setup.sh                        # everything: build, run, package, test
#   scripts/setup.sh --for build packaging  # only those groups
#   scripts/setup.sh PACKAGE...             # only the packages named
#
# The groups: build (the program and its pack, and running it), packaging
# (the .deb from a build: scripts/package.sh), package-checks (what the
# package test checks it with), tests (the test toolchain). scripts/windows.sh
# names the cross-building packages itself. Idempotent: packages already
# present are skipped, and apt is not touched at all when nothing is
# missing. With QUORVEL_SETUP_LIST set, the packages asked for are also
# written to that file, one a line (the package test reads what packaging
# asks for).
set -euo pipefail

build=(
  build-essential cmake pkg-config git ccache
  libsdl2-dev libgl1-mesa-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libmpg123-dev zlib1g-dev libfltk1.3-dev
  libzip-dev libmp3lame-dev libfreetype-dev libpng-dev fonts-dejavu-core
  libcairo2-dev libssl-dev nlohmann-json3-dev libsqlite3-dev libpq-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  help2man
)
packaging=(cmake binutils dpkg-dev)
package_checks=(lintian desktop-file-utils man-db)
tests=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-dev
  zip unzip python3 valgrind xvfb
  chromium postgresql
)

packages=("${build[@]}" "${packaging[@]}" "${package_checks[@]}" "${tests[@]}")
if [ "${1:-}" = "--for" ]; then
  shift
  packages=()
  for group in "$@"; do
    case "$group" in
      build) packages+=("${build[@]}") ;;
      packaging) packages+=("${packaging[@]}") ;;
      package-checks) packages+=("${package_checks[@]}") ;;
      tests) packages+=("${tests[@]}") ;;
      *) echo "quorvel: setup: $group: no such group (build, packaging, package-checks, tests)" >&2; exit 2 ;;
    esac
  done
elif [ $# -gt 0 ]; then
  packages=("$@")
fi
if [ -n "${QUORVEL_SETUP_LIST:-}" ]; then printf '%s\n' "${packages[@]}" >>"$QUORVEL_SETUP_LIST"; fi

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
