#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The tests need a
# Secret Service, so they run inside a private D-Bus session with an unlocked
# GNOME Keyring. SANITIZE=1 builds into build-asan with AddressSanitizer,
# UBSan and libstdc++ assertions and runs the tests under them.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${SANITIZE:-}" = "1" ]; then
  export BUILD_DIR=${BUILD_DIR:-build-asan}
  # Leaks are not looked for: Qt, fontconfig and the GL stack keep process-
  # lifetime allocations that would drown real findings. The web engine's own
  # code frees some objects through a base of another size (seen inside
  # libQt6WebEngineCore, not in ours), so that one check is off. Any finding of UBSan
  # stops the test that made it, so that it fails.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
fi
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
# The tests never draw on a real display. With one in reach, the offscreen
# platform opens OpenGL through it, whose software renderer starts threads
# that block every signal; the tests that take root's file access away from
# each thread (by a signal to each) then cannot reach them.
unset DISPLAY WAYLAND_DISPLAY
export QTWEBENGINE_DISABLE_SANDBOX=1
exec dbus-run-session -- bash -c '
  keyring_home=$(mktemp -d)
  export XDG_DATA_HOME="$keyring_home"
  eval "$(echo -n tandemo | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  unset XDG_DATA_HOME
  ctest --test-dir "'"$BUILD_DIR"'" --output-on-failure --parallel "${JOBS:-$(nproc)}" "$@"
' ctest-runner "$@"
