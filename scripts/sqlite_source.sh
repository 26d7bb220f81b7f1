#!/usr/bin/env bash
# SQLite for the Windows build, made from Debian's own source package of
# the sqlite3 the Linux build links (the version of libsqlite3-dev): apt
# fetches it into DIR with a source list and a package list of its own
# (made from the system's, "deb" read as "deb-src"; the system's apt
# settings are left as they are), dpkg-source unpacks it with Debian's
# patches, and SQLite's own makefile writes the amalgamation. Prints the
# directory that holds sqlite3.c and sqlite3.h; a second call finds them
# made.
#
#   scripts/sqlite_source.sh DIR
set -euo pipefail
dir="${1:?usage: scripts/sqlite_source.sh DIR}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
version="$(dpkg-query -W -f='${Version}' libsqlite3-dev)"
upstream="${version%-*}"
upstream="${upstream#*:}"
out="$dir/sqlite3-$version"
if [ -f "$out/sqlite3.c" ] && [ -f "$out/sqlite3.h" ]; then
  echo "$out"
  exit 0
fi

apt_dir="$dir/apt"
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/sources.list"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list"
fi
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1")
# As root apt hands downloads to its own user, who may not write here.
if [ "$(id -u)" -eq 0 ]; then apt_options+=(-o "APT::Sandbox::User=root"); fi
echo "sqlite: fetching Debian's source of sqlite3 $version" >&2
apt-get "${apt_options[@]}" -qq update >&2
work="$dir/work"
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && apt-get "${apt_options[@]}" -qq source --download-only "sqlite3=$version" >&2)
(cd "$work" && dpkg-source --no-check -x ./*.dsc source >&2)
echo "sqlite: making the amalgamation" >&2
(cd "$work/source" && ./configure --disable-tcl >"$work/configure.log" 2>&1 && make sqlite3.c >"$work/make.log" 2>&1) || {
  echo "sqlite: making the amalgamation failed: see $work/configure.log and $work/make.log" >&2
  exit 1
}
mkdir -p "$out"
cp "$work/source/sqlite3.c" "$work/source/sqlite3.h" "$out/"
grep -q "SQLITE_VERSION *\"$upstream\"" "$out/sqlite3.h" || echo "sqlite: note: sqlite3.h is not version $upstream" >&2
rm -rf "$work" "$apt_dir"
echo "$out"
