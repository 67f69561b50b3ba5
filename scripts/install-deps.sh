#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Tandemo need.
# Only what is missing is installed, so a prepared machine pays almost nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang-format python3
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev qt6-webengine-dev
  qt6-httpserver-dev qt6-websockets-dev qtkeychain-qt6-dev
  libsqlite3-dev libsqlitecpp-dev zlib1g-dev libplist-dev libplist++-dev
  libexiv2-dev libheif-dev libheif1 qt6-image-formats-plugins libmp3lame-dev libqrencode-dev libudev-dev libtag1-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  gnome-keyring dbus dbus-x11 libsecret-tools
  fonts-urw-base35 fonts-dejavu-core
  libopencv-dev opencv-data opencv-doc
  libpocketsphinx-dev pocketsphinx-en-us pocketsphinx-testdata
  libgstreamer1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # The decoders of the phone's usual videos (MPEG-4, H.264) for the preview's player.
  gstreamer1.0-libav
  libavformat-dev libavcodec-dev libavutil-dev
  xvfb xauth zbar-tools openssl
  desktop-file-utils appstream
  libicu-dev
  libzbar-dev
  libmpg123-dev
  # A stand-in logind on a private bus for the idle-sleep lock's tests.
  python3-dbusmock
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
