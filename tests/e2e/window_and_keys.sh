#!/usr/bin/env bash
# The first window, Esc, F1 and a close request, on a screen that offers
# exactly the show's first mode (640 x 480).
source "$(dirname "$0")/lib.sh"

start_x 640x480

# First window: "ogl", 640 x 480 from the screen's corner; F1 gives
# "Ambrelune" at 800 x 600; Esc ends with status 0.
start_show
id=$(wait_window ogl)
wait_until 10 "the first window 640x480 at the corner" window_size_is "$id" 640x480+0+0
pass "first window ogl 640x480 at the corner"

key F1
id=$(wait_window Ambrelune)
wait_until 10 "the window after F1 is 800x600" window_size_is "$id" 800x600
xdotool search --name '^ogl$' >/dev/null 2>&1 && fail "the first window outlived the toggle"
pass "F1 gives Ambrelune 800x600"

xdotool windowfocus --sync "$id" 2>/dev/null || true
key Escape
wait_exit 10
[ "$SHOW_STATUS" -eq 0 ] || fail "Esc ended with status $SHOW_STATUS"
pass "Esc ends with 0"

# A close request (WM_DELETE_WINDOW) ends the show with status 0.
start_show
id=$(wait_window ogl)
sleep 1
"$CLOSE_REQUEST" "$id"
wait_exit 10
[ "$SHOW_STATUS" -eq 0 ] || fail "close request ended with status $SHOW_STATUS"
pass "close request ends with 0"

# Without a display the show refuses to run unseen, says why, and fails.
start_show DISPLAY=
wait_exit 10
[ "$SHOW_STATUS" -ne 0 ] || fail "the show ran without a display"
grep -q "ERROR: Failed To Register The Window Class." "$WORK/show.err" || fail "no message on stderr: $(cat "$WORK/show.err")"
pass "no display: message on stderr, status $SHOW_STATUS"

# A failure says why as it happens: the SDL call and SDL's reason, then the box's text.
start_show SDL_VIDEODRIVER=nonesuch
wait_exit 20
[ "$SHOW_STATUS" -eq 1 ] || fail "an unknown video driver ended with $SHOW_STATUS: $(cat "$WORK/show.err")"
grep -B1 -x "ERROR: Failed To Register The Window Class." "$WORK/show.err" | head -1 |
  grep -qx "ambrelune: SDL_InitSubSystem: nonesuch not available" ||
  fail "no reason before the message: $(cat "$WORK/show.err")"
pass "a failure names the SDL call and SDL's reason before the message"

# The same from a console or an SSH session of a desktop machine: zenity on
# the PATH, neither display named, no runtime folder. SDL would hand the box
# to zenity, which cannot show it either; no box is tried, and the message
# comes last, after whatever libwayland said.
command -v zenity >/dev/null || fail "zenity is not installed (scripts/install-deps.sh)"
start_show DISPLAY= WAYLAND_DISPLAY= XDG_RUNTIME_DIR=
wait_exit 20
[ "$SHOW_STATUS" -eq 1 ] || fail "with zenity, no display ended with $SHOW_STATUS: $(cat "$WORK/show.err")"
[ "$(tail -1 "$WORK/show.err")" = "ERROR: Failed To Register The Window Class." ] ||
  fail "with zenity, the message is not the last line: $(cat "$WORK/show.err")"
grep -qi "gtk\|zenity" "$WORK/show.err" && fail "a box was tried: $(cat "$WORK/show.err")"
pass "no display, zenity installed: no box tried, the message last on stderr"
