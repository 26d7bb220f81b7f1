#!/usr/bin/env bash
# The Windows program under Wine, as a user meets it, against the Linux
# build of the same sources on the same pack:
#
#   tests/windows/program_test.sh LINUX_BUILD WINDOWS_BUILD
#
# LINUX_BUILD holds the Linux quorvel and the generated pack; Wine, its
# prefix, an X server and a sound device are set up by the caller
# (scripts/windows.sh --test), which names Wine's 64-bit loader in
# WINELOADER. Prints one line per case and a summary.
#
# The two real-time runs take the length of the music whatever else runs, so
# they start first and play while the other cases run; in each of those the
# Linux program and the Windows one run side by side.
source "$(dirname "$0")/harness.sh"
here="$(cd "$(dirname "$0")/../.." && pwd)"
# The Linux program as its tests run it: a link with no pack beside it (the
# build directory's pack would be found there), so that both programs read
# only the pack of the directory they run in.
linux="$linux_build/tests/program/quorvel"
[ -x "$linux" ] || linux="$linux_build/quorvel"
windows="$windows_build/quorvel.exe"

wine() { "${WINELOADER:-wine}" "$@"; }
fresh() { rm -rf "$work/run" && mkdir -p "$work/run" && cp "$linux_build/Quorvel.yip" "$linux_build/Quorvel.mp3" "$work/run/" && cd "$work/run"; }
# The console without the lines of timings (the capture's closing line, the
# scene table's), with its line ends as written.
console() { grep -av -e '^capture: ' -e '^scene  ' -e '^  ' "$1"; }
# Messages as both systems give them: the places a file was looked for are
# each system's own paths.
messages() { console "$1" | tr -d '\r' | sed 's/; looked in .*/; looked in (places)/'; }

mkdir "$work/realtime"
cp "$linux_build/Quorvel.yip" "$linux_build/Quorvel.mp3" "$work/realtime/"
(cd "$work/realtime" && wine "$windows" --windowed --mode=320x240x32 >timer.txt 2>&1) &
timer_run=$!
(cd "$work/realtime" && wine "$windows" /basstime --windowed --mode=320x240x32 >stream.txt 2>&1) &
stream_run=$!

# A deterministic capture gives the same frames, console lines and score.
fresh
"$linux" --headless --capture=- --fps=10 2>l.txt | sha256sum >l.sum &
wine "$windows" --headless --capture=- --fps=10 2>w.txt | sha256sum >w.sum
wait $!
if ! grep -aq $'^Benchmarking result : \\[[0-9]*\\] quorvelPoints\r$' w.txt; then fail capture_report "no report in CR LF lines"
elif ! cmp -s <(console l.txt) <(console w.txt); then fail capture_report "$(diff <(console l.txt) <(console w.txt) | head -5)"
else pass "capture_report $(grep -ao '\[[0-9]*\]' w.txt)"; fi
if cmp -s l.sum w.sum; then pass capture_frames_identical; else fail capture_frames_identical "$(cat l.sum w.sum)"; fi

# PNG frames: written by WIC on Windows, the same pixels as libpng's.
fresh
"$linux" --headless --capture=l --fps=1 --at=218,1355,2375 >/dev/null 2>&1 &
wine "$windows" --headless --capture=w --fps=1 --at=218,1355,2375 >/dev/null 2>&1
wait $!
if python3 "$here/tests/windows/same_pixels.py" l w at-0218.000.png at-1355.000.png at-2375.000.png; then
  pass png_captures_same_pixels
else fail png_captures_same_pixels "the pictures differ"; fi

# Fly mode steered by a scripted mouse: the same flight on both.
fresh
path='100,400;600,40;320,240'
"$linux" /fly --headless --capture=l --fps=10 --at=20,45 "--mouse-path=$path" >/dev/null 2>&1 &
wine "$windows" /fly --headless --capture=w --fps=10 --at=20,45 "--mouse-path=$path" >/dev/null 2>&1
wait $!
if python3 "$here/tests/windows/same_pixels.py" l w at-0020.000.png at-0045.000.png; then pass fly_mode_same_flight
else fail fly_mode_same_flight "the pictures differ"; fi

