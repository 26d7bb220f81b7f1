#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UBSan) in a
# build directory of their own and runs them.
#
#   scripts/fuzz.sh --smoke              every target's seeds and regression inputs once,
#                                        then a few seconds of fuzzing (what the tests run)
#   scripts/fuzz.sh                      every target for an hour, 2 jobs each, then merge the corpus
#   scripts/fuzz.sh --seconds 600 fuzz_archive
#
# Options:
#   --smoke            replay of the seeds and regressions, then a short bounded
#                      run (QUORVEL_FUZZ_SMOKE_SECONDS per target, default 10)
#   --seconds N        run time per target (default 3600)
#   --jobs N           parallel fuzzing processes per target (-fork=N, default 2; 1 in --smoke)
#   --build-dir DIR    where to build and keep corpora (default build-fuzz)
#   --no-merge         skip merging the run's corpus into DIR/corpus-merged/<target>
#   --coverage         instead of fuzzing, replay each target's corpus in a
#                      coverage build (DIR-coverage) and print the line coverage
#                      of the parser sources it reaches
# The targets run in an empty working directory (the archive layer looks for
# loose files in the current directory). Findings land in DIR/findings/<target>;
# keep each one as a regression input in fuzz/regressions/<target>/.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

seconds=3600
jobs=2
build="$here/build-fuzz"
merge=1
smoke=0
coverage=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=1; seconds="${QUORVEL_FUZZ_SMOKE_SECONDS:-10}"; jobs=1; merge=0 ;;
    --seconds) seconds="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    --build-dir) build="$2"; shift ;;
    --no-merge) merge=0 ;;
    --coverage) coverage=1 ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
build="$(realpath -m "$build")"
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(sed -n 's/^quorvel_fuzz_target(\([a-z_]*\) .*/\1/p' "$here/fuzz/CMakeLists.txt"))
fi

source "$here/scripts/ccache.sh"

# Line coverage reached by each target's corpus (fuzzing needs to have run).
if [ "$coverage" -eq 1 ]; then
  cov="$build-coverage"
  cflags="-O1 -g -fsanitize=fuzzer-no-link -fprofile-instr-generate -fcoverage-mapping"
  CC=clang CXX=clang++ cmake -S "$here" -B "$cov" -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
    -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF -DQUORVEL_FUZZ=ON "${ccache_flags[@]}" >/dev/null
  cmake --build "$cov" --target "${targets[@]}" -j2 >/dev/null
  for target in "${targets[@]}"; do
    mkdir -p "$cov/work/$target"
    inputs=("$here/fuzz/seeds/$target")
    for d in "$build/corpus/$target" "$build/corpus-merged/$target" "$here/fuzz/regressions/$target"; do
      [ -d "$d" ] && inputs+=("$d")
    done
    (cd "$cov/work/$target" && LLVM_PROFILE_FILE="$cov/$target.profraw" \
      "$cov/fuzz/$target" -runs=0 -close_fd_mask=2 "${inputs[@]}" >/dev/null 2>&1) || true
    llvm-profdata-14 merge -o "$cov/$target.profdata" "$cov/$target.profraw"
    echo "fuzz.sh: $target line coverage of the parser sources:"
    llvm-cov-14 report "$cov/fuzz/$target" -instr-profile="$cov/$target.profdata" \
      "$here"/archive/*.cpp "$here"/assets/*.cpp "$here"/display/texture.cpp "$here"/effects/city_data.cpp \
      "$here"/instruments/results*.cpp "$here"/shell/mouse_path.cpp "$here"/instruments/png_header.cpp |
      awk 'NF >= 13 && $1 != "TOTAL" && $(NF-3) != "0.00%" && $(NF-3) ~ /%$/ {
             printf "  %-24s %5s lines, %7s covered\n", $1, $(NF-5), $(NF-3) }'
  done
  exit 0
fi

# One configuration: every library instrumented for coverage and sanitizers.
flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF -DQUORVEL_FUZZ=ON "${ccache_flags[@]}" >/dev/null
cmake --build "$build" --target "${targets[@]}" -j2 >/dev/null

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}"
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  work="$build/work/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus" "$findings" "$work" "$(dirname "$log")"
  : >"$log"
  seeds=("$here/fuzz/seeds/$target" "$here/fuzz/regressions/$target")
  present=()
  for s in "${seeds[@]}"; do [ -d "$s" ] && present+=("$s"); done
  dict=()
  [ -f "$here/fuzz/$target.dict" ] && dict=(-dict="$here/fuzz/$target.dict")
  parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-fork="$jobs" -ignore_crashes=0)
  # The smoke run first replays every seed and saved finding once (-runs=0
  # executes the inputs it reads and stops), so each of them is known to run
  # cleanly in this instrumented build however short the fuzzing after it.
  if [ "$smoke" -eq 1 ]; then
    echo "fuzz.sh: $target: replaying $(find "${present[@]}" -type f | wc -l) seeds and regression inputs"
    if ! (cd "$work" && "$build/fuzz/$target" -runs=0 -timeout=10 -malloc_limit_mb=512 -rss_limit_mb=2048 \
            -close_fd_mask=2 -artifact_prefix="$findings/" "${present[@]}") >>"$log" 2>&1; then
      echo "fuzz.sh: $target FAILED on a seed or regression input; see $log and $findings" >&2
      tail -n 40 "$log" >&2
      status=1
      continue
    fi
  fi
  echo "fuzz.sh: $target for ${seconds}s (log $log)"
  # -malloc_limit_mb: a count in the input must not drive a huge allocation unseen.
  # -close_fd_mask=2: the loaders' one-line reports about the damaged input are
  # dropped; libFuzzer's and the sanitizers' own reports still reach the log.
  if ! (cd "$work" && "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
          -malloc_limit_mb=512 -rss_limit_mb=2048 -print_final_stats=1 -close_fd_mask=2 \
          -artifact_prefix="$findings/" "${dict[@]}" "${parallel[@]}" \
          "$corpus" "${present[@]}") >>"$log" 2>&1; then
    echo "fuzz.sh: $target FAILED; see $log and $findings" >&2
    tail -n 40 "$log" >&2
    status=1
    continue
  fi
  # Executions, speed and coverage reached (the last status line and the final stats).
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  # With -fork the final stats are per job; the last status line has the totals.
  [ -n "$execs" ] || execs=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$last")
  [ -n "$rate" ] || rate=$(sed -n 's/.*exec\/s:\{0,1\} \([0-9]*\).*/\1/p' <<<"$last")
  echo "fuzz.sh: $target ok: ${execs:-?} executions, ${rate:-?}/s; $last"
  if [ "$merge" -eq 1 ]; then
    merged="$build/corpus-merged/$target"
    mkdir -p "$merged"
    (cd "$work" && "$build/fuzz/$target" -merge=1 "$merged" "$corpus" >>"$log" 2>&1) || true
  fi
done
exit $status
