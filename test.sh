#!/usr/bin/env bash
# Sets up the machine, then builds Quorvel twice and runs every test on each
# build: first with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan), then the Release build that ./run.sh makes and users run
# (build, with the tests on). The second run happens whatever the first gave;
# the command fails if either build or either run fails. Arguments go to both
# ctest runs. Compilations go through ccache (scripts/ccache.sh).
#
# The fuzz smoke runs (label "fuzz"), valgrind's memcheck (label
# "memcheck") and the Debian package (label "package") run with the Release
# build only, once it is built: the package is made from its programs, the
# fuzz targets are built with clang in a directory of their own
# (build/fuzz-smoke), and memcheck, when asked for with QUORVEL_MEMCHECK=1,
# builds a program without sanitizers in one of its own. Then the Windows
# programs are built and tested under Wine (scripts/windows.sh --test).
#
#   ./test.sh [--quick] [CTEST ARGUMENTS...]
#
# --quick is the inner loop while working: the Release build and only its
# tests that do not run the built program (label "program") nor build
# programs of their own. The whole command is what CI runs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
quick=0
if [ "${1:-}" = --quick ]; then quick=1; shift; fi
"$here/scripts/setup.sh"
source "$here/scripts/ccache.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}"

# run_tests DIRECTORY [CTEST ARGUMENTS...]: a build's tests.
run_tests() {
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure -j"$(nproc)" "$@")
}

# run_sanitizer_tests DIRECTORY [CTEST ARGUMENTS...]: the same for the
# sanitizer build. LeakSanitizer's own tracer can fault while it stops a
# process's threads at exit (llvmpipe keeps its threads until the process
# ends): the test then fails with "LeakSanitizer has encountered a fatal
# error", the tool's crash and not a finding. When every failed test ended
# that way, those tests run once more and the part stands on that second
# run; any other failure stands as it is. The fault comes with many
# threads: llvmpipe starts one per core in every program, so on a machine
# of many cores its threads are held to four here (the pictures are the
# same with any number).
run_sanitizer_tests() {
  local dir=$1 crashed
  local -x LP_NUM_THREADS="${LP_NUM_THREADS:-4}"
  shift
  run_tests "$dir" --output-junit "$dir/Testing/sanitizer.xml" "$@" && return 0
  crashed=$("$here/scripts/sanitizer_crashes.py" "$dir/Testing/sanitizer.xml") || return 1
  echo "test.sh: LeakSanitizer's own crash at exit, not a finding, ended:" $crashed "- running them once more"
  (cd "$dir" && ctest --output-on-failure --rerun-failed -j"$(nproc)")
}

# build_and_test NAME DIRECTORY BUILD_TYPE RUNNER [CTEST ARGUMENTS...]
build_and_test() {
  local name=$1 dir=$2 type=$3 runner=$4
  shift 4
  echo "test.sh: $name build ($dir)"
  cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DQUORVEL_TESTS=ON "${ccache_flags[@]}" >/dev/null &&
    cmake --build "$dir" -j"$(nproc)" &&
    "$runner" "$dir" "$@"
}

status=0
if [ "$quick" -eq 1 ]; then
  start=$SECONDS
  build_and_test Release "$here/build" Release run_tests -LE 'program|fuzz|memcheck|package' "$@" && release=passed ||
    { release=FAILED; status=1; }
  echo "test.sh: Release build (build), tests without program runs: $release in $(( (SECONDS - start + 30) / 60 )) min"
  exit "$status"
fi

start=$SECONDS
build_and_test sanitizer "$here/build-asan" Asan run_sanitizer_tests -LE 'fuzz|memcheck|package' "$@" &&
  sanitizer=passed || { sanitizer=FAILED; status=1; }
sanitizer+=" in $(( (SECONDS - start + 30) / 60 )) min"
start=$SECONDS
build_and_test Release "$here/build" Release run_tests "$@" && release=passed || { release=FAILED; status=1; }
release+=" in $(( (SECONDS - start + 30) / 60 )) min"
# The Windows programs from the same sources, the 64-bit one tested under
# Wine against the Release build just made.
start=$SECONDS
"$here/scripts/windows.sh" --test --linux-build "$here/build" && windows=passed || { windows=FAILED; status=1; }
windows+=" in $(( (SECONDS - start + 30) / 60 )) min"
echo "test.sh: sanitizer build (build-asan): $sanitizer"
echo "test.sh: Release build (build): $release"
echo "test.sh: Windows builds under Wine (build-win64, build-win32): $windows"
exit "$status"
