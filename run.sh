#!/usr/bin/env bash
# Sets up the machine, builds Quorvel and its asset pack, and runs the demo.
# Any arguments are passed to the program (for example /basstime or /fly).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
source "$here/scripts/ccache.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF "${ccache_flags[@]}" >/dev/null
cmake --build "$here/build" -j"$(nproc)"
cd "$here/build"
extra=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "quorvel: no display found, running headless (--headless)" >&2
  extra+=(--headless)
fi
# Without a sound card SDL's dummy driver keeps the music's clock running.
if [ -z "${SDL_AUDIODRIVER:-}" ] && [ ! -e /dev/snd ] && [ -z "${PULSE_SERVER:-}" ] \
   && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]; then
  export SDL_AUDIODRIVER=dummy
fi
exec ./quorvel "$@" "${extra[@]}"
