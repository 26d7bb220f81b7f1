#!/bin/sh
# What an uncounted warm-up run changes: PAIRS pairs of processes, each
# plays headless real-time runs of the whole timeline (about 200 seconds
# each). A process "without" counts all its RUNS runs; a process "with"
# plays RUNS + 1 and its first one is the warm-up. The processes take turns
# (without, with, with, without, ...) so that a drifting machine weighs on
# both alike, each on the CPUS given (taskset -c; default 0,1: a 2-core
# machine's share).
#
#   bench/wholerun/warmup.sh [BUILD_DIR] [PAIRS] [RUNS] [CPUS] [-- QUORVEL_OPTIONS...]
#
# Defaults: build, 3 pairs, 3 runs (what --runs=auto plays at least), CPUs
# 0,1. Prints every process's scores with the load average around it, then
# per kind the first run against the median of the process's other runs,
# the median score and the RSD of the counted runs. Leaves the results files
# in BUILD_DIR/warmup/.
set -eu
build=$(cd "${1:-build}" && pwd)
pairs=${2:-3}
runs=${3:-3}
cpus=${4:-0,1}
[ $# -ge 4 ] && shift 4 || shift $#
[ "${1:-}" = "--" ] && shift
out="$build/warmup"
rm -rf "$out"
mkdir -p "$out"

# play KIND K: one process of that kind, its results in KIND-K.json.
play() {
    kind=$1 k=$2
    n=$runs
    [ "$kind" = with ] && n=$((runs + 1))
    load=$(cut -d' ' -f1 /proc/loadavg)
    (cd "$build" && SDL_AUDIODRIVER=dummy taskset -c "$cpus" ./quorvel --headless --runs="$n" \
        --results="$out/$kind-$k.json" "$@" >/dev/null 2>>"$out/errors.txt")
    echo "$kind $k: load $load before, $(cut -d' ' -f1 /proc/loadavg) after"
}

k=1
while [ "$k" -le "$pairs" ]; do
    if [ $((k % 2)) -eq 1 ]; then play without "$k" "$@"; play with "$k" "$@"
    else play with "$k" "$@"; play without "$k" "$@"; fi
    k=$((k + 1))
done

python3 - "$out" "$pairs" <<'PY'
import json, statistics, sys
out, pairs = sys.argv[1], int(sys.argv[2])
def rsd(v):
    return 100 * statistics.stdev(v) / statistics.mean(v) if len(v) > 1 else 0.0
for kind in ("without", "with"):
    firsts, medians, rsds = [], [], []
    for k in range(1, pairs + 1):
        scores = [r["score"] for r in json.load(open(f"{out}/{kind}-{k}.json"))["runs"]]
        counted = scores[1:] if kind == "with" else scores
        rest = statistics.median(scores[1:])
        firsts.append(100 * (scores[0] - rest) / rest)
        medians.append(statistics.median(counted))
        rsds.append(rsd(counted))
        print(f"{kind:>7} {k}: scores {' '.join(map(str, scores))}; counted median {medians[-1]:g}, "
              f"RSD {rsds[-1]:.2f} %; first run {firsts[-1]:+.1f} % against the others' median")
    print(f"{kind:>7}: first run {statistics.mean(firsts):+.1f} % on average; median of the counted runs "
          f"{statistics.median(medians):g}; RSD of a set {statistics.median(rsds):.2f} % (median over {pairs})")
PY
