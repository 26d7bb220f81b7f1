#!/bin/sh
# Time of a whole-timeline video (--video, the default .mp4: H.264 and AAC)
# against the same capture as raw frames thrown away: what encoding the
# frames and the sound adds to drawing them and reading them back. Then the
# sizes of the default and the lossless video (.mkv, FFV1 and FLAC), and
# the time of a 1920x1080 video.
#
#   bench/capture/video_speed.sh [BUILD_DIR] [FPS] [RUNS]
#
# At 640 x 480 and FPS frames per demo second (default 60: 11837 frames),
# RUNS times each way (default 3), interleaved (raw, video, video, raw, ...)
# so that a machine whose speed drifts weighs on both alike. Prints each
# run with its ratio, the best time of each way and their ratio (the figure
# to quote) and the median of the runs' ratios (steadier on a busy machine).
# BUILD_DIR (default build, the README's Release build) holds quorvel and
# the generated pack. The videos go to a fresh directory under TMPDIR and
# are removed at the end.
set -eu
build=$(cd "${1:-build}" && pwd)
fps=${2:-60}
runs=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/Quorvel.yip" "$build/Quorvel.mp3" "$work/"
cd "$work"

# Wall-clock seconds of one fixed-step run; its arguments follow the common
# ones. Standard output (raw frames, when asked for) is thrown away.
timed() {
    start=$(date +%s.%N)
    if ! "$build/quorvel" --headless --fps="$fps" "$@" >/dev/null 2>"$work/console.txt"; then
        echo "run failed: $*" >&2
        cat "$work/console.txt" >&2
        exit 1
    fi
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

megabytes() { awk -v b="$(wc -c <"$1")" 'BEGIN { printf "%.1f MB", b / 1e6 }'; }

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
best_raw=""
best_video=""
ratios=""
i=1
while [ "$i" -le "$runs" ]; do
    # A B B A: odd runs start with the raw capture, even runs with the video.
    if [ $((i % 2)) -eq 1 ]; then
        raw=$(timed --mode=640x480x32 --capture=-)
        video=$(timed --mode=640x480x32 --video="$work/v.mp4")
    else
        video=$(timed --mode=640x480x32 --video="$work/v.mp4")
        raw=$(timed --mode=640x480x32 --capture=-)
    fi
    ratio=$(awk -v r="$raw" -v v="$video" 'BEGIN { printf "%.3f", v / r }')
    ratios="$ratios $ratio"
    printf 'run %d: raw %.2f s, video %.2f s (%s), video/raw %s\n' "$i" "$raw" "$video" "$(megabytes "$work/v.mp4")" "$ratio"
    best_raw=$(awk -v a="$raw" -v b="$best_raw" 'BEGIN { print (b == "" || a < b) ? a : b }')
    best_video=$(awk -v a="$video" -v b="$best_video" 'BEGIN { print (b == "" || a < b) ? a : b }')
    i=$((i + 1))
done
awk -v r="$best_raw" -v v="$best_video" -v f="$fps" 'BEGIN {
    printf "best of each: raw %.2f s, video %.2f s, video/raw %.3f (640x480, %s frames per demo second)\n", r, v, v / r, f }'
echo "$ratios" | tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END {
    printf "median of the runs\047 ratios: %.3f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'

lossless=$(timed --mode=640x480x32 --video="$work/v.mkv" --video-codec=ffv1)
printf 'sizes at 640x480: default .mp4 %s, lossless .mkv %s (made in %.2f s)\n' \
    "$(megabytes "$work/v.mp4")" "$(megabytes "$work/v.mkv")" "$lossless"
rm -f "$work/v.mkv"
hd=$(timed --mode=1440x1080x32 --video-size=1920x1080 --video="$work/hd.mp4")
printf '1920x1080 (the picture at 1440x1080 with bars): %.2f s, %s\n' "$hd" "$(megabytes "$work/hd.mp4")"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
