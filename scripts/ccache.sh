# Sourced by the build scripts, with $here set to the source tree: every
# compilation goes through ccache when it is installed (scripts/setup.sh
# installs it). The cache lives in the user's cache directory, so it lasts
# from one run to the next on the same machine, and paths under the source
# tree are hashed relative to it, so another clone of the same sources finds
# the same entries. A cold cache only costs its writes.
#
# Exports CMake's launcher variables, which a build directory configured for
# the first time takes up (the scripts that build trees of their own get the
# cache that way), and sets ccache_flags for a cmake call that configures an
# existing directory.
ccache_flags=()
if command -v ccache >/dev/null; then
  export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  ccache_flags=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