# The pictures against the references.
fresh
if wine "$windows" --headless --validate=differences >out.txt 2>&1 && grep -Eq "\b([0-9]+) of \1 moments pass" out.txt; then
  pass validate
else fail validate "$(tail -3 out.txt)"; fi

# Results written on Windows read and compare on Linux.
fresh
"$linux" --headless --capture=- --fps=1 --results=l.json >/dev/null 2>&1 &
wine "$windows" --headless --capture=- --fps=1 --results=w.json >/dev/null 2>&1
wine "$windows" --headless --capture=- --fps=1 --results=w.csv >/dev/null 2>&1
wait $!
if "$linux" --compare l.json w.json w.csv >out.txt 2>&1 && grep -q "^score" out.txt; then pass results_compare_on_linux
else fail results_compare_on_linux "$(tail -3 out.txt)"; fi

# Charts drawn by GDI+: a results file's (written on Linux), a comparison's
# and a run's own, as PNG (decoded here) and SVG (parsed here).
png_ok() { python3 "$here/tests/windows/same_pixels.py" . . "$1"; }
svg_ok() { python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' "$1"; }
if wine "$windows" --chart=l.png l.json >out.txt 2>&1 && png_ok l.png && wine "$windows" --chart=l.svg l.json &&
   svg_ok l.svg; then pass chart_of_a_results_file
else fail chart_of_a_results_file "$(tail -2 out.txt)"; fi
if wine "$windows" --compare l.json w.json --chart=compare.png >out.txt 2>&1 && png_ok compare.png; then
  pass chart_of_a_comparison
else fail chart_of_a_comparison "$(tail -2 out.txt)"; fi
if wine "$windows" --headless --capture=- --fps=1 --chart=run.png >/dev/null 2>out.txt && png_ok run.png; then
  pass chart_of_a_run
else fail chart_of_a_run "$(tail -2 out.txt)"; fi

# Repeated runs of a capture are the same run; the contact sheet's labels
# are drawn by GDI.
fresh
wine "$windows" --headless --capture=- --fps=1 --runs=2 >/dev/null 2>out.txt
if grep -aq "^quorvel: 2 runs of a capture: [0-9]* quorvelPoints each; frames per second over all frames: median [0-9.]* (min [0-9.]*, max [0-9.]*, spread [0-9.]* %)" out.txt; then
  pass runs_of_a_capture
else fail runs_of_a_capture "$(grep -a 'runs' out.txt | tail -1)"; fi
if wine "$windows" --headless --fps=1 --contact-sheet=sheet.png >/dev/null 2>&1 &&
   python3 "$here/tests/windows/same_pixels.py" . . sheet.png; then pass contact_sheet
else fail contact_sheet "no readable sheet.png"; fi

# What the build has not: one line, status 1, and --help offers only what
# it has.
fresh
wine "$windows" --headless --video=v.mp4 >out.txt 2>&1
status=$?
if [ "$status" -eq 1 ] && [ "$(wc -l <out.txt)" -eq 1 ] && grep -q "not in this build" out.txt; then pass video_not_in_build
else fail video_not_in_build "status $status: $(head -2 out.txt)"; fi
wine "$windows" --help >help.txt
if grep -q -- "--video" help.txt; then fail help_lists_the_build "--help offers --video"
elif ! grep -q -- "--chart" help.txt; then fail help_lists_the_build "--help leaves out --chart"
else pass help_lists_the_build; fi

# Headless with no X server: Wine makes no window at all, and the program
# says what headless needs beside the window's own failure.
fresh
env -u DISPLAY "${WINELOADER:-wine}" "$windows" --headless --capture=- --fps=1 >/dev/null 2>out.txt
status=$?
if [ "$status" -eq 1 ] && grep -aq $'^Fail: CreateWindowEx().\r\{0,1\}$' out.txt &&
   grep -aq "^quorvel: display: --headless on Windows .* needs a desktop" out.txt; then pass headless_without_a_display
else fail headless_without_a_display "status $status: $(tail -2 out.txt)"; fi

# The console: a window made for the program alone (as a double click makes
# one; `start` does too) asks for a key after the last line and waits for
# it; a console shared with a shell, a script's pipes and a Unix terminal
# end at once. A key is pressed every second until the program ends (one
# pressed before the prompt does not count).
console_window() { xdotool search --name 'quorvel\.exe' 2>/dev/null | head -1; }
fresh
program_path="$(wine winepath -w "$windows" 2>/dev/null)"
wine start /wait "$program_path" --version >/dev/null 2>&1 &
started=$!
for _ in $(seq 300); do [ -n "$(console_window)" ] && break; sleep 0.1; done
ended_alone=1
for _ in $(seq 50); do kill -0 "$started" 2>/dev/null || break; sleep 0.2; done
kill -0 "$started" 2>/dev/null && ended_alone=0
for _ in $(seq 60); do
  kill -0 "$started" 2>/dev/null || break
  window="$(console_window)"
  [ -n "$window" ] && xdotool windowfocus "$window" key space 2>/dev/null
  sleep 1
done
if [ "$ended_alone" -eq 1 ]; then fail console_of_its_own_waits "its console closed without a key"
elif kill -0 "$started" 2>/dev/null; then kill "$started"; fail console_of_its_own_waits "a key did not end it"
elif wait "$started"; then pass console_of_its_own_waits
else fail console_of_its_own_waits "status $?"; fi
for how in script terminal shell; do
  case "$how" in
    script) timeout 120 "${WINELOADER:-wine}" "$windows" --version >out.txt 2>&1 ;;
    terminal) timeout 120 script -qec "${WINELOADER:-wine} $windows --version" /dev/null >out.txt 2>&1 ;;
    shell) timeout 120 "${WINELOADER:-wine}" start /wait cmd /c "$program_path" --version >out.txt 2>&1 ;;
  esac
  status=$?
  if [ "$status" -ne 0 ]; then fail "console_from_a_${how}_ends" "status $status"
  # (a terminal's escapes stand between the letters, and in place of blanks)
  elif sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' out.txt | tr -d ' ' | grep -aq "Pressanykey"; then fail "console_from_a_${how}_ends" "it asked for a key"
  else pass "console_from_a_${how}_ends"; fi
