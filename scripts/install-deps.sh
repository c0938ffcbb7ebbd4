#!/usr/bin/env bash
# Installs the Debian packages that one of the project's commands needs,
# and nothing more; does nothing when they are all present.
#
#   scripts/install-deps.sh [TIER] [--print]
#
# TIER (default: test):
#   run       build the show and play it (./run)
#   unit      run     + the unit and render suites (./test --quick)
#   web       build the web page with Emscripten (./build-web)
#   windows   cross-build the Windows executable (./build-windows)
#   release   run, web and windows + the package and archive makers (./release)
#   e2e       unit    + what the show's end-to-end suites on Xvfb, openbox and
#             Weston use (the systems stage installs it on Debian testing)
#   test      every tier + what the other suites run: X servers, desktops,
#             Wine, Chromium, the sanitizers' clang, ffmpeg, ... (./test, CI)
#
# --print writes the tier's packages on one line, space-separated, and
# installs nothing.
#
# Each block below adds packages to one tier with `add TIER PACKAGE...`; a
# tier takes in the tiers named in `includes` (one level is enough: they are
# followed all the way down).
set -euo pipefail

declare -A tier_packages=()
declare -A includes=(
  [run]=""
  [unit]="run"
  [web]="run"
  [windows]=""
  [release]="run web windows"
  [e2e]="unit"
  [test]="unit release e2e"
)
add() {
  local tier=$1
  shift
  tier_packages[$tier]+=" $*"
}

# --- run: build the show and play it ---------------------------------------------
# the compiler and CMake
add run cmake g++ make pkg-config
# the show's libraries: SDL2 and SDL2_mixer, OpenGL and GLU, Xlib and RandR
# (the screen-mode guardian and the lost-display handler), libwayland-client
# (the compositor probe); EGL and libpng for the capture tool and the
# build-time mipmap-chain maker, which every build makes
add run libsdl2-dev libsdl2-mixer-dev libgl-dev libglu1-mesa-dev libegl-dev libx11-dev libxrandr-dev
add run libwayland-dev libpng-dev
# Mesa's drivers (the build's offscreen EGL context too), and a virtual X
# server for machines without a display
add run libgl1-mesa-dri libegl-mesa0 xvfb xauth
# on a Wayland desktop: the window decorations SDL draws through libdecor
add run libdecor-0-0 libdecor-0-plugin-1-cairo

# --- unit: the unit and render suites (./test --quick) ----------------------------
add unit googletest libgtest-dev
# the layer rule's check (tests/layer_rule.py)
add unit python3

# --- e2e: the end-to-end suites of one X server and of Weston ----------------------
# keys, windows, screen modes, screenshots, sound
add e2e xdotool x11-utils x11-xserver-utils imagemagick sox libsox-fmt-mp3 openbox
# ...and zenity, which SDL hands message boxes to when it has no display
add e2e zenity
# Weston with Xwayland, and the screenshots' checks (tests/e2e/picture_check.py)
add e2e weston xwayland python3-numpy python3-pil

# --- web: the web page (./build-web) ------------------------------------------------
# Emscripten, with its system libraries built in the package, so nothing is
# fetched; the page is assembled by a Python script
add web cmake make emscripten python3
# the show's recording for a browser without WebGL: the native capture tool
# (the run tier's build) and the ffmpeg program that encodes it
add web ffmpeg

# --- windows: the Windows build (./build-windows) ----------------------------------
# mingw-w64 with posix threads; the icon is packed by a Python script (PIL)
add windows cmake make g++-mingw-w64-x86-64-posix python3 python3-pil

# --- release: the release files (./release) ---------------------------------------
# the Debian package's build (dpkg-shlibdeps), the Windows installer's maker
# (64-bit stubs included), the zips; the commit's files and date come from git
add release dpkg-dev fakeroot file nsis zip git

