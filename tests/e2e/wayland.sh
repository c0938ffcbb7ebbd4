#!/usr/bin/env bash
# A Wayland desktop as a user has one: Weston on a 1920 x 1080 screen (its
# x11 backend in Xvfb, so keys go in through XTEST and screenshots show the
# compositor's output), with Xwayland. The show runs there as a native
# Wayland client: fullscreen keeps the 4:3 picture of its mode, pillarboxed;
# F1 gives a framed window and back, the music restarting each time; Esc and
# the end of the show end it with 0; no Xwayland is started for it. Forced
# onto X11 it goes through Xwayland without any RandR mode change. On a
# compositor without a seat it takes X11 or says why it cannot, never
# crashing. On a desktop of scale 2 the window is 800 x 600 in its units.
source "$(dirname "$0")/lib.sh"
PICTURE=(/usr/bin/python3 "$(dirname "$(readlink -f "$0")")/picture_check.py")
WESTON_PIDS=()
POLLER_PID=""
trap 'kill $POLLER_PID "${WESTON_PIDS[@]}" 2>/dev/null || true; cleanup' EXIT

# start_weston NAME ARGS...: a compositor with a runtime folder of its own
# and Xwayland; sets RUNTIME, WESTON_LOG and XWAYLAND_DISPLAY.
start_weston() {
  local name=$1
  shift
  RUNTIME="$WORK/runtime.$name"
  WESTON_LOG="$WORK/weston.$name.log"
  mkdir -m 700 "$RUNTIME"
  XDG_RUNTIME_DIR="$RUNTIME" weston --socket=wayland-test --no-config --xwayland --log="$WESTON_LOG" "$@" \
    >"$WORK/weston.$name.out" 2>&1 &
  WESTON_PIDS+=($!)
  local deadline=$((SECONDS + 30))
  until [ -S "$RUNTIME/wayland-test" ] && grep -q "xserver listening on display" "$WESTON_LOG" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "weston $name did not start: $(tail -5 "$WORK/weston.$name.out")"
    sleep 0.2
  done
  XWAYLAND_DISPLAY=$(sed -nE 's/.*xserver listening on display (:[0-9]+).*/\1/p' "$WESTON_LOG" | tail -1)
  # The shell draws its panel once its client has started.
  sleep 2
}

# The show on the compositor started last, as a session would start it. A
# session names its D-Bus bus; without a name, libdbus would start one of
# its own through dbus-launch (dbus-x11), which connects to X11. Here the
# bus named is absent, and SDL goes on without it.
desktop_env() {
  echo XDG_RUNTIME_DIR="$RUNTIME" WAYLAND_DISPLAY=wayland-test DISPLAY="$XWAYLAND_DISPLAY" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$RUNTIME/no-bus"
}

# pillarboxed FILE: the mode's 4:3 picture scaled to the screen's height
# and centred (on 1920 x 1080: 1440 wide from column 240); its lit band lies
# within the rows that the bars (95/480 of the height each) leave.
pillarboxed() {
  local geometry
  geometry=$("${PICTURE[@]}" fullscreen "$1") || return 1
  [[ $geometry =~ ^lit\ ([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)\ of\ ([0-9]+)x([0-9]+)$ ]] || return 1
  local w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
  local screen_w=${BASH_REMATCH[5]} screen_h=${BASH_REMATCH[6]}
  local picture_w=$((screen_h * 4 / 3)) bar=$((screen_h * 95 / 480))
  local left=$(((screen_w - picture_w) / 2))
  ((w >= picture_w - 2 && w <= picture_w + 2 && x >= left - 1 && x <= left + 1 &&
    y >= bar - 3 && y + h <= screen_h - bar + 3 && h >= screen_h / 2))
}

# framed FILE [W H]: a window whose client area shows a picture of W x H
# screen pixels (800 x 600 by default), its bars black, the desktop around it.
framed() {
  local geometry
  geometry=$("${PICTURE[@]}" window "$1") || return 1
  [[ $geometry =~ ^picture\ ([0-9]+)x([0-9]+)\+ ]] || return 1
  local w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} want_w=${2:-800} want_h=${3:-600}
  ((w >= want_w - 2 && w <= want_w + 2 && h >= want_h - 2 && h <= want_h + 2))
}

