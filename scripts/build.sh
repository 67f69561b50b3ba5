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
# Qt's automoc does not always notice sources that appear between builds (a
# merge, a new class); when the set of sources changed, make it scan again.
list_hash=$(find . -path "./$BUILD_DIR" -prune -o -path './.git' -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sort | md5sum | cut -d' ' -f1)
if [ "$(cat "$BUILD_DIR/.source-list" 2>/dev/null)" != "$list_hash" ]; then
  find "$BUILD_DIR" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  echo "$list_hash" > "$BUILD_DIR/.source-list"
fi
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}"
