#!/usr/bin/env bash
# Configures (once) and builds the whole tree into ./build with Ninja and ccache.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# Let clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
extra=()
[ "${CI:-}" = "true" ] && extra+=(-DTANDEMO_WERROR=ON)
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}"
elif [ ${#extra[@]} -gt 0 ]; then
  cmake -S . -B "$BUILD_DIR" "${extra[@]}" >/dev/null
fi
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}"
