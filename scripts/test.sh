#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The tests need a
# Secret Service, so they run inside a private D-Bus session with an unlocked
# GNOME Keyring.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
exec dbus-run-session -- bash -c '
  keyring_home=$(mktemp -d)
  export XDG_DATA_HOME="$keyring_home"
  eval "$(echo -n tandemo | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  unset XDG_DATA_HOME
  ctest --test-dir "'"$BUILD_DIR"'" --output-on-failure --parallel "${JOBS:-$(nproc)}" "$@"
' ctest-runner "$@"