# --- test: everything else ./test runs ------------------------------------------------
# installing and packaging: the menu entry's check, the Debian package's lint,
# and the icon maker (tools/make_icons.py)
add test desktop-file-utils lintian python3-numpy python3-pil
# end-to-end tests beyond the e2e tier's (which this tier takes in)
# an X server with several monitors and no hardware (Xorg's dummy driver),
# for the guardian's restore of a whole screen layout, and KDE's window
# manager on it with a session bus of its own (dbus-run-session)
add test xserver-xorg-core xserver-xorg-video-dummy kwin-x11 dbus
# Wayland desktops: Weston (e2e tier; its X11 backend also makes the desktop
# of two outputs for --display), and sway, whose headless output takes a
# slow refresh rate, with wtype for its keys
add test sway wtype
# the Windows build tried under Wine. Wine's X11 driver loads these X and GL
# libraries at run time, and libwine only recommends them: RandR for the
# display-mode change, GL for WGL.
add test wine wine64
add test libgl1 libxrandr2 libxrender1 libxcursor1 libxi6 libxfixes3 libxcomposite1 libxinerama1 libxxf86vm1
# ...and the music under Wine: its MP3 decoder is GStreamer's, its sound
# device a PulseAudio null sink that the test records.
add test gstreamer1.0-plugins-base gstreamer1.0-plugins-good pulseaudio pulseaudio-utils
# music against picture on real sound servers (tests/e2e/music_sync.sh):
# PulseAudio (above, with pactl and parec), and PipeWire with its session
# manager and its PulseAudio server, on a session bus of their own
add test pipewire pipewire-bin wireplumber pipewire-pulse dbus
# sanitizers and fuzzing: the release's default clang (clang++) with libFuzzer
# and its sanitizer runtimes, by the names that follow each release's clang
# (GCC's ASan and UBSan runtimes come with g++)
add test clang libclang-rt-dev
# the capture tool's suites: the ffmpeg program encodes (also at run time),
# they use ffprobe, setpriv and pgrep
add test ffmpeg util-linux procps
# the web page's tests and benchmark: headless Chromium (WebGL on
# SwiftShader) driven over the DevTools protocol from Debian's python3
# (python3-numpy and python3-pil compare the pictures)
add test chromium python3-websocket
# the web page in Gecko and WebKit: Firefox (driven through its own remote
# agent, no geckodriver) and WebKitGTK's MiniBrowser (libwebkit2gtk-4.1-0)
# with its W3C WebDriver (Xvfb, xdotool, PulseAudio and GStreamer's good
# plugins, which decode WebKit's MP3, are in this tier too)
add test firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0
# the release test: unzip, and the exe's version check (binutils)
add test unzip binutils
# the systems stage: Debian chroots made by debootstrap, kept as zstd tarballs
add test debootstrap zstd

# ---------------------------------------------------------------------------------------
usage() { echo "usage: scripts/install-deps.sh [run|unit|e2e|web|windows|release|test] [--print]"; }
tier=test
print=false
for argument in "$@"; do
  case $argument in
    --print) print=true ;;
    -h | --help) usage; exit 0 ;;
    -*) echo "install-deps.sh: unknown option $argument" >&2; usage >&2; exit 2 ;;
    *) tier=$argument ;;
  esac
done
[ -n "${includes[$tier]+set}" ] || { echo "install-deps.sh: no tier named $tier" >&2; usage >&2; exit 2; }

# The tier and every tier it takes in, each once.
declare -A seen_tier=()
tiers=()
take_in() {
  [ -z "${seen_tier[$1]:-}" ] || return 0
  seen_tier[$1]=1
  tiers+=("$1")
  local included
  for included in ${includes[$1]}; do take_in "$included"; done
}
take_in "$tier"
declare -A seen_package=()
packages=()
for each in "${tiers[@]}"; do
  for package in ${tier_packages[$each]:-}; do
    [ -z "${seen_package[$package]:-}" ] || continue
    seen_package[$package]=1
    packages+=("$package")
  done
done

if $print; then
  echo "${packages[*]}"
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing ($tier): ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