done

# A damaged pack: the same one-line messages and status as on Linux.
for case in archive_missing archive_truncated_100 member_crc_mismatch mesh_bogus_count scene_name_slash \
            keret_3_bytes music_garbage music_missing music_directory; do
  fresh
  mkdir l w
  python3 "$here/tests/damaged/make_case.py" Quorvel.yip Quorvel.mp3 "$case" l >/dev/null
  python3 "$here/tests/damaged/make_case.py" Quorvel.yip Quorvel.mp3 "$case" w >/dev/null
  (cd l && "$linux" --headless --capture=frames --fps=1 --at=1 >/dev/null 2>../l.txt; echo "status $?" >>../l.txt) &
  (cd w && wine "$windows" --headless --capture=frames --fps=1 --at=1 >/dev/null 2>../w.txt; echo "status $?" >>../w.txt)
  wait $!
  if cmp -s <(messages l.txt) <(messages w.txt); then pass "damaged_$case"
  else fail "damaged_$case" "$(diff <(messages l.txt) <(messages w.txt) | head -4)"; fi
done

# Real time with sound (waveOut) on both clocks, in windows on the X server:
# started here, checked last.
wait "$timer_run"
timer_status=$?
wait "$stream_run"
stream_status=$?
cd "$work/realtime"
for run in timer:$timer_status stream:$stream_status; do
  name=${run%%:*}
  if [ "${run#*:}" -eq 0 ] && grep -aq "^Benchmarking result : \[" "$name.txt"; then
    pass "realtime_${name}_clock $(grep -ao '\[[0-9]*\]' "$name.txt")"
  else fail "realtime_${name}_clock" "status ${run#*:}: $(tail -2 "$name.txt")"; fi
done

summary windows-program
