#!/usr/bin/env bash
# Installs the Debian 12 packages KUV needs to build, test and run, but only
# those that are missing. Used by run.sh and test.sh.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config dbus-daemon lld
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-multimedia-dev qt6-image-formats-plugins
  libgl-dev libegl-dev
  libsqlcipher-dev sqlcipher zlib1g-dev
  libavcodec-dev libavutil-dev libswscale-dev libpostproc-dev
  libsdl2-dev libssl-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev
  xvfb xauth x11-xserver-utils x11-utils dnsmasq-base fonts-dejavu-core iproute2 imagemagick ghostscript
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
