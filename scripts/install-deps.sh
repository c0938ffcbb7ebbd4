#!/usr/bin/env bash
# Installs the Debian packages that the show, its build and its tests need.
# Does nothing when they are all present.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-mixer-dev libgl-dev libglu1-mesa-dev libegl-dev libx11-dev
  googletest libgtest-dev
  # run: Mesa's drivers, and a virtual X server for machines without a display
  libgl1-mesa-dri libegl-mesa0 xvfb xauth
  # end-to-end tests: keys, windows, screen modes, screenshots, sound
  xdotool x11-utils x11-xserver-utils imagemagick sox libsox-fmt-mp3 openbox
  # capture tool: zlib for its PNG writer; the ffmpeg program encodes (also at
  # run time), its tests use ffprobe, setpriv and pgrep
  zlib1g-dev ffmpeg util-linux procps
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
