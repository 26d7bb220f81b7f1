#!/bin/sh
# Resident memory of the real program over repeated whole-timeline cycles.
#
#   bench/wholerun/loop_memory.sh [BUILD_DIR] [CYCLES]
#
# Plays the timeline CYCLES times (default 5) in capture mode at one frame
# per second, 160 x 120, and prints each cycle's resident memory and heap in
# use, then cycle N against cycle 1. BUILD_DIR (default build, the README's
# Release build) holds quorvel and the generated pack. Run it once with
# llvmpipe's rasterizer threads (the default) and once with LP_NUM_THREADS=0
# to tell the driver's pools from the program's own memory.
set -eu
build=$(cd "${1:-build}" && pwd)
cycles=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/Quorvel.yip" "$build/Quorvel.mp3" "$work/"
cd "$work"
"$build/quorvel" --headless --mode=160x120x32 --capture=- --fps=1 --loop="$cycles" \
    2>"$work/console.txt" >/dev/null
tr -d '\r' <"$work/console.txt" | grep -a '^cycle ' | awk -v n="$cycles" '
    { print; rss[NR] = $5; heap[NR] = $10 }
    END {
        if (NR < 2) exit 1
        printf "cycle %d against cycle 1: resident %+.1f %%, heap in use %+.1f %%\n", NR,
            100 * (rss[NR] - rss[1]) / rss[1], 100 * (heap[NR] - heap[1]) / heap[1]
    }'
