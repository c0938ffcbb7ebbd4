#!/usr/bin/env bash
# Screen modes: the fullscreen switch and its undoing on every way out, and
# the question asked when the screen cannot give the show's mode; a
# failed creation step told on standard error while its box waits.
source "$(dirname "$0")/lib.sh"

# wait_box TITLE: prints the id of a message box. SDL shows boxes from a
# child process that xdotool's search does not see, so ask the tree.
wait_box() {
  local deadline=$((SECONDS + 20)) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(xwininfo -root -tree | grep -F "\"$1\":" | awk '{print $1; exit}' || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  fail "no message box titled '$1'"
}

# A desktop of 1024 x 768 that also offers the show's two modes.
start_x 1024x768
add_mode 640x480
add_mode 800x600
desktop=$(current_mode)

start_show
id=$(wait_window ogl)
wait_until 10 "fullscreen switches the screen to 640x480" mode_is 640x480
wait_until 10 "the fullscreen window fills the screen" window_size_is "$id" 640x480+0+0
pass "fullscreen switches the screen to 640x480"

key F1
wait_window Ambrelune >/dev/null
wait_until 10 "windowed after F1, the desktop mode back" mode_is "$desktop"
pass "F1 to windowed gives the desktop mode back"

key F1
wait_until 10 "the second F1 switches the screen to 800x600" mode_is 800x600
pass "F1 again: fullscreen at 800x600"

key Escape
wait_exit 10
[ "$SHOW_STATUS" -eq 0 ] || fail "Esc ended with $SHOW_STATUS"
[ "$(current_mode)" = "$desktop" ] || fail "after Esc the screen is at $(current_mode)"
pass "Esc from fullscreen restores $desktop"

# A signal that ends the process still puts the desktop mode back.
start_show
wait_window ogl >/dev/null
wait_until 10 "fullscreen switches the screen to 640x480" mode_is 640x480
kill -TERM "$SHOW_PID"
wait_exit 10
[ "$(current_mode)" = "$desktop" ] || fail "after SIGTERM the screen is at $(current_mode)"
pass "SIGTERM restores $desktop"

# A screen that offers only its own size: the question, answered Yes with
# Return, gives a framed window of the asked client size.
start_x 1024x768
start_show
box=$(wait_box "Tarvik GL")
sleep 0.5
xdotool key --window "$box" Return
id=$(wait_window ogl)
wait_until 10 "the fallback window is 640x480" window_size_is "$id" 640x480
[ "$(current_mode)" = "1024x768" ] || fail "the fallback changed the screen to $(current_mode)"
pass "fallback question answered Yes: windowed 640x480"
key Escape
wait_exit 10
[ "$SHOW_STATUS" -eq 0 ] || fail "Esc ended with $SHOW_STATUS"

# Answered No (Escape): the show says it will close, and ends with a failure status.
start_show
box=$(wait_box "Tarvik GL")
sleep 0.5
xdotool key --window "$box" Escape
box=$(wait_box "ERROR")
sleep 0.5
xdotool key --window "$box" Return
wait_exit 10
[ "$SHOW_STATUS" -eq 1 ] || fail "declined fallback ended with $SHOW_STATUS"
xdotool search --name '^ogl$' >/dev/null 2>&1 && fail "a window was made after the user declined"
pass "fallback question answered No: closes with status 1"

# A creation step that fails says why on standard error at once, while its
# box still waits: here SDL cannot load the GL library, so no window.
start_show SDL_OPENGL_LIBRARY=/no/such/libGL.so.1 -- --window
box=$(wait_box "ERROR")
grep -q "^ambrelune: SDL_CreateWindow: .*/no/such/libGL.so.1" "$WORK/show.err" ||
  fail "the box is up, but standard error does not say why yet: $(cat "$WORK/show.err")"
sleep 0.5
xdotool key --window "$box" Return
wait_exit 10
[ "$SHOW_STATUS" -eq 1 ] || fail "a window that cannot be made ended with $SHOW_STATUS"
pass "a failed creation step names the SDL call and its reason while the box waits"
