#!/usr/bin/env bash
# Configures (once) and builds the whole tree into ./build with Ninja and ccache.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# Let clones in other folders share the compiler cache: paths below the root
# are hashed relative to it, and the build folder itself is not hashed. Qt's
# generated sources are written moments before they are compiled, which makes
# ccache distrust their timestamps and preprocess them on every build; their
# contents are hashed in either case.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=include_file_mtime,include_file_ctime
extra=()
[ "${CI:-}" = "true" ] && extra+=(-DTANDEMO_WERROR=ON)
# SANITIZE=1 builds with AddressSanitizer, UBSan and libstdc++ assertions; give
# it its own BUILD_DIR, since every object differs from the plain build's.
[ "${SANITIZE:-}" = "1" ] && extra+=(-DTANDEMO_SANITIZE=ON)
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}"
elif [ ${#extra[@]} -gt 0 ]; then
  cmake -S . -B "$BUILD_DIR" "${extra[@]}" >/dev/null
fi
# Qt's automoc does not always notice sources that appear between builds (a
# merge, a new class); when the set of sources changed, make it scan again.
list_hash=$(find . -path './build*' -prune -o -path "./$BUILD_DIR" -prune -o -path './.git' -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sort | md5sum | cut -d' ' -f1)
if [ "$(cat "$BUILD_DIR/.source-list" 2>/dev/null)" != "$list_hash" ]; then
  find "$BUILD_DIR" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  echo "$list_hash" > "$BUILD_DIR/.source-list"
fi
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}"
