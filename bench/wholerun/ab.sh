#!/bin/sh
# Two builds against each other, interleaved: N runs of each, every run a
# process of its own, in the order A B B A A B B A ... so that a machine
# whose speed drifts over the hour weighs on both sides alike (a plain
# A B A B would give B the later, on a slowing machine the slower, half of
# every pair). Then each side's runs in one results file and their
# comparison (quorvel --compare: per scene and for the score the ratio, its
# 95 % interval and a verdict).
#
#   bench/wholerun/ab.sh BUILD_A BUILD_B N [--] [QUORVEL_OPTIONS...]
#
# BUILD_A and BUILD_B hold quorvel and its generated pack (the same build
# twice measures the machine's noise). The options go to every run; without
# any, real-time headless runs at 640x480 (about 200 seconds each). A
# deterministic capture compares the drawing alone, in a few seconds a run:
#
#   bench/wholerun/ab.sh build build 5 --headless --mode=320x240x32 --capture=- --fps=2
#
# Leaves BUILD_A/ab/: a-K.json and b-K.json (each run), a.json and b.json
# (each side's runs), errors.txt (every run's standard error), and prints
# the load average before and after, every run's figure and the comparison.
set -eu
[ $# -ge 3 ] || { echo "usage: $0 BUILD_A BUILD_B N [--] [QUORVEL_OPTIONS...]" >&2; exit 2; }
a=$(cd "$1" && pwd)
b=$(cd "$2" && pwd)
n=$3
shift 3
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || set -- --headless
out="$a/ab"
rm -rf "$out"
mkdir -p "$out"
: >"$out/errors.txt"

# run SIDE BUILD K OPTIONS...: one run of one side, its figure printed.
run() {
    side=$1 dir=$2 k=$3
    shift 3
    (cd "$dir" && SDL_AUDIODRIVER=dummy ./quorvel "$@" --results="$out/$side-$k.json" >/dev/null 2>>"$out/errors.txt") ||
        { echo "ab.sh: run $k of $side failed, see $out/errors.txt" >&2; exit 1; }
    python3 - "$out/$side-$k.json" "$side" "$k" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
r = d["runs"][0]
ms = r["frameTimes"]["ms"]
print(f"{sys.argv[2]} {sys.argv[3]:>3}  score {r['score']:>6}  {1000 * len(ms) / sum(ms):8.2f} frames per second")
PY
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
k=1
while [ "$k" -le "$n" ]; do
    if [ $((k % 2)) -eq 1 ]; then
        run a "$a" "$k" "$@" && run b "$b" "$k" "$@"
    else
        run b "$b" "$k" "$@" && run a "$a" "$k" "$@"
    fi
    k=$((k + 1))
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"

# Each side's runs in one results file: the first run's description, every
# run, the median run's scenes and score on top (the reader recomputes the
# summary and the statistics from the runs).
python3 - "$out" "$n" <<'PY'
import json, sys
out, n = sys.argv[1], int(sys.argv[2])
for side in "ab":
    files = [json.load(open(f"{out}/{side}-{k}.json")) for k in range(1, n + 1)]
    merged = files[0]
    merged["runs"] = [f["runs"][0] for f in files]
    order = sorted(range(n), key=lambda k: merged["runs"][k]["score"])
    median = merged["runs"][order[(n - 1) // 2]]
    merged["scenes"], merged["score"] = median["scenes"], median["score"]
    merged["runsRule"] = {"maxRuns": n, "untilSteady": False, "rsdPercent": 2.5}
    merged["stopReason"] = f"{n} runs, each a process of its own, interleaved with the other build's"
    for stale in ("summary", "statistics"):
        merged.pop(stale, None)
    json.dump(merged, open(f"{out}/{side}.json", "w"), indent=1)
PY
echo
"$a/quorvel" --compare "$out/a.json" "$out/b.json"
