#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vantor need,
# but only those that are missing, so a prepared machine starts at once.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-svg-dev qt6-qpa-plugins
  libquazip1-qt6-dev
  libgl-dev libxkbcommon-dev libxcb1-dev
  libpugixml-dev libfontconfig-dev
  libxml2-utils xsltproc planner-data tj3 poppler-utils
  dpkg-dev fakeroot lintian desktop-file-utils xdg-utils libfile-mimeinfo-perl appstream shared-mime-info
  xvfb xauth xdotool x11-apps imagemagick
  fonts-liberation
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
