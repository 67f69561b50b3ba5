#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tandemo with the simulated
# demo phone. Without a display it runs inside a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$BUILD_DIR/bin/Tandemo" "$@"
fi
exec xvfb-run -a "$BUILD_DIR/bin/Tandemo" "$@"
