#!/bin/sh
# Time of a whole-timeline capture to PNG files against the same capture as
# raw frames thrown away: what writing the pictures adds to drawing the
# frames and reading them back.
#
#   bench/capture/capture_speed.sh [BUILD_DIR] [FPS] [RUNS]
#
# Captures the whole timeline at FPS frames per demo second (default 5:
# 987 frames) at 640 x 480, RUNS times each way (default 3, alternating),
# and prints each run with its ratio, then the best time of each way and
# their ratio (the figure to quote), and the median of the runs' ratios
# (steadier on a machine that is busy with other work). BUILD_DIR
# (default build, the README's Release build) holds quorvel and the
# generated pack. The PNG frames go to a fresh directory under TMPDIR
# (about 200 MB at 5 frames per second) and are removed after each run.
set -eu
build=$(cd "${1:-build}" && pwd)
fps=${2:-5}
runs=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/Quorvel.yip" "$build/Quorvel.mp3" "$work/"
cd "$work"

# Wall-clock seconds of one capture; its arguments follow the common ones.
# Standard output (the raw frames) is thrown away.
timed() {
    start=$(date +%s.%N)
    if ! "$build/quorvel" --headless --mode=640x480x32 --fps="$fps" "$@" >/dev/null 2>"$work/console.txt"; then
        echo "capture failed:" >&2
        cat "$work/console.txt" >&2
        exit 1
    fi
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
best_raw=""
best_png=""
ratios=""
i=1
while [ "$i" -le "$runs" ]; do
    raw=$(timed --capture=-)
    png=$(timed --capture="$work/frames")
    files=$(ls "$work/frames" | wc -l)
    rm -rf "$work/frames"
    ratio=$(awk -v r="$raw" -v p="$png" 'BEGIN { printf "%.3f", p / r }')
    ratios="$ratios $ratio"
    printf 'run %d: raw %.2f s, png %.2f s (%d files), png/raw %s\n' "$i" "$raw" "$png" "$files" "$ratio"
    best_raw=$(awk -v a="$raw" -v b="$best_raw" 'BEGIN { print (b == "" || a < b) ? a : b }')
    best_png=$(awk -v a="$png" -v b="$best_png" 'BEGIN { print (b == "" || a < b) ? a : b }')
    i=$((i + 1))
done
awk -v r="$best_raw" -v p="$best_png" -v f="$fps" 'BEGIN {
    printf "best of each: raw %.2f s, png %.2f s, png/raw %.3f (640x480, %s frames per demo second)\n", r, p, p / r, f }'
echo "$ratios" | tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END {
    printf "median of the runs\047 ratios: %.3f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
