#!/usr/bin/env bash
# The command line: --help, --version and a bad option answer without
# reaching the X server or the sound; --window starts in a window and
# leaves the screen's mode alone; --music plays a track from another folder
# and says when a named track is not heard; --display 1 on a desktop of two
# outputs (Weston's X11 backend, with the show as a native Wayland client)
# puts the fullscreen picture on the second, and a display that does not
# exist is a usage error. AMBRELUNE_VERSION is the version the build
# expects.
source "$(dirname "$0")/lib.sh"

# run_at_once ARGUMENT...: the show run to its end in a folder of its own,
# with a sound file it would write if it opened the sound; sets STATUS.
run_at_once() {
  mkdir -p "$WORK/once"
  STATUS=0
  (cd "$WORK/once" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/once.raw" "$SHOW_EXE" "$@") \
    >"$WORK/once.out" 2>"$WORK/once.err" || STATUS=$?
}

# connections: how many clients have connected to the X server so far.
connections() { grep -c ' connected from ' "$WORK/xvfb.log" || true; }

# capture_levels FILE: "RMS PEAK PITCH" of a raw capture of the show's
# output (sox's rough frequency of the left channel).
capture_levels() {
  local rms peak pitch
  read -r rms peak < <(sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n stat 2>&1 |
    awk '/RMS +amplitude/ {rms = $3} /Maximum amplitude/ {peak = $3} END {print rms + 0, peak + 0}')
  pitch=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n remix 1 stat 2>&1 | awk '/Rough +frequency/ {print $3}')
  echo "$rms $peak ${pitch:-0}"
}

# wait_sound FILE SECONDS: until the show has written that many seconds of sound.
wait_sound() {
  local deadline=$((SECONDS + 30))
  while [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -lt $((44100 * 4 * $2)) ]; do
    kill -0 "$SHOW_PID" 2>/dev/null || fail "the show ended before $2 s of sound: $(cat "$WORK/show.err")"
    [ $SECONDS -lt $deadline ] || fail "no $2 s of sound within 30 s"
    sleep 0.2
  done
}

# own_lines: what the show printed on standard error, without SDL's disk
# driver speaking of itself.
own_lines() { grep -v -e "SDL disk i/o audio driver" -e "Writing to file" "$WORK/show.err" || true; }

# --- answers without a window ---------------------------------------------------
# The X server logs every client that connects: none may, and no sound
# file may appear.
start_x 1024x768 -audit 2
add_mode 640x480
add_mode 800x600
desktop=$(current_mode)
before=$(connections)

run_at_once --help
[ "$STATUS" -eq 0 ] || fail "--help ended with $STATUS"
head -1 "$WORK/once.out" | grep -qx 'Usage: ambrelune \[options\]' || fail "--help printed: $(cat "$WORK/once.out")"
for option in --window --music --display; do
  grep -q -- "$option" "$WORK/once.out" || fail "--help does not name $option"
done
[ ! -s "$WORK/once.err" ] || fail "--help wrote to standard error: $(cat "$WORK/once.err")"
pass "--help: the usage on standard output, status 0"

run_at_once --version
[ "$STATUS" -eq 0 ] || fail "--version ended with $STATUS"
[ "$(cat "$WORK/once.out")" = "ambrelune ${AMBRELUNE_VERSION:?}" ] || fail "--version printed: $(cat "$WORK/once.out")"
pass "--version: $(cat "$WORK/once.out"), status 0"

run_at_once --fullscreen
[ "$STATUS" -eq 2 ] || fail "an unknown option ended with $STATUS"
[ "$(head -1 "$WORK/once.err")" = "ambrelune: unknown option '--fullscreen'" ] ||
  fail "an unknown option printed: $(head -1 "$WORK/once.err")"
sed -n 2p "$WORK/once.err" | grep -qx 'Usage: ambrelune \[options\]' || fail "no usage after the problem"
[ ! -s "$WORK/once.out" ] || fail "an unknown option wrote to standard output"
pass "an unknown option: named on standard error with the usage, status 2"

