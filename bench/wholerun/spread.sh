#!/bin/sh
# The spread of the real-time score: RUNS headless runs of the whole timeline
# in one process (quorvel --runs), about 200 seconds each.
#
#   bench/wholerun/spread.sh [BUILD_DIR] [RUNS] [-- QUORVEL_OPTIONS...]
#
# BUILD_DIR (default build, the README's Release build) holds quorvel and the
# generated pack. Prints the load average before and after, every run's score
# and per-scene frames per second, the summary line, and leaves the results
# file and a chart of the runs in BUILD_DIR/spread/. Extra options go to
# quorvel (for example --mode=1024x768x32). LP_NUM_THREADS and other Mesa
# variables are passed through, to tell the driver's share from the program's.
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
[ $# -ge 2 ] && shift 2 || shift $#
[ "${1:-}" = "--" ] && shift
out="$build/spread"
mkdir -p "$out"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
cd "$build"
SDL_AUDIODRIVER=dummy ./quorvel --headless --runs="$runs" --results="$out/runs.json" --chart="$out/runs.png" "$@" \
    >"$out/console.txt" 2>"$out/errors.txt"
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$out/runs.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
names = [s["name"] for s in d["scenes"]]
print("run  score  " + "".join(f"{n:>13}" for n in names) + "  frames")
for i, r in enumerate(d["runs"], 1):
    print(f"{i:>3} {r['score']:>6}  " + "".join(f"{s['fps']:>13.1f}" for s in r["scenes"]) +
          f"  {len(r['frameTimes']['ms']):>6}")
spread = []
for k, n in enumerate(names):
    v = [r["scenes"][k]["fps"] for r in d["runs"]]
    v.sort()
    med = v[len(v) // 2]
    spread.append(100 * (v[-1] - v[0]) / med if med else 0)
print("spread %      " + "".join(f"{s:>13.1f}" for s in spread))
PY
grep -a "runs: median" "$out/errors.txt"
echo "results: $out/runs.json, chart: $out/runs.png"
