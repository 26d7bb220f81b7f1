#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, desktop-file-validate
# and man, unpacks it into a temporary directory (dpkg-deb -x, nothing is
# installed) and runs the unpacked program from an empty directory.
#
#   package_test.sh SOURCE_DIR WORK_DIR [RELEASE_BUILD]
#
# With RELEASE_BUILD the package is made from that built Release tree
# (scripts/package.sh --from-build); without it scripts/package.sh builds
# one of its own in WORK_DIR/build.
set -uo pipefail
source="$1"
work="$2"
from=(--build-dir "$work/build")
[ $# -ge 3 ] && from=(--from-build "$3")
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
section() { echo "== $*"; }

"$source/scripts/setup.sh" --for package-checks
section "building the package"
started=$SECONDS
# As from a release tarball: no git history to read anything from. What
# the script asks to have installed is noted, to be checked below.
mkdir -p "$work"
rm -f "$work/setup-asked.txt" "$work/setup-testing.txt"
deb="$(GIT_DIR="$work/no-history" QUORVEL_SETUP_LIST="$work/setup-asked.txt" \
  "$source/scripts/package.sh" "${from[@]}" --dist-dir "$work/dist" | tail -n 1)"
[ -f "$deb" ] || { echo "FAIL: scripts/package.sh made no package" >&2; exit 1; }
echo "$deb: $(stat -c %s "$deb") bytes, built in $((SECONDS - started)) s"
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/unpacked"
usr="$root/unpacked/usr"
program="$usr/bin/quorvel"

section "contents"
for file in bin/quorvel share/quorvel/Quorvel.yip share/quorvel/Quorvel.mp3 \
            share/quorvel/validation/references.txt share/man/man6/quorvel.6.gz \
            share/applications/quorvel.desktop share/icons/hicolor/48x48/apps/quorvel.png \
            share/icons/hicolor/256x256/apps/quorvel.png share/doc/quorvel/copyright; do
  [ -e "$usr/$file" ] || fail "the package has no usr/$file"
done
if dpkg-deb -c "$deb" | grep -E 'scene-bench|makepack|quorvel-icons'; then fail "a build tool is packaged"; fi
# Packaging installs what it needs, not the tests' toolchain (nothing is
# installed here: the test command has set the machine up already).
QUORVEL_SETUP_LIST="$work/setup-testing.txt" "$source/scripts/setup.sh" --for tests package-checks
if [ ! -s "$work/setup-asked.txt" ]; then fail "scripts/package.sh asked for no packages"
elif asked="$(grep -xFf "$work/setup-testing.txt" "$work/setup-asked.txt")"; then
  fail "scripts/package.sh installs the tests' toolchain: $(echo $asked)"
fi
# The documents the README names, where its links lead (compressed as Debian does).
for named in $(grep -oE 'docs/[A-Za-z0-9._-]+\.[a-z]+|[A-Z]+\.md' "$source/README.md" | sort -u); do
  [ -e "$usr/share/doc/quorvel/$named" ] || [ -e "$usr/share/doc/quorvel/$named.gz" ] \
    || fail "the README names $named, which the package does not hold"
done
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libsdl2-2.0-0 libmpg123-0 libopengl0 libgl1 libegl1 libfltk1.3 libssl3 libpng16-16 zlib1g; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

changelog="$source/packaging/changelog"
for field in Version Maintainer; do
  [ "$(dpkg-deb -f "$deb" "$field")" = "$(dpkg-parsechangelog -l "$changelog" -S "$field")" ] \
    || fail "$field $(dpkg-deb -f "$deb" "$field") is not packaging/changelog's"
done
cmp -s <(zcat "$usr/share/doc/quorvel/changelog.gz") "$changelog" \
  || fail "the packaged changelog is not packaging/changelog (without history no commit is named)"

section "lintian"
lintian_out="$(lintian --fail-on error "$deb" 2>&1)" || fail "lintian reports an error"
echo "${lintian_out:-(no tags)}"

section "desktop entry and manual page"
desktop-file-validate "$usr/share/applications/quorvel.desktop" || fail "desktop-file-validate"
page="$(MANWIDTH=80 man -l "$usr/share/man/man6/quorvel.6.gz" 2>&1)" || fail "man -l cannot render the page"
for heading in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" ENVIRONMENT; do
  grep -q "^$heading" <<<"$page" || fail "the manual page has no $heading section"
done
for variable in SDL_VIDEODRIVER SDL_AUDIODRIVER GALLIUM_DRIVER; do
  grep -q "$variable" <<<"$page" || fail "the manual page does not mention $variable"
done
# Every switch and option of --help is in the page (man renders a hyphen as ‐ or -).
flat_page="$(tr '‐' '-' <<<"$page")"
for option in $("$program" --help | grep -oE '^  (--[a-z-]+|/[a-z]+)' | sort -u); do
  grep -qe "$option" <<<"$flat_page" || fail "the manual page lacks $option of --help"
done

run() {  # run DIRECTORY PROGRAM ARGUMENTS...: headless, no display, the silent sound device
  local directory="$1"
  shift
  (cd "$directory" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$@")
}
capture=(--headless --mode=320x240x32 --capture=- --fps=1)
report='Benchmarking result : \['

section "the unpacked program from an empty directory"
mkdir "$root/empty"
run "$root/empty" "$program" "${capture[@]}" --results=r.json >/dev/null 2>"$root/run.err"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$root/run.err")"
grep -q "$report" "$root/run.err" || fail "no report: $(cat "$root/run.err")"
if grep 'quorvel: ' "$root/run.err"; then fail "a problem reported"; fi
pack="$usr/share/quorvel/Quorvel.yip"
music="$usr/share/quorvel/Quorvel.mp3"
pack_sha="$(sha256sum "$pack" | cut -d' ' -f1)"
music_sha="$(sha256sum "$music" | cut -d' ' -f1)"
expected_version="Quorvel.yip: $pack (sha256 $pack_sha)
Quorvel.mp3: $music (sha256 $music_sha)"
version="$(run "$root/empty" "$program" --version)"
[ "$(tail -n 2 <<<"$version")" = "$expected_version" ] || fail "--version: $version"
python3 - "$root/empty/r.json" "$pack" "$pack_sha" "$music" <<'PY' || fail "the results file does not name the installed pack"
import json, sys
d = json.load(open(sys.argv[1]))
assert d["packFiles"] == {"Quorvel.yip": sys.argv[2], "Quorvel.mp3": sys.argv[4]}, d["packFiles"]
assert d["pack"]["Quorvel.yip"] == sys.argv[3], d["pack"]
PY

section "a loose file in the current directory is used"
# The frame overlay drawn over every frame, replaced by a black picture.
at=(--headless --mode=320x240x32 --fps=1 --at=900)
run "$root/empty" "$program" "${at[@]}" --capture=installed >/dev/null 2>&1
mkdir "$root/loose"
head -c $((512 * 384 * 4)) /dev/zero > "$root/loose/keret.raw"
run "$root/loose" "$program" "${at[@]}" --capture=loose >/dev/null 2>&1
[ -s "$root/empty/installed/at-0900.000.png" ] && [ -s "$root/loose/loose/at-0900.000.png" ] || fail "no frame at 900"
if cmp -s "$root/empty/installed/at-0900.000.png" "$root/loose/loose/at-0900.000.png"; then
  fail "the loose keret.raw did not change the frame"
fi
# A pack in the current directory is taken before the installed one.
mkdir "$root/own"
head -c 100 "$pack" > "$root/own/Quorvel.yip"
run "$root/own" "$program" "${capture[@]}" >/dev/null 2>"$root/own.err"
grep -q "quorvel: archive: Quorvel.yip: damaged" "$root/own.err" || fail "the pack in the current directory was not read: $(cat "$root/own.err")"
grep -q "^Quorvel.yip: $root/own/Quorvel.yip (sha256 " <<<"$(run "$root/own" "$program" --version)" \
  || fail "--version does not name the current directory's pack"

section "beside the program, and nowhere"
mkdir "$root/beside"
cp "$program" "$root/beside/"
cp "$pack" "$music" "$root/beside/"
grep -q "^Quorvel.yip: $root/beside/Quorvel.yip " <<<"$(run "$root/empty" "$root/beside/quorvel" --version)" \
  || fail "the pack beside the program is not taken"
rm "$root/beside/Quorvel.yip" "$root/beside/Quorvel.mp3"
run "$root/empty" "$root/beside/quorvel" "${capture[@]}" >/dev/null 2>"$root/nowhere.err"
status=$?
[ "$status" -eq 1 ] || fail "without a pack: exit status $status"
grep -qx "quorvel: archive: Quorvel.yip: not found; looked in $root/empty, $root/beside, $root/share/quorvel" \
  "$root/nowhere.err" || fail "no line naming every place looked in: $(cat "$root/nowhere.err")"

section "validation against the installed reference pictures"
run "$root/empty" "$program" --headless --validate >"$root/validate.out" 2>&1
status=$?
tail -n 3 "$root/validate.out"
[ "$status" -eq 0 ] || fail "--validate: exit status $status: $(cat "$root/validate.out")"
grep -q "against $usr/share/quorvel/validation," "$root/validate.out" || fail "--validate did not use the installed references"

echo "package test: $failures failures, $SECONDS s"
[ "$failures" -eq 0 ]