# framed_at_scale_2 FILE: the 800 x 600 window on a desktop of scale 2.
framed_at_scale_2() { framed "$1" 1600 1200; }

# wait_screen CHECK NAME [SECONDS]: screenshots until CHECK passes on one.
wait_screen() {
  local deadline=$((SECONDS + ${3:-20}))
  while :; do
    screenshot "$WORK/$2.png"
    "$1" "$WORK/$2.png" && return 0
    kill -0 "$SHOW_PID" 2>/dev/null || fail "the show ended before '$2': $(cat "$WORK/show.err")"
    [ $SECONDS -lt $deadline ] || fail "$2: the screen is not $1 ($("${PICTURE[@]}" fullscreen "$WORK/$2.png"; "${PICTURE[@]}" window "$WORK/$2.png"))"
    sleep 0.5
  done
}

start_x 1920x1080
start_weston desktop --backend=x11-backend.so --use-pixman --width=1920 --height=1080

# --- native Wayland: F1 both ways, Esc, the music restarting ---------------
# The music opens with 2 s of silence, so each restart shows in the capture.
sox -n -r 44100 -c 2 "$WORK/opening.mp3" synth 60 sine 440 vol 0.5 pad 2 0
start_show --music "$WORK/opening.mp3" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/toggles.raw" $(desktop_env)
wait_screen pillarboxed native_640x480 30
pass "native Wayland fullscreen: the 640x480 picture pillarboxed on 1920x1080"
sleep 3
key F1
wait_screen framed native_window 20
pass "F1: a framed 800x600 window"
sleep 3
key F1
wait_screen pillarboxed native_800x600 20
pass "F1 again: fullscreen 800x600, pillarboxed"
sleep 3
key Escape
wait_exit 10
[ "$SHOW_STATUS" -eq 0 ] || fail "Esc ended with $SHOW_STATUS: $(cat "$WORK/show.err")"
pass "Esc ends with 0"
grep -q "Spawned Xwayland" "$WESTON_LOG" && fail "the native show made an X11 connection (Xwayland started)"
pass "no X11 connection: Xwayland not started"

rms=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$WORK/toggles.raw" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
awk -v r="$rms" 'BEGIN {exit !(r > 0.02)}' || fail "the capture is silent (RMS $rms)"
read -r -a quiet <<<"$("${PICTURE[@]}" silences "$WORK/toggles.raw")"
# The opening at the start, and again after each of the two restarts.
[ "${#quiet[@]}" -eq 3 ] || fail "the music's silent opening was heard ${#quiet[@]} times (at ${quiet[*]} s), not 3"
pass "music heard, restarted by each F1 (openings at ${quiet[*]} s)"

# --- native Wayland: two phases, the end of the show ------------------------
start_show SDL_AUDIODRIVER=dummy $(desktop_env)
wait_screen pillarboxed native_start 30
shown=$SECONDS
sleep 4
wait_screen pillarboxed phase1 5
while [ $((SECONDS - shown)) -lt 12 ]; do sleep 0.2; done
wait_screen pillarboxed phase2 5
why=$(pictures_differ "$WORK/phase1.png" "$WORK/phase2.png") || fail "phases 1 and 2 look alike ($why)"
pass "phases 1 and 2 pillarboxed, and different"
wait_exit 50
[ "$SHOW_STATUS" -eq 0 ] || fail "the end of the show gave $SHOW_STATUS: $(cat "$WORK/show.err")"
pass "the end of the show ends it with 0"

# --- X11 through Xwayland: no RandR change ----------------------------------
# Not on SDL 3 (sdl2-compat, which names libSDL3 to load it): there the 4:3
# picture fills the whole screen, stretched (docs/wayland.md, SDL 3).
sdl2_library=$(ldd "$SHOW_EXE" | awk '/libSDL2-2\.0\.so\.0/ {print $3}')
on_sdl3=$(grep -la 'libSDL3\.so\.0' "$sdl2_library" || true)
if [ -n "$on_sdl3" ]; then
  echo "NOT CHECKED on SDL 3 (sdl2-compat): X11 through Xwayland, pillarboxed with no mode change"
