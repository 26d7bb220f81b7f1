#!/bin/sh
# Makes the reference pictures of `quorvel --validate` again: the fixed
# moments drawn from the generated pack on Mesa's llvmpipe at 640x480, with
# the pack's digests, into this directory.
#
#   bench/validation/make_references.sh [BUILD_DIR]
#
# BUILD_DIR (default build) holds quorvel and the generated pack. Run it when
# the pack generator or a scene changes the pictures on purpose, look at the
# new pictures, and commit them.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
cd "$build"
GALLIUM_DRIVER=llvmpipe LIBGL_ALWAYS_SOFTWARE=1 ./quorvel --headless --make-references="$here" >/dev/null
echo "quorvel: reference pictures in $here ($(du -sk "$here" | cut -f1) kB)"
