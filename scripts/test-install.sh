#!/usr/bin/env bash
# Installs the built show into a temporary prefix and plays it from there,
# and builds the Debian package and looks inside it.
#
#   scripts/test-install.sh BUILD_DIR
#
# The launcher passes the options on (checked with a stand-in for the show).
# The installed command, started in Xvfb from two folders at once:
#   - a folder with no music: the installed track plays (the sound captured
#     with SDL's disk driver is not silent) and the show ends with 0 after
#     its 43 s; the capture file, named relative to that folder, lands there;
#   - a folder holding a but_tonight.mp3 of 440 Hz: that track plays (this
#     show is stopped once 3 s of its sound are captured).
# Meanwhile: the menu entry validates, the icons have their sizes, and the
# package holds the expected files under /usr, depends on the libraries the
# show links, and lintian finds no error or warning in it; where the build
# has the capture tool, its installed command records the installed music
# from a folder without any. Last, the uninstall target removes what was
# installed. About 50 s.
set -euo pipefail

BUILD=$(readlink -f "${1:?usage: $0 BUILD_DIR}")
WORK=$(mktemp -d)
XSERVERS=()
STOPPED_AT_EXIT=()
MANIFEST="$BUILD/install_manifest.txt"

# cmake --install writes the build folder's install manifest, which a user's
# own install (and the uninstall target) relies on: keep it as it was.
[ -e "$MANIFEST" ] && cp -p "$MANIFEST" "$WORK/manifest.saved"

