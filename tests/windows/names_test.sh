#!/usr/bin/env bash
# The Windows program under Wine with names beyond ASCII, as a user who
# unpacks the zip into "Téléchargements\quorvel démo" meets it, and with
# names a hostile scene file could choose:
#
#   tests/windows/names_test.sh LINUX_BUILD WINDOWS_BUILD
#
# LINUX_BUILD holds the generated pack; Wine, its
# prefix and an X server are set up by the caller (scripts/windows.sh
# --test). Prints one line per case and a summary.
source "$(dirname "$0")/harness.sh"
here="$(cd "$(dirname "$0")/../.." && pwd)"

# Every run is bounded: a program waiting on a console device never ends.
run() { timeout 300 "${WINELOADER:-wine}" "$@"; }

# The unpacked zip: the program, its pack and its reference pictures.
folder="$work/Téléchargements/quorvel démo"
fresh() {
  rm -rf "$work/Téléchargements" "$work/elsewhere"
  mkdir -p "$folder/validation" "$work/elsewhere"
  cp "$windows_build/quorvel.exe" "$linux_build/Quorvel.yip" "$linux_build/Quorvel.mp3" "$folder/"
  cp "$here"/bench/validation/*.png "$here"/bench/validation/references.txt "$folder/validation/"
}
exe() { echo "$folder/quorvel.exe"; }
shown='Téléchargements\quorvel démo'

# Started from another folder, the pack beside the program is found, and
# its folder is named in UTF-8; without it, the folder is named as looked in.
fresh
cd "$work/elsewhere"
run "$(exe)" --version >out.txt 2>&1
if grep -aqF "Quorvel.yip: " out.txt && grep -aF "Quorvel.yip: " out.txt | grep -aqF "$shown\\Quorvel.yip (sha256 "; then
  pass pack_found_beside_program
else fail pack_found_beside_program "$(grep -a 'Quorvel.yip' out.txt)"; fi
mv "$folder/Quorvel.yip" "$work/"
run "$(exe)" --version >out.txt 2>&1
mv "$work/Quorvel.yip" "$folder/"
if grep -aF "Quorvel.yip: not found; looked in " out.txt | grep -aqF "$shown"; then pass missing_pack_names_the_folder
else fail missing_pack_names_the_folder "$(grep -a 'Quorvel.yip' out.txt)"; fi

# The outputs, by names beyond ASCII, from inside the folder.
fresh
cd "$folder"
run ./quorvel.exe --headless --capture=- --fps=1 --results=résultats.json >/dev/null 2>err.txt
if python3 - <<'EOF'
import json, sys
results = json.load(open("résultats.json", encoding="utf-8"))
sys.exit(0 if "--results=résultats.json" in results["commandLine"] else 1)
EOF
then pass results_file_and_its_command_line
else fail results_file_and_its_command_line "$(ls; tail -2 err.txt)"; fi

run ./quorvel.exe --headless --capture="images ü" --fps=1 --at=218,1355 >/dev/null 2>err.txt
frames=$(ls "images ü" 2>/dev/null | grep -c '^at-.*\.png$')
if [ "$frames" -eq 2 ]; then pass capture_directory
else fail capture_directory "$frames frames: $(tail -2 err.txt)"; fi

if run ./quorvel.exe --headless --fps=1 --contact-sheet="feuille é.png" >/dev/null 2>err.txt &&
   python3 "$here/tests/windows/same_pixels.py" . . "feuille é.png"; then pass contact_sheet
else fail contact_sheet "$(tail -2 err.txt)"; fi

if run ./quorvel.exe --headless --validate >out.txt 2>&1 && grep -Eq "\b([0-9]+) of \1 moments pass" out.txt; then
  pass validate_from_the_folder
else fail validate_from_the_folder "$(tail -2 out.txt)"; fi

# References that are not there are got back the Windows way.
mv validation/references.txt .
run ./quorvel.exe --headless --validate >out.txt 2>&1
mv references.txt validation/
if grep -aq "no reference pictures described; unpack the validation folder of the Quorvel zip" out.txt &&
   ! grep -aq "make_references.sh" out.txt; then pass validate_advice_for_windows
else fail validate_advice_for_windows "$(head -2 out.txt)"; fi

# A file that cannot be made (its folder would stand where a file is) is
# named as given, in one line.
printf x >"fichier ü"
run ./quorvel.exe --headless --capture=- --fps=1 --results="fichier ü/r.json" >/dev/null 2>err.txt
if [ "$(grep -ac . err.txt)" -eq 1 ] && grep -aqF "quorvel: results: fichier ü/r.json: " err.txt; then
  pass unmakeable_output_named
else fail unmakeable_output_named "$(head -3 err.txt)"; fi

# No write, whole or failed, leaves its temporary file behind.
parts=$(find "$work" -name '*.part' | head -3)
if [ -z "$parts" ]; then pass no_partial_files; else fail no_partial_files "$parts"; fi

# A loose file with the hidden or system attribute does not count: the
# archive's keret.raw is used instead of a 3-byte one, which counts when
# nothing marks it.
for attribute in none +h +s; do
  fresh
  cd "$folder"
  printf abc >keret.raw
  [ "$attribute" = none ] || run attrib "$attribute" keret.raw >/dev/null 2>&1
  run ./quorvel.exe --headless --capture=frames --fps=1 --at=1 >out.txt 2>&1
  status=$?
  if [ "$attribute" = none ]; then expected=1; else expected=0; fi
  if [ "$status" -eq 0 ] && [ "$(grep -ac 'keret.raw: 3 bytes, expected 786432' out.txt)" -eq "$expected" ]; then
    pass "loose_file_attribute_$attribute"
  else fail "loose_file_attribute_$attribute" "status $status: $(grep -a 'keret' out.txt | head -2)"; fi
done

# Names a scene file gives that Windows would read as a console, another
# drive's folder or a data stream: refused in the one line Linux gives too,
# and the run goes on.
for case in "scene_name_device:CON.raw" "scene_name_drive:C:keret.raw" "scene_name_stream:k.raw:s.raw"; do
  name="${case%%:*}"
  rm -rf "$work/case" && mkdir -p "$work/case" && cd "$work/case"
  python3 "$here/tests/damaged/make_case.py" "$linux_build/Quorvel.yip" "$linux_build/Quorvel.mp3" "$name" . >/dev/null
  run "$windows_build/quorvel.exe" --headless --capture=frames --fps=1 --at=1 </dev/null >/dev/null 2>err.txt
  status=$?
  line="quorvel: assets: ${case#*:}: not a plain file name"
  if [ "$status" -eq 0 ] && [ "$(tr -d '\r' <err.txt | grep -acxF "$line")" -eq 2 ]; then pass "damaged_$name"
  else fail "damaged_$name" "status $status: $(head -3 err.txt)"; fi
done

summary windows-names
