#!/usr/bin/env bash
# --ab in the Windows program under Wine: each run a child process started
# with CreateProcessW, with a changed environment block and a command line
# quoted the Windows way, whose words (spaces, a trailing backslash) reach
# the child whole (the environment block: child_process_tests):
#
#   tests/windows/ab_test.sh LINUX_BUILD WINDOWS_BUILD
#
# LINUX_BUILD holds the generated pack; Wine, its prefix and an X server are
# set up by the caller (scripts/windows.sh --test). Prints one line per case
# and a summary.
source "$(dirname "$0")/harness.sh"

# Every run is bounded: a program waiting on a console device never ends.
run() { timeout 600 "${WINELOADER:-wine}" "$@"; }

cd "$work"
cp "$windows_build/quorvel.exe" "$linux_build/Quorvel.yip" "$linux_build/Quorvel.mp3" .

# Side B writes a capture into a folder whose name has a space and ends in
# a backslash, and results under a name with a space. (Its environment
# reaches the Windows side of its runs, which child_process_tests shows;
# Wine does not hand it on to the host's Mesa.)
run ./quorvel.exe --headless --fps=1 --runs=2 --results=r.json \
  --ab "--mode=160x120x32 --capture=-" \
  'QV_AB_SIDE=b --mode=192x144x32 "--capture=my frames\\" --at=900 --overwrite "--results=b side.json"' \
  >out.txt 2>err.txt
status=$?
if [ "$status" -eq 0 ] && grep -aq "The sets were interleaved, each run a process of its own: A B B A (\[1\] is A, \[2\] is B)" out.txt; then
  pass ab_interleaved
else fail ab_interleaved "status $status: $(tail -3 err.txt)"; fi

if python3 - <<'EOF'
import json, sys
a = json.load(open("r-a.json", encoding="utf-8"))
b = json.load(open("b side.json", encoding="utf-8"))
ok = len(a["runs"]) == 2 and len(b["runs"]) == 2
ok = ok and a["mode"]["width"] == 160 and b["mode"]["width"] == 192
ok = ok and all(r["load"]["before"].get("utc") for r in a["runs"] + b["runs"])
sys.exit(0 if ok else 1)
EOF
then pass ab_results_files
else fail ab_results_files "$(ls; tail -3 err.txt)"; fi

if [ -f "my frames/at-0900.000.png" ]; then pass ab_words_reach_the_child
else fail ab_words_reach_the_child "$(ls; tail -3 err.txt)"; fi

# A bad assignment is refused before any run, in one line.
run ./quorvel.exe --headless --ab "1X=2 --mode=160x120x32" "--mode=160x120x32" >out.txt 2>err.txt
status=$?
if [ "$status" -eq 1 ] && [ "$(grep -ac . err.txt)" -eq 1 ] && grep -aq "quorvel: --ab: A: 1X=2: not an environment assignment" err.txt; then
  pass ab_bad_assignment_refused
else fail ab_bad_assignment_refused "status $status: $(head -3 err.txt)"; fi

summary windows-ab