cleanup() {
  local pid
  # A show (or package build) still running is past saving: SIGKILL, as SDL's own exit
  # path can hang. The X servers get the polite signal and clean up.
  for pid in "${STOPPED_AT_EXIT[@]}"; do kill -9 "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  for pid in "${XSERVERS[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -e "$WORK/manifest.saved" ]; then cp -p "$WORK/manifest.saved" "$MANIFEST"; else rm -f "$MANIFEST"; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# start_x NAME: a 640x480 X server on a free display (the show's first
# fullscreen mode fits it exactly); sets DISPLAY_NUMBER.
start_x() {
  local fifo="$WORK/$1.displayfd"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 640x480x24 -noreset -nolisten tcp 3>"$fifo" >"$WORK/$1.xvfb.log" 2>&1 &
  XSERVERS+=($!)
  read -r -t 20 DISPLAY_NUMBER <"$fifo" || fail "Xvfb did not start"
}

# wait_show NAME PID DEADLINE: waits for the show to end with status 0,
# failing once SECONDS passes DEADLINE.
wait_show() {
  while kill -0 "$2" 2>/dev/null; do
    [ $SECONDS -lt "$3" ] || fail "the show started from the $1 folder did not end within its time" \
      "(its threads: $(cat /proc/"$2"/task/*/comm 2>/dev/null | tr '\n' ' '))"
    sleep 0.2
  done
  local status=0
  wait "$2" || status=$?
  [ "$status" -eq 0 ] || fail "the show started from the $1 folder ended with $status: $(cat "$WORK/$1.out")"
}

# audio_stat FILE NAME: a figure of sox's stat for seconds 0.5 to 2.5 of the
# left channel of a capture of SDL's disk driver (raw signed 16-bit stereo at
# 44100 Hz; sox's rough frequency of a stereo signal is off by a factor).
audio_stat() {
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n trim 0.5 2 remix 1 stat 2>&1 | awk -v name="$2" '$0 ~ name {print $NF}'
}

# --- install ------------------------------------------------------------------------
PREFIX="$WORK/prefix with space"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || fail "install: $(cat "$WORK/install.log")"
expected=(
  bin/ambrelune libexec/ambrelune/ambrelune share/ambrelune/but_tonight.mp3
  share/applications/ambrelune.desktop share/man/man6/ambrelune.6.gz
  share/icons/hicolor/scalable/apps/ambrelune.svg share/doc/ambrelune/copyright
)
for size in 16 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x$size/apps/ambrelune.png")
  file -b "$PREFIX/share/icons/hicolor/${size}x$size/apps/ambrelune.png" | grep -q "PNG image data, $size x $size," \
    || fail "the ${size}x$size icon is not a PNG of that size"
done
CAPTURE=no
[ -x "$BUILD/show/ambrelune-capture" ] && CAPTURE=yes
[ $CAPTURE = yes ] && expected+=(bin/ambrelune-capture libexec/ambrelune/ambrelune-capture share/man/man1/ambrelune-capture.1.gz)
for path in "${expected[@]}"; do [ -e "$PREFIX/$path" ] || fail "not installed: $path"; done
desktop-file-validate "$PREFIX/share/applications/ambrelune.desktop" || fail "the menu entry does not validate"
grep -qxF "Exec=\"$PREFIX/bin/ambrelune\"" "$PREFIX/share/applications/ambrelune.desktop" \
  || fail "the menu entry does not start $PREFIX/bin/ambrelune: $(grep Exec "$PREFIX/share/applications/ambrelune.desktop")"
pass "installed ${#expected[@]} files; the menu entry validates; icons at their sizes"

# --- the launcher passes the options on ------------------------------------------------
# A copy of the installed tree whose show only prints where it runs and what
# it was given: a relative music file still names one in the folder the
# command was started from, though the show runs in the data folder.
ARGS_PREFIX="$WORK/argv prefix"
cp -a "$PREFIX" "$ARGS_PREFIX"
printf '#!/bin/sh\nprintf "%%s\\n" "$PWD" "$@"\n' >"$ARGS_PREFIX/libexec/ambrelune/ambrelune"
mkdir -p "$WORK/started here"
(cd "$WORK/started here" && "$ARGS_PREFIX/bin/ambrelune" --window --music "my track.ogg" --display 1 \
  --music=/elsewhere/a.mp3 "--music=sub/b c.flac" -h --music) >"$WORK/argv.out"
printf '%s\n' "$ARGS_PREFIX/share/ambrelune" --window --music "$WORK/started here/my track.ogg" --display 1 \
  --music=/elsewhere/a.mp3 "--music=$WORK/started here/sub/b c.flac" -h --music >"$WORK/argv.expected"
diff "$WORK/argv.expected" "$WORK/argv.out" >&2 || fail "the launcher did not pass the options on as expected"
pass "the launcher passes the options on, a relative --music file made absolute"

# --- play it from two folders at once ----------------------------------------------
mkdir -p "$WORK/elsewhere" "$WORK/own"
sox -n -r 44100 -c 2 "$WORK/own/but_tonight.mp3" synth 10 sine 440 vol 0.5
start_x installed
installed=$DISPLAY_NUMBER
start_x own
own=$DISPLAY_NUMBER
# The shows run niced: their clock is the wall clock, and the package build
# beside them gets the processor sooner.
(cd "$WORK/elsewhere" && exec nice -n 10 env DISPLAY=":$installed" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=capture.raw \
  "$PREFIX/bin/ambrelune") >"$WORK/installed.out" 2>&1 &
installed_show=$!
STOPPED_AT_EXIT+=("$installed_show")
# Notes when that show ends, while the checks below take their time.
(while kill -0 "$installed_show" 2>/dev/null; do sleep 0.2; done; echo $SECONDS >"$WORK/installed.ended") &
STOPPED_AT_EXIT+=($!)
(cd "$WORK/own" && exec nice -n 10 env DISPLAY=":$own" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/own.raw" \
  "$PREFIX/bin/ambrelune") >"$WORK/own.out" 2>&1 &
own_show=$!
STOPPED_AT_EXIT+=("$own_show")
started=$SECONDS

# The package builds meanwhile.
cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/package" >"$WORK/cpack.log" 2>&1 &
cpack_run=$!
STOPPED_AT_EXIT+=("$cpack_run")

# --- the sound of the show beside its own track: 3 s are enough -----------------------
while [ "$(stat -c %s "$WORK/own.raw" 2>/dev/null || echo 0)" -lt $((44100 * 4 * 3)) ]; do
  kill -0 "$own_show" 2>/dev/null || fail "the show started beside its own track ended early: $(cat "$WORK/own.out")"
  [ $SECONDS -lt $((started + 40)) ] || fail "the show started beside its own track captured no 3 s of sound"
  sleep 0.2
done
kill -9 "$own_show" 2>/dev/null || true
wait "$own_show" 2>/dev/null || true
pitch=$(audio_stat "$WORK/own.raw" "Rough +frequency")
awk -v f="$pitch" 'BEGIN {exit !(f > 430 && f < 450)}' || fail "started beside its own track, the show played $pitch Hz, not 440"
pass "started beside its own track, the show plays that one ($pitch Hz)"

# --- the capture tool, where the build has it: from a folder without music it
# records the installed track.
if [ $CAPTURE = yes ]; then
  mkdir -p "$WORK/video"
  (cd "$WORK/video" && "$PREFIX/bin/ambrelune-capture" --fps 2 --size 160x120 small.mp4) >"$WORK/capture.log" 2>&1 \
    || fail "the installed ambrelune-capture failed: $(cat "$WORK/capture.log")"
  volume=$(ffmpeg -nostdin -i "$WORK/video/small.mp4" -map 0:a -af volumedetect -f null - 2>&1 \
    | awk '/mean_volume/ {print $5}')
  awk -v v="${volume:--inf}" 'BEGIN {exit !(v > -40)}' || fail "the installed capture recorded no music (mean $volume dB)"
  pass "the installed capture tool records the installed music (mean $volume dB)"
fi

# --- the package, while the show plays ---------------------------------------------
wait "$cpack_run" || fail "cpack: $(tail -20 "$WORK/cpack.log")"
deb=$(ls "$WORK"/package/ambrelune_*_*.deb)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
[ "$(dpkg-deb -f "$deb" Package Version Section | tr '\n' ' ')" = "Package: ambrelune Version: $version Section: games " ] \
  || fail "package fields: $(dpkg-deb -f "$deb" Package Version Section)"
dpkg-deb -c "$deb" | awk '{print $6}' >"$WORK/contents"
grep -v -E '^\./usr/((games|libexec|share)(/.*)?)?$' "$WORK/contents" >"$WORK/outside" \
  && fail "the package puts files outside /usr/games, /usr/libexec, /usr/share: $(cat "$WORK/outside")"
packaged=(
  usr/games/ambrelune usr/libexec/ambrelune/ambrelune usr/share/ambrelune/but_tonight.mp3
  usr/share/applications/ambrelune.desktop usr/share/man/man6/ambrelune.6.gz
  usr/share/doc/ambrelune/copyright usr/share/doc/ambrelune/changelog.gz
  usr/share/icons/hicolor/48x48/apps/ambrelune.png
)
[ $CAPTURE = yes ] && packaged+=(usr/games/ambrelune-capture usr/libexec/ambrelune/ambrelune-capture)
for path in "${packaged[@]}"; do grep -qxF "./$path" "$WORK/contents" || fail "not in the package: $path"; done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libgl1 libopengl0 libglu1-mesa libsdl2-2.0-0 libsdl2-mixer-2.0-0; do
  grep -qE "(^|, |\| )$library( |,|$)" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
lintian --fail-on error,warning "$deb" >"$WORK/lintian.log" 2>&1 || fail "lintian: $(cat "$WORK/lintian.log")"
pass "package $(basename "$deb"): ${#packaged[@]} files checked, all under /usr; depends on $depends; lintian clean"

# --- the end of the show started elsewhere ---------------------------------------------
wait_show installed "$installed_show" $((started + 60))
sleep 0.5  # the note of its end
length=$(($(cat "$WORK/installed.ended") - started))
[ "$length" -ge 43 ] || fail "the show ended after $length s, before its 43 s"

[ -s "$WORK/elsewhere/capture.raw" ] || fail "no sound captured into the folder the show was started from"
rms=$(audio_stat "$WORK/elsewhere/capture.raw" "RMS +amplitude")
awk -v r="$rms" 'BEGIN {exit !(r > 0.02)}' || fail "started elsewhere, the show was silent (RMS $rms)"
pass "started elsewhere, the show played the installed music (RMS $rms) and ended with 0 after $length s"

# --- and away again ------------------------------------------------------------------
cmake --build "$BUILD" --target uninstall >"$WORK/uninstall.log" 2>&1 || fail "uninstall: $(cat "$WORK/uninstall.log")"
left=$(find "$PREFIX" -type f -o -type l -o -type d -name ambrelune)
[ -z "$left" ] || fail "uninstall left: $left"
pass "the uninstall target removes every installed file and the show's own folders"