# No client may reach the X server: a check that nothing happens, so it sleeps.
sleep 0.5
[ "$(connections)" = "$before" ] || fail "the X server saw $(($(connections) - before)) clients: $(grep AUDIT "$WORK/xvfb.log" | tail -3)"
[ ! -e "$WORK/once.raw" ] || fail "the sound output was opened"
[ "$(current_mode)" = "$desktop" ] || fail "the screen is at $(current_mode)"
pass "none of the three reached the X server or the sound"

# --- --window --------------------------------------------------------------------
start_show -- --window
id=$(wait_window ogl)
wait_until 10 "--window makes a 640x480 window" window_size_is "$id" 640x480
[ "$(current_mode)" = "$desktop" ] || fail "--window changed the screen to $(current_mode)"
xwininfo -root -tree | grep -qF '"Tarvik GL":' && fail "--window asked the fallback question"
pass "--window: 'ogl' in a 640x480 window, the screen left at $desktop"

xdotool windowfocus --sync "$id" 2>/dev/null || true
key F1
id=$(wait_window Ambrelune)
wait_until 10 "F1 from the window switches the screen to 800x600" mode_is 800x600
pass "F1 from the window: fullscreen 'Ambrelune' at 800x600"

key Escape
wait_exit 10
[ "$SHOW_STATUS" -eq 0 ] || fail "Esc ended with $SHOW_STATUS"
[ "$(current_mode)" = "$desktop" ] || fail "after Esc the screen is at $(current_mode)"
pass "Esc: status 0, desktop mode back"

# --- --music ----------------------------------------------------------------------
# The track of the show's folder sounds at 880 Hz; the one named, in
# another folder, at 440 Hz.
mkdir -p "$WORK/elsewhere"
sox -n -r 44100 -c 2 "$WORK/folder_track.mp3" synth 20 sine 880 vol 0.5
sox -n -r 44100 -c 2 "$WORK/elsewhere/named track.ogg" synth 20 sine 440 vol 0.5
start_show --music "$WORK/folder_track.mp3" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/named.raw" \
  -- --window --music "$WORK/elsewhere/named track.ogg"
id=$(wait_window ogl)
wait_sound "$WORK/named.raw" 3
xdotool windowfocus --sync "$id" 2>/dev/null || true
key Escape
wait_exit 10
[ "$SHOW_STATUS" -eq 0 ] || fail "the show with --music ended with $SHOW_STATUS"
read -r rms peak pitch < <(capture_levels "$WORK/named.raw")
awk -v f="$pitch" 'BEGIN {exit !(f > 430 && f < 450)}' || fail "--music played $pitch Hz, not the named 440 Hz"
[ -z "$(own_lines)" ] || fail "the show with a playable track printed: $(own_lines)"
pass "--music: the named track from another folder is heard ($pitch Hz), nothing printed"

# A named track that is not heard gets one line, and the show runs silent.
echo "these are words, not music" >"$WORK/words.mp3"
for case in "missing|$WORK/no such track.mp3|cannot open '$WORK/no such track.mp3': No such file or directory" \
            "no music|$WORK/words.mp3|'$WORK/words.mp3' cannot be played"; do
  IFS='|' read -r what file expected <<<"$case"
  start_show SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/silent.raw" -- --window --music "$file"
  id=$(wait_window ogl)
  wait_sound "$WORK/silent.raw" 1
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  key Escape
  wait_exit 10
  [ "$SHOW_STATUS" -eq 0 ] || fail "the show with a $what track ended with $SHOW_STATUS"
  [ "$(own_lines | wc -l)" -eq 1 ] || fail "a $what track: $(own_lines | wc -l) lines on standard error: $(own_lines)"
  own_lines | grep -qF "ambrelune: $expected" || fail "a $what track: $(own_lines)"
  read -r rms peak pitch < <(capture_levels "$WORK/silent.raw")
  awk -v p="$peak" 'BEGIN {exit !(p == 0)}' || fail "a $what track: sound was made (peak $peak)"
  pass "a $what track: one line ($(own_lines)), the show runs silent"
  rm -f "$WORK/silent.raw"
