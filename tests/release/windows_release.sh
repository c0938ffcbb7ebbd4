#!/usr/bin/env bash
# The Windows release files under Wine, in a fresh private Wine prefix (a
# clean Windows), a private Xvfb offering the show's two modes beside its
# 1024 x 768 desktop, and a private PulseAudio null sink:
# - the installer, silently (/S): the files land in Program Files\Ambrelune,
#   the uninstaller is registered under Add/Remove Programs, and the
#   Start-menu entry points at the installed show and starts it in its
#   folder; started so, the show plays: the window "ogl" in a real 640 x 480
#   mode with the lit band between black bars, the installed track heard,
#   the program's icon on the window, F1 to a framed "Ambrelune" of
#   800 x 600 and the desktop mode, Esc to status 0 and the desktop mode;
# - the zip, unpacked, plays the same way from its folder;
# - a --music file in a folder named Музыка is heard, with no warning;
# - the uninstaller, silently, leaves no file and no registry key of ours.
# Arguments: the release folder (dist/), the version.
set -euo pipefail
DIST=$(readlink -f "$1")
VERSION=$2
UNZIPPED=$(mktemp -d)
unzip -q "$DIST/ambrelune-$VERSION-win64.zip" -d "$UNZIPPED/Ambrelune"
# lib.sh: the X server, windows, modes, screenshots; it wants an executable
# and a close-request tool, of which this test needs neither by name.
source "$(dirname "$0")/../e2e/lib.sh" "$UNZIPPED/Ambrelune/ambrelune.exe" /dev/null

# winemenubuilder would put the Start-menu entry into this machine's menu.
export WINEPREFIX="$WORK/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
source "$(dirname "$0")/../e2e/wine_lib.sh"
trap 'rm -rf "$UNZIPPED"; wine_way_out' EXIT
trap 'exit 1' TERM INT HUP PIPE

INSTALLED="$WINEPREFIX/drive_c/Program Files/Ambrelune"
LINK="C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Ambrelune.lnk"
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ambrelune'

# icon_pixels ID: the centre and a corner pixel (ARGB) of the first image
# of the window's _NET_WM_ICON, which Wine makes from the window's icon.
icon_pixels() {
  xprop -id "$1" -notype 32c _NET_WM_ICON | tr -d ',' | awk '
    NR == 1 { w = $3; h = $4; centre = 4 + int(h / 2) * w + int(w / 2); print $(centre + 1), $5 }'
}

# plays LABEL: the show just started (SHOW_PID) plays as it should, from its
# fullscreen window to Esc.
plays() {
  local id rms size
  id=$(wait_window ogl 60)
  sleep 1.5
  [ "$(current_mode)" = 640x480 ] || fail "$1: fullscreen left the screen at $(current_mode)"
  [ "$(client_geometry "$id")" = "640x480+0+0" ] || fail "$1: the fullscreen window is $(client_geometry "$id")"
  expect_lit_band "$1"
  # The program's icon: a white disc in the middle, a transparent corner
  # (the stock icon of the window class has neither).
  read -r centre corner < <(icon_pixels "$id")
  [ "$centre" = 4294967295 ] && [ "$corner" = 0 ] || fail "$1: the window has not the show's icon ($centre, $corner)"
  rms=$(record_rms 3)
  awk -v rms="$rms" 'BEGIN {exit !(rms > 0.01)}' || fail "$1: the music is not heard (RMS ${rms:-none})"
  pass "$1: fullscreen 'ogl' at 640x480, lit band, the show's icon, music heard (RMS $rms)"
  press_until "$id" F1 0.5 window_up Ambrelune || fail "$1: F1 gave no window 'Ambrelune'"
  id=$(wait_window Ambrelune 20)
  size=$(client_size "$id" 800x600)
  [ "$size" = 800x600 ] || fail "$1: the window after F1 is $size"
  [ "$(current_mode)" = "$desktop" ] || fail "$1: windowed after F1, but the screen is at $(current_mode)"
  press_until "$id" Escape 1 show_ended || fail "$1: Esc did not end the show"
  wait_exit 10
  [ "$SHOW_STATUS" -eq 0 ] || fail "$1: Esc ended with $SHOW_STATUS"
  [ "$(current_mode)" = "$desktop" ] || fail "$1: after Esc the screen is at $(current_mode)"
  pass "$1: F1 to a framed 'Ambrelune' of 800x600, Esc to status 0, the desktop mode back"
}

