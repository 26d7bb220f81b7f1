#!/usr/bin/env bash
# Builds the Debian package dist/quorvel_VERSION_ARCH.deb: a Release build of
# the program and its pack in a build directory of its own, installed under
# /usr into a staging tree (cmake --install), with the run-time dependencies
# worked out by dpkg-shlibdeps from the libraries the program links.
#
#   scripts/package.sh [--build-dir DIR | --from-build DIR] [--dist-dir DIR]
#
# Defaults: build-package/ and dist/ in the source tree. --from-build packs
# what an existing Release build directory (./run.sh's or ./test.sh's build/)
# holds, without configuring or building anything, staged in a temporary
# directory: the package test of the test command takes that build's
# programs instead of compiling them once more. Such a package has the build's
# own compiler flags, not Debian's hardening flags. Prints the package's path
# last.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-package"
dist="$here/dist"
from_build=0
usage="usage: scripts/package.sh [--build-dir DIR | --from-build DIR] [--dist-dir DIR]"
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$2"; shift 2 ;;
    --from-build) build="$2"; from_build=1; shift 2 ;;
    --dist-dir) dist="$2"; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done

# Only what making the package needs (not the test toolchain): a build's
# own tools as well when it builds one.
if [ "$from_build" -eq 1 ]; then "$here/scripts/setup.sh" --for packaging
else "$here/scripts/setup.sh" --for build packaging; fi
cd "$here"  # the flags map the source tree to "." for any caller

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ "$from_build" -eq 1 ]; then
  build="$(cd "$build" && pwd)"
  type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
  if [ "$type" != Release ] || [ ! -x "$build/quorvel" ] || [ ! -f "$build/Quorvel.yip" ]; then
    echo "quorvel: package: $build is not a built Release tree (build type '${type}')" >&2
    exit 1
  fi
  stage="$work/stage"
else
  # Debian's hardening flags, all of them, as a package build would use them.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  export CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
  source "$here/scripts/ccache.sh"
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF \
    "${ccache_flags[@]}" >/dev/null
  cmake --build "$build" -j"$(nproc)" >/dev/null
  stage="$build/deb"
fi

rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$stage/usr/bin/quorvel"

# The package's version and maintainer are kept in packaging/changelog, as
# a Debian package keeps them; the program's own version must agree.
changelog="$here/packaging/changelog"
version="$(dpkg-parsechangelog -l "$changelog" -S Version)"
program_version="$("$build/quorvel" --version | sed -n '1s/^quorvel //p')"
if [ "${version%%-*}" != "$program_version" ]; then
  echo "quorvel: package: packaging/changelog gives version $version, the program $program_version" >&2
  exit 1
fi
arch="$(dpkg --print-architecture)"
maintainer="${QUORVEL_MAINTAINER:-$(dpkg-parsechangelog -l "$changelog" -S Maintainer)}"
# A tree without git history (a release tarball) names no commit.
commit="$(git -C "$here" describe --always --dirty --abbrev=7 2>/dev/null || true)"

# What Debian's packaging helpers would do: the manual page compressed, and
# the documentation larger than 4 KiB but its pictures (as dh_compress
# does), a changelog and the copyright file, usual permissions.
doc="$stage/usr/share/doc/quorvel"
gzip -9n "$stage/usr/share/man/man6/quorvel.6"
find "$doc" -type f -size +4k ! -name '*.png' -exec gzip -9n {} +
awk -v commit="$commit" 'NR == 3 && commit != "" { print "  * Built from commit " commit "." } { print }' \
  "$changelog" | gzip -9n > "$doc/changelog.gz"
install -m 0644 "$here/packaging/copyright" "$doc/copyright"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/bin/quorvel"

# dpkg-shlibdeps reads the source package's name from debian/control.
mkdir "$work/debian"
printf 'Source: quorvel\n\nPackage: quorvel\nArchitecture: any\n' > "$work/debian/control"
depends="$(cd "$work" && dpkg-shlibdeps -O -e"$stage/usr/bin/quorvel" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"
if [ -z "$depends" ]; then
  echo "quorvel: package: dpkg-shlibdeps found no dependencies of usr/bin/quorvel" >&2
  exit 1
fi

# SDL opens the OpenGL libraries itself at run time (GLX for X11, EGL for
# Wayland and the off-screen driver), out of dpkg-shlibdeps' sight, and a
# Mesa driver draws where the machine has no other.
depends="$depends, libgl1, libegl1"
recommends="libgl1-mesa-dri"

mkdir -p "$stage/DEBIAN"
cat > "$stage/DEBIAN/control" <<CONTROL
Package: quorvel
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Recommends: $recommends
Section: graphics
Priority: optional
Description: real-time OpenGL demo that doubles as a graphics benchmark
 Quorvel plays a fixed timeline of effect scenes, about 197 seconds long,
 in step with its synthesised soundtrack: a star field with a logo, a lens
 object with flares and sparks, rotating texture layers, a flight down a
 tunnel, a morphing android, a rippling cube and a low flight over an
 endless landscape with the credits.
 .
 Every scene counts the frames it draws, and at the end a weighted score is
 printed, so the demo is also a benchmark of the OpenGL driver. Runs can be
 captured frame by frame, written to JSON or CSV results files, charted and
 compared, and checked against reference pictures. With /fly it is an
 interactive flight over the landscape, steered with the mouse.
CONTROL
(cd "$stage" && find usr -type f -printf '%P\n' | sort | sed 's|^|usr/|' | xargs md5sum > DEBIAN/md5sums)
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

mkdir -p "$dist"
deb="$dist/quorvel_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