done

# --- --display on a desktop of two outputs ----------------------------------------
# Weston draws its two outputs into two windows of an X server; the show
# runs on Weston as a Wayland client, and SDL sees two displays.
start_x 1280x480
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=x11-backend.so --use-pixman --width=640 --height=480 --output-count=2 \
  --socket=ambrelune-options --no-config --idle-time=0 --log="$WORK/weston.log" &
WESTON_PID=$!
trap 'kill "$WESTON_PID" 2>/dev/null && wait "$WESTON_PID" 2>/dev/null; cleanup' EXIT
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/ambrelune-options" ] && break; sleep 0.2; done
[ -S "$XDG_RUNTIME_DIR/ambrelune-options" ] || fail "Weston did not start: $(tail -5 "$WORK/weston.log")"

# output_window N: the X window that shows Weston's output N.
output_window() {
  local id="" deadline=$((SECONDS + 20))
  while [ -z "$id" ] && [ $SECONDS -lt $deadline ]; do
    id=$(xwininfo -root -tree | grep -F "\"Weston Compositor - screen$1\":" | awk '{print $1; exit}' || true)
    [ -n "$id" ] || sleep 0.2
  done
  [ -n "$id" ] || fail "no window of Weston's output $1"
  echo "$id"
}
first=$(output_window 0)
second=$(output_window 1)
# Side by side, so that each shows on the X screen unhidden.
xdotool windowmove "$first" 0 0 windowmove "$second" 640 0

# on_output ID: how many rows of that output's picture are lit between
# black bars; fails when the bars are not black.
on_output() {
  import -window "$1" "$WORK/output.png"
  lit_band_rows "$WORK/output.png"
}

on_weston=(DISPLAY= WAYLAND_DISPLAY=ambrelune-options XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR")
start_show "${on_weston[@]}" -- --display 1
lit=0
for _ in $(seq 60); do
  kill -0 "$SHOW_PID" 2>/dev/null || fail "the show on display 1 ended: $(cat "$WORK/show.err")"
  lit=$( (on_output "$second") 2>/dev/null || echo 0)
  [ "$lit" -ge 280 ] && break
  sleep 0.5
done
[ "$lit" -ge 280 ] || fail "the second output does not show the show ($lit band rows lit)"
lit=$( (on_output "$first") 2>/dev/null || echo 0)
[ "$lit" -lt 10 ] || fail "the first output shows the show too ($lit band rows lit)"
pass "--display 1: the fullscreen picture on the second output, the first untouched"

# Esc through Weston, which takes the keys of the window under the pointer.
xdotool mousemove 960 240
for _ in 1 2 3; do
  key Escape
  for _ in $(seq 25); do kill -0 "$SHOW_PID" 2>/dev/null || break 2; sleep 0.2; done
done
wait_exit 5
[ "$SHOW_STATUS" -eq 0 ] || fail "Esc on display 1 ended with $SHOW_STATUS"
pass "Esc on display 1: status 0"

(cd "$WORK" && exec env "${on_weston[@]}" SDL_AUDIODRIVER=dummy "$SHOW_EXE" --display 2) \
  >"$WORK/once.out" 2>"$WORK/once.err" && STATUS=0 || STATUS=$?
[ "$STATUS" -eq 2 ] || fail "--display 2 of two ended with $STATUS"
[ "$(head -1 "$WORK/once.err")" = "ambrelune: display 2 does not exist: the desktop has 2 displays, 0 to 1" ] ||
  fail "--display 2 of two printed: $(head -1 "$WORK/once.err")"
for output in "$first" "$second"; do
  lit=$( (on_output "$output") 2>/dev/null || echo 0)
  [ "$lit" -lt 10 ] || fail "--display 2 of two showed the show ($lit band rows lit)"
done
pass "--display 2 of two: a usage error, status 2, no window"