# ours_left: what of the show a prefix still holds, in its files and its registry.
ours_left() {
  find "$WINEPREFIX/drive_c" -iname '*ambrelune*' -print
  grep -il ambrelune "$WINEPREFIX"/*.reg || true
}

start_x 1024x768
add_mode 640x480
add_mode 800x600
desktop=$(current_mode)
wineboot -i >/dev/null 2>&1 || fail "wineboot could not make the prefix"
wineserver -w
[ -z "$(ours_left)" ] || fail "the fresh prefix already holds the show: $(ours_left)"
start_pulse

# --- the installer ---------------------------------------------------------------
wine "$DIST/ambrelune-$VERSION-win64-setup.exe" /S >"$WORK/setup.log" 2>&1 || fail "the installer ended with $?"
for file in ambrelune.exe but_tonight.mp3 LICENSE README.txt uninstall.exe; do
  [ -f "$INSTALLED/$file" ] || fail "not installed: Program Files\\Ambrelune\\$file"
done
cmp -s "$INSTALLED/ambrelune.exe" "$UNZIPPED/Ambrelune/ambrelune.exe" || fail "the installed exe is not the zip's"
[ -f "$(winepath -u "$LINK")" ] || fail "no Start-menu entry $LINK"
registered=$(wine reg query "$UNINSTALL_KEY" 2>/dev/null | tr -d '\r')
for value in "DisplayName    REG_SZ    Ambrelune" "DisplayVersion    REG_SZ    $VERSION" \
  "UninstallString    REG_SZ    \"C:\\Program Files\\Ambrelune\\uninstall.exe\""; do
  grep -qF "$value" <<<"$registered" || fail "Add/Remove Programs lacks '$value': $registered"
done
# The registry's files, written as the Wine server ends, name the show now:
# the same look after the uninstall sees what it leaves.
wineserver -w
grep -qi ambrelune "$WINEPREFIX/system.reg" || fail "the registry's file holds no key of the installer"
pass "installed silently into Program Files\\Ambrelune, the uninstaller registered, a Start-menu entry"

# The entry names the installed show as its target (the link's local path,
# in the code page) and the installation folder as the folder it starts in
# (UTF-16): there the show finds its track. Started as the entry says:
link=$(winepath -u "$LINK")
target="C:\\Program Files\\Ambrelune\\ambrelune.exe"
strings -a "$link" | grep -qxF "$target" || fail "the Start-menu entry does not point at $target"
strings -el "$link" | grep -qxF "C:\\Program Files\\Ambrelune" || fail "the Start-menu entry does not start in the installed folder"
(cd "$INSTALLED" && exec wine "$target") >"$WORK/show.out" 2>"$WORK/show.err" &
SHOW_PID=$!
plays "the Start-menu entry's show"

# --- the zip, unpacked ------------------------------------------------------------
(cd "$UNZIPPED/Ambrelune" && exec wine ambrelune.exe) >"$WORK/show.out" 2>"$WORK/show.err" &
SHOW_PID=$!
plays "the unpacked zip"

# --- a music file in a folder whose name is not in the local code page ---------------
mkdir -p "$WORK/Музыка" "$WORK/elsewhere"
cp "$UNZIPPED/Ambrelune/but_tonight.mp3" "$WORK/Музыка/наша песня.mp3"
music=$(winepath -w "$WORK/Музыка/наша песня.mp3")
(cd "$WORK/elsewhere" && exec wine "$UNZIPPED/Ambrelune/ambrelune.exe" --window --music "$music") \
  >"$WORK/show.out" 2>"$WORK/show.err" &
SHOW_PID=$!
id=$(wait_window ogl 60)
rms=0
for _ in 1 2 3; do
  rms=$(record_rms 2)
  awk -v rms="$rms" 'BEGIN {exit !(rms > 0.01)}' && break
done
awk -v rms="$rms" 'BEGIN {exit !(rms > 0.01)}' || fail "--music $music is not heard: $(cat "$WORK/show.err")"
press_until "$id" Escape 1 show_ended || fail "Esc did not end the show with --music"
wait_exit 10
[ "$SHOW_STATUS" -eq 0 ] || fail "the show with --music ended with $SHOW_STATUS"
grep -F "ambrelune:" "$WORK/show.err" && fail "the show with --music $music warned"
pass "--music $music: heard (RMS $rms), no warning"

# --- the uninstaller ----------------------------------------------------------------
# It runs from a copy of itself in the temporary folder, so that it can
# remove itself: wineserver -w waits for that copy too.
wine "$INSTALLED/uninstall.exe" /S >"$WORK/uninstall.log" 2>&1 || fail "the uninstaller ended with $?"
wineserver -w
left=$(ours_left)
[ -z "$left" ] || fail "the uninstaller left: $left"
pass "uninstalled silently: no file and no registry key of the show left"
