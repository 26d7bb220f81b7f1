#!/usr/bin/env bash
# A valgrind memcheck run of a short headless capture: no invalid read or
# write, no use of uninitialised values, no definite or indirect leak of the
# program's own memory. Mesa, LLVM and SDL internals are suppressed
# (scripts/memcheck.supp). Builds the program without sanitizers in its own
# build directory (valgrind and AddressSanitizer do not mix).
#
#   scripts/memcheck.sh [--frames N] [--build DIR]
#
# Exit status 0 when memcheck found nothing, 1 otherwise (the log is kept in
# DIR/memcheck.log).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
frames=3
build="$here/build-harden-memcheck"
while [ $# -gt 0 ]; do
  case "$1" in
    --frames) frames="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "memcheck.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

source "$here/scripts/ccache.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF "${ccache_flags[@]}" >/dev/null
cmake --build "$build" --target quorvel asset_pack -j2 >/dev/null

# The first N moments of the timeline, one per demo second, at a small size.
times="$(seq -s, 1 "$frames")"
run="$(mktemp -d)"
trap 'rm -rf "$run"' EXIT
cp "$build/Quorvel.yip" "$build/Quorvel.mp3" "$run/"
log="$build/memcheck.log"
start=$(date +%s)
(cd "$run" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  LIBGL_ALWAYS_SOFTWARE=1 \
  valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \
    --errors-for-leak-kinds=definite,indirect --track-origins=no --num-callers=30 \
    --suppressions="$here/scripts/memcheck.supp" --log-file="$log" \
    "$build/quorvel" --headless --mode=160x120x32 --capture=frames --fps=1 --at="$times" >/dev/null 2>&1) && status=0 || status=$?
echo "memcheck: $frames frames in $(( $(date +%s) - start )) s; $(grep -E 'ERROR SUMMARY' "$log" | sed 's/^==[0-9]*== //')"
grep -E "definitely lost|indirectly lost" "$log" | sed 's/^==[0-9]*== /memcheck: /' || true
if [ "$status" -ne 0 ]; then
  echo "memcheck: errors (exit $status), see $log" >&2
  exit 1
fi
