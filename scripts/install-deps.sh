#!/usr/bin/env bash
# Installs the Debian packages that the show, its build and its tests need.
# Does nothing when they are all present.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-mixer-dev libgl-dev libglu1-mesa-dev libegl-dev libx11-dev
  googletest libgtest-dev
  # the screen-mode guardian and the lost-display handler: Xlib and RandR
  libxrandr-dev
  # run: Mesa's drivers, and a virtual X server for machines without a display
  libgl1-mesa-dri libegl-mesa0 xvfb xauth
  # installing and packaging: the menu entry's check, the Debian package's
  # build (dpkg-shlibdeps) and lint, and the icon maker (tools/make_icons.py)
  desktop-file-utils lintian dpkg-dev fakeroot file python3-numpy python3-pil
  # end-to-end tests: keys, windows, screen modes, screenshots, sound
  xdotool x11-utils x11-xserver-utils imagemagick sox libsox-fmt-mp3 openbox
  # ...and zenity, which SDL hands message boxes to when it has no display
  zenity
  # an X server with several monitors and no hardware (Xorg's dummy driver),
  # for the guardian's restore of a whole screen layout, and KDE's window
  # manager on it with a session bus of its own (dbus-run-session)
  xserver-xorg-core xserver-xorg-video-dummy kwin-x11 dbus
  # Wayland desktops: the compositor probe (libwayland-client), the window
  # decorations SDL draws through libdecor, and a Wayland desktop with
  # Xwayland for the tests; Weston's X11 backend also makes the desktop of
  # two outputs for --display
  libwayland-dev libdecor-0-0 libdecor-0-plugin-1-cairo weston xwayland
  # ...and sway, whose headless output takes a slow refresh rate, with wtype
  # for its keys: the swap paced by the compositor
  sway wtype
  # Windows build (mingw-w64, posix threads) and its trial under Wine. Wine's
  # X11 driver loads these X and GL libraries at run time, and libwine only
  # recommends them: RandR for the display-mode change, GL for WGL.
  g++-mingw-w64-x86-64-posix wine wine64
  libgl1 libxrandr2 libxrender1 libxcursor1 libxi6 libxfixes3 libxcomposite1 libxinerama1 libxxf86vm1
  # ...and the music under Wine: its MP3 decoder is GStreamer's, its sound
  # device a PulseAudio null sink that the test records.
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good pulseaudio pulseaudio-utils
  # music against picture on real sound servers (tests/e2e/music_sync.sh):
  # PulseAudio (above, with pactl and parec), and PipeWire with its session
  # manager and its PulseAudio server, on a session bus of their own
  pipewire pipewire-bin wireplumber pipewire-pulse dbus
  # sanitizers and fuzzing: clang with libFuzzer and its sanitizer runtimes
  # (GCC's ASan and UBSan runtimes come with g++)
  clang-14 libclang-rt-14-dev
  # capture tool: libpng for its still pictures; the ffmpeg program encodes
  # (also at run time), its tests use ffprobe, setpriv and pgrep
  libpng-dev ffmpeg util-linux procps
  # the web page (./build-web): Emscripten, with its system libraries built
  # in the package, so nothing is fetched; its tests and benchmark: headless
  # Chromium (WebGL on SwiftShader) driven over the DevTools protocol from
  # Debian's python3 (python3-numpy and python3-pil compare the pictures)
  emscripten chromium python3-websocket
  # releases (./release): the Windows installer's maker (64-bit stubs
  # included), the zips, and the exe's version check in the release test
  nsis zip unzip binutils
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
