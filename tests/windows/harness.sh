# Sourced by the Windows program's shell tests, which are started as
#
#   tests/windows/NAME_test.sh LINUX_BUILD WINDOWS_BUILD
#
# with Wine, its prefix and an X server set up by the caller
# (scripts/windows.sh --test). Sets linux_build (which holds the generated
# pack), windows_build and a scratch directory `work` removed at exit; pass
# and fail count the cases, one line each, and summary SUITE prints the
# count and gives the status.
set -uo pipefail
linux_build="$(cd "$1" && pwd)"
windows_build="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

pass() { echo "ok   $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }
summary() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