else
  # Another X client watches the screen's mode all along.
  (while :; do DISPLAY="$XWAYLAND_DISPLAY" xrandr 2>&1 | head -1; sleep 0.2; done) >"$WORK/randr.log" &
  POLLER_PID=$!
  start_show SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 $(desktop_env)
  wait_screen pillarboxed xwayland 30
  id=$(DISPLAY="$XWAYLAND_DISPLAY" wait_window ogl)
  DISPLAY="$XWAYLAND_DISPLAY" xprop -id "$id" _XWAYLAND_RANDR_EMU_MONITOR_RECTS | grep -q "not found" ||
    fail "Xwayland emulates a mode change for the show's window"
  pass "X11 on Xwayland: fullscreen pillarboxed, no emulated mode change"
  key Escape
  wait_exit 10
  [ "$SHOW_STATUS" -eq 0 ] || fail "Esc on X11 ended with $SHOW_STATUS: $(cat "$WORK/show.err")"
  sleep 1
  kill "$POLLER_PID"
  POLLER_PID=""
  grep -q "current 1920 x 1080" "$WORK/randr.log" || fail "no reading of the screen's mode: $(head -3 "$WORK/randr.log")"
  grep -v "current 1920 x 1080" "$WORK/randr.log" && fail "another X client saw the mode change"
  grep -Ei "xserver exited|xwayland.*(crash|signal)" "$WESTON_LOG" && fail "Xwayland went down"
  pass "Esc on X11 ends with 0; the other X client saw 1920x1080 throughout; Xwayland alive"
fi

# --- a compositor without a seat --------------------------------------------
start_weston headless --backend=headless-backend.so --use-pixman --width=1024 --height=768
start_show SDL_AUDIODRIVER=dummy $(desktop_env) DISPLAY=
wait_exit 20
[ "$SHOW_STATUS" -eq 1 ] || fail "no seat and no X11 ended with $SHOW_STATUS: $(cat "$WORK/show.err")"
grep -q "no seat" "$WORK/show.err" && grep -q "Failed To Register The Window Class." "$WORK/show.err" ||
  fail "no seat: no clear message: $(cat "$WORK/show.err")"
pass "no seat, no X11: the reason on stderr, status 1"

start_show SDL_AUDIODRIVER=dummy $(desktop_env)
id=$(DISPLAY="$XWAYLAND_DISPLAY" wait_window ogl 30)
sleep 1
DISPLAY="$XWAYLAND_DISPLAY" "$CLOSE_REQUEST" "$id"
wait_exit 10
[ "$SHOW_STATUS" -eq 0 ] || fail "no seat, X11: a close request ended with $SHOW_STATUS: $(cat "$WORK/show.err")"
pass "no seat: the show takes X11 through Xwayland; a close request ends it with 0"

# --- a desktop of scale 2 ------------------------------------------------------
# 1200 x 800 in the desktop's units: 2400 x 1600 pixels.
start_x 2400x1600
start_weston scaled --backend=x11-backend.so --use-pixman --width=1200 --height=800 --scale=2
start_show SDL_AUDIODRIVER=dummy $(desktop_env)
wait_screen pillarboxed scaled_fullscreen 30
key F1
if [ -n "$on_sdl3" ]; then
  # SDL 3 makes the window 800 x 600 pixels there, half the size (docs/wayland.md, SDL 3).
  echo "NOT CHECKED on SDL 3 (sdl2-compat): the window at scale 2"
  sleep 2
else
  wait_screen framed_at_scale_2 scaled_window 20
  pass "scale 2: fullscreen pillarboxed; the window is 800x600 in the desktop's units (1600x1200 pixels)"
fi
key Escape
wait_exit 10
[ "$SHOW_STATUS" -eq 0 ] || fail "Esc at scale 2 ended with $SHOW_STATUS: $(cat "$WORK/show.err")"
