#!/usr/bin/env bash
# The Windows executable under Wine, in a private Xvfb that offers the
# show's two modes beside its 1024 x 768 desktop: the window "ogl" in a real
# 640 x 480 mode with the lit band between black bars, F1 to a framed
# "Ambrelune" of 800 x 600 and the desktop mode, F1 again to 800 x 600
# fullscreen, Esc back to the desktop mode with status 0. The music (a
# steady noise, so that two copies would play louder than one) is heard
# through a private PulseAudio null sink, as loud after F1 as before.
# Then, with no 640 x 480 mode, the fallback question answered Yes, and a
# close request (as a window manager sends it) ends the show with status 0.
# Last, the command line: --version, and --display 1 of one monitor.
# Arguments: ambrelune.exe, the Wine prefix folder (made when absent), the
# close_request tool.
source "$(dirname "$0")/lib.sh" "$1" "$3"

export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
WINEPREFIX=$(readlink -f "$2")
source "$(dirname "$0")/wine_lib.sh"
trap wine_way_out EXIT
trap 'exit 1' TERM INT HUP PIPE

mode_is() { [ "$(current_mode)" = "$1" ]; }

start_x 1024x768
add_mode 640x480
add_mode 800x600
desktop=$(current_mode)

wineserver -k 2>/dev/null || true
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  started=$SECONDS
  wineboot -i >/dev/null 2>&1 || fail "wineboot could not make the prefix $WINEPREFIX"
  echo "Wine prefix made in $((SECONDS - started)) s"
fi

# Two copies of a noise, seconds apart, add up to about 1.4 times the RMS of one.
sox -n -r 44100 -c 2 "$WORK/noise.mp3" synth 60 whitenoise vol 0.3
start_pulse
start_show --music "$WORK/noise.mp3" wine
id=$(wait_window ogl 40)
wait_until 10 "fullscreen switches the screen to 640x480" mode_is 640x480
wait_until 10 "the fullscreen window fills the screen" window_size_is "$id" 640x480+0+0
pass "window 'ogl' fullscreen, the screen switched to 640x480"

expect_lit_band
pass "phase 1: black bars, lit band"

first_rms=$(record_rms 3)
awk -v rms="$first_rms" 'BEGIN {exit !(rms > 0.01)}' || fail "the music is not heard (RMS ${first_rms:-none})"
pass "the music plays (RMS $first_rms)"

# F1 held below the 0.66 s after which it would repeat (and toggle again).
press_until "$id" F1 0.5 window_up Ambrelune || fail "F1 gave no window 'Ambrelune'"
id=$(wait_window Ambrelune 20)
size=$(client_size "$id" 800x600)
[ "$size" = "800x600" ] || fail "window after F1 is $size"
[ "$(current_mode)" = "$desktop" ] || fail "windowed after F1, but the screen is at $(current_mode)"
pass "F1: framed 'Ambrelune' 800x600, desktop mode back"
rms=$(record_rms 3)
awk -v rms="$rms" -v first="$first_rms" 'BEGIN {exit !(rms > 0.7 * first && rms < 1.2 * first)}' ||
  fail "after F1 the music plays at RMS ${rms:-none}, before at $first_rms"
pass "F1: the music plays as one copy (RMS $rms)"

press_until "$id" F1 0.5 mode_is 800x600 || fail "second F1 left the screen at $(current_mode)"
sleep 1
id=$(wait_window Ambrelune 20)
[ "$(client_geometry "$id")" = "800x600+0+0" ] || fail "fullscreen window is $(client_geometry "$id")"
pass "F1 again: fullscreen 'Ambrelune' at 800x600"

press_until "$id" Escape 1 show_ended || fail "Esc did not end the show"
wait_exit 5
[ "$SHOW_STATUS" -eq 0 ] || fail "Esc ended with $SHOW_STATUS"
[ "$(current_mode)" = "$desktop" ] || fail "after Esc the screen is at $(current_mode)"
pass "Esc: status 0, desktop mode $desktop back"

# A screen without the show's mode: the question, answered Yes, gives a
# framed window of the asked client size, and the screen keeps its mode.
xrandr --delmode screen 640x480
start_show wine
box=""
for _ in $(seq 100); do
  box=$(xwininfo -root -tree | grep -F '"Tarvik GL":' | awk '{print $1; exit}' || true)
  [ -n "$box" ] && break
  sleep 0.2
done
[ -n "$box" ] || fail "no question titled 'Tarvik GL'"
sleep 0.5
hold_key "$box" Return
id=$(wait_window ogl 20)
size=$(client_size "$id" 640x480)
[ "$size" = "640x480" ] || fail "fallback window is $size"
[ "$(current_mode)" = "$desktop" ] || fail "the fallback changed the screen to $(current_mode)"
pass "fallback question answered Yes: framed 'ogl' 640x480, silent without music"
"$CLOSE_REQUEST" "$id"
wait_exit 15
[ "$SHOW_STATUS" -eq 0 ] || fail "a close request ended with $SHOW_STATUS"
pass "a close request ends with status 0"

# The command line as Windows hands it over: the version without a window,
# and a display that this one-monitor desktop does not have.
version=$(wine "$SHOW_EXE" --version 2>"$WORK/version.err") || fail "--version ended with $?: $(cat "$WORK/version.err")"
version=${version%$'\r'}  # Windows' text mode ends the line with CR LF
[[ "$version" =~ ^ambrelune\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed: $version"
status=0
wine "$SHOW_EXE" --display 1 >/dev/null 2>"$WORK/display.err" || status=$?
[ "$status" -eq 2 ] || fail "--display 1 of one ended with $status"
grep -qF "ambrelune: display 1 does not exist: the desktop has one display, 0" "$WORK/display.err" ||
  fail "--display 1 of one printed: $(cat "$WORK/display.err")"
xdotool search --name '^ogl$' >/dev/null 2>&1 && fail "a window was made for a display that does not exist"
pass "the command line: $version; --display 1 of one monitor is a usage error (status 2)"
