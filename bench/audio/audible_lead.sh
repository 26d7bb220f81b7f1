#!/bin/sh
# How far the sound output's play position runs ahead of what is heard, on
# a PulseAudio server of the bench's own with a null sink (it plays in real
# time without a sound card), the way a desktop plays the demo's sound.
#
#   bench/audio/audible_lead.sh [BUILD_DIR] [SECONDS]
#   SDL_AUDIODRIVER=alsa bench/audio/audible_lead.sh ...
#
# BUILD_DIR (default build) holds bench/audio/audible_lead_bench; SECONDS
# (default 10) of samples. SDL plays through its PulseAudio driver, or with
# SDL_AUDIODRIVER=alsa through ALSA's PulseAudio plugin (ALSA's ring buffer
# in front of the server, as on a machine where SDL picks ALSA). Installs
# Debian's pulseaudio (and libasound2-plugins for ALSA) the first time
# (scripts/setup.sh). The server runs in a fresh directory and is stopped
# at the end.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
driver=${SDL_AUDIODRIVER:-pulseaudio}
if [ "$driver" = alsa ]; then "$here/scripts/setup.sh" pulseaudio libasound2-plugins
else "$here/scripts/setup.sh" pulseaudio; fi
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
# A server of its own: no configuration read, no other client, no card.
HOME="$work" XDG_RUNTIME_DIR="$work" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
    --load="module-null-sink sink_name=bench" --load="module-native-protocol-unix socket=$work/native auth-anonymous=1" \
    >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do [ -S "$work/native" ] && break; sleep 0.05; done
if [ ! -S "$work/native" ]; then
    echo "audible_lead: the PulseAudio server did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
fi
PULSE_SERVER="unix:$work/native" SDL_AUDIODRIVER=$driver "$build/bench/audio/audible_lead_bench" "$seconds"
