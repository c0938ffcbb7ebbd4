#!/usr/bin/env bash
# Faults made for real, one row each: the show never hangs, never crashes
# and never holds the desktop's screen mode.
#   pipe            --music names a FIFO nobody writes to
#   no_channels     --music names a WAV whose header says 0 channels
#   frozen_start    the sound server hangs (SIGSTOP) before the show starts
#   frozen_during   the sound server hangs while the show plays
#   restarted       the sound server ends and starts again while the show plays
#   two_shows       two fullscreen shows at once, ending in either order and
#                   in several ways: the desktop's mode is back after both
#   dead_compositor the Wayland compositor (Weston) the show runs on is killed
#   closed_streams  the show started with standard input, output and error
#                   closed: they are the null device, not its X connection
#   killed_capture  a capture (the ambrelune-capture beside the show) killed
#                   outright: the next capture clears its hidden .part file
# The sound rows run on a private PulseAudio and on a private PipeWire
# (pipewire-pulse), each in a runtime folder of its own. FAULT_CASES
# picks rows by name.
source "$(dirname "$0")/lib.sh"

CASES=${FAULT_CASES:-pipe no_channels frozen_start frozen_during restarted two_shows dead_compositor closed_streams killed_capture}
SERVERS=${FAULT_SERVERS:-pulseaudio pipewire}

SERVER_PIDS=()
OTHER_PID="" WESTON_PID=""
way_out() {
  [ -z "$WESTON_PID" ] || kill -9 "$WESTON_PID" 2>/dev/null || true
  [ -z "$SHOW_PID" ] || kill -9 "$SHOW_PID" 2>/dev/null || true
  [ -z "$OTHER_PID" ] || kill -9 "$OTHER_PID" 2>/dev/null || true
  stop_server
  cleanup
}
trap way_out EXIT

# seconds_since T: wall-clock seconds since a date +%s.%N reading.
seconds_since() { awk -v now="$(date +%s.%N)" -v then="$1" 'BEGIN {printf "%.2f", now - then}'; }
# below SECONDS LIMIT: whether SECONDS < LIMIT.
below() { awk -v s="$1" -v l="$2" 'BEGIN {exit !(s < l)}'; }

# start_server NAME: a sound server of its own (pulseaudio or pipewire with
# pipewire-pulse) in a runtime folder of its own, which PULSE_SERVER points
# the show at. A second start of the same kind reuses the folder: the
# server comes back where the show left it.
start_server() {
  SERVER=$1
  [ -n "${RUNTIME:-}" ] || { RUNTIME="$WORK/$1.$RANDOM"; mkdir -m 700 "$RUNTIME"; }
  export XDG_RUNTIME_DIR="$RUNTIME" PULSE_SERVER="unix:$RUNTIME/pulse/native"
  mkdir -p "$RUNTIME/pulse"
  case "$1" in
    pulseaudio)
      HOME="$RUNTIME" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        -L "module-null-sink sink_name=show" \
        -L "module-native-protocol-unix socket=$RUNTIME/pulse/native auth-anonymous=1" \
        >>"$RUNTIME/server.log" 2>&1 &
      SERVER_PIDS+=($!)
      ;;
    pipewire)
      if [ ! -S "$RUNTIME/bus" ]; then
        dbus-daemon --session --nofork --address="unix:path=$RUNTIME/bus" >"$RUNTIME/bus.log" 2>&1 &
        BUS_PID=$!
        for _ in $(seq 50); do [ -S "$RUNTIME/bus" ] && break; sleep 0.1; done
      fi
      export DBUS_SESSION_BUS_ADDRESS="unix:path=$RUNTIME/bus"
      HOME="$RUNTIME" pipewire >>"$RUNTIME/server.log" 2>&1 &
      SERVER_PIDS+=($!)
      for _ in $(seq 50); do [ -S "$RUNTIME/pipewire-0" ] && break; sleep 0.1; done
      HOME="$RUNTIME" wireplumber >>"$RUNTIME/server.log" 2>&1 &
      SERVER_PIDS+=($!)
      HOME="$RUNTIME" pipewire-pulse >>"$RUNTIME/server.log" 2>&1 &
      SERVER_PIDS+=($!)
      ;;
  esac
  local deadline=$((SECONDS + 20))
  until timeout 2 pactl info >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || fail "$1 did not start: $(tail -n 3 "$RUNTIME/server.log")"
    sleep 0.1
  done
  # PipeWire's null sink, made again after a restart; pipewire-pulse may
  # answer before it takes modules.
  while [ "$1" = pipewire ] && ! timeout 2 pactl list short sinks 2>/dev/null | grep -q show; do
    [ $SECONDS -lt $deadline ] || fail "no null sink on $1: $(tail -n 3 "$RUNTIME/server.log")"
    timeout 5 pactl load-module module-null-sink sink_name=show >/dev/null 2>&1 || sleep 0.2
  done
}

# signal_server SIGNAL: to every process of the sound server.
signal_server() { local pid; for pid in "${SERVER_PIDS[@]}"; do kill -"$1" "$pid" 2>/dev/null || true; done; }

# stop_server [KEEP]: ends the server's processes, newest first; the
# runtime folder and the session bus stay with KEEP (for a restart).
stop_server() {
  local i
  signal_server CONT
  for ((i = ${#SERVER_PIDS[@]} - 1; i >= 0; --i)); do
    kill "${SERVER_PIDS[$i]}" 2>/dev/null || true
    wait "${SERVER_PIDS[$i]}" 2>/dev/null || true
  done
  SERVER_PIDS=()
  [ -n "${1:-}" ] && return 0
  [ -z "${BUS_PID:-}" ] || { kill "$BUS_PID" 2>/dev/null || true; wait "$BUS_PID" 2>/dev/null || true; }
  BUS_PID="" RUNTIME=""
  # The next server and show must not be pointed at the bus just ended.
  unset DBUS_SESSION_BUS_ADDRESS
}

# streams: the ids of the playback streams on the server, one a line.
streams() { timeout 2 pactl list short sink-inputs 2>/dev/null | awk '{print $1}'; }

# wait_new_stream SECONDS [OLD_IDS]: until a stream not among OLD_IDS plays
# on the server; sets WAITED to how long that took.
wait_new_stream() {
  local since
  since=$(date +%s.%N)
  while below "$(seconds_since "$since")" "$1"; do
    if streams | grep -qvxF -e "${2:-none}"; then WAITED=$(seconds_since "$since"); return 0; fi
    kill -0 "$SHOW_PID" 2>/dev/null || fail "the show ended: $(cat "$WORK/show.err")"
    sleep 0.1
  done
  fail "no stream of the show on $SERVER within $1 s: $(cat "$WORK/show.err")"
}

# escape_within SECONDS: Esc to the show; it ends with 0 within SECONDS.
# Sets TOOK to how long it took.
escape_within() {
  local since
  xdotool search --onlyvisible --name '^ogl$' windowfocus 2>/dev/null || true
  since=$(date +%s.%N)
  key Escape
  while kill -0 "$SHOW_PID" 2>/dev/null; do
    below "$(seconds_since "$since")" "$1" || fail "$ROW: the show still runs $1 s after Esc"
    sleep 0.05
  done
  TOOK=$(seconds_since "$since")
  wait_exit 1
  [ "$SHOW_STATUS" -eq 0 ] || fail "$ROW: Esc ended the show with $SHOW_STATUS"
}

# screen_lit: whether any pixel of the screen is not black.
screen_lit() {
  screenshot "$WORK/screen.png"
  [ "$(convert "$WORK/screen.png" -colorspace gray -format '%[fx:maxima]' info:)" != 0 ]
}

# own_lines: standard error without SDL's disk driver's own lines.
own_lines() { grep -v -e "SDL disk i/o audio driver" -e "Writing to file" "$WORK/show.err" || true; }

# one_line PATTERN: the show said one line, and it matches.
one_line() {
  [ "$(own_lines | wc -l)" -eq 1 ] && own_lines | grep -qE "$1" ||
    fail "$ROW: standard error is not the one line /$1/: $(cat "$WORK/show.err")"
}

# A named file that is no music to play: one line, silent, Esc ends it.
# The pipe would block an open for ever.
refused_file() {
  start_show SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/$ROW.raw" -- --window --music "$1"
  wait_window ogl 10 >/dev/null
  sleep 1
  escape_within 2
  one_line "^ambrelune: '$1' cannot be played: $2; the show runs silent$"
  [ -z "$(tr -d '\0' <"$WORK/$ROW.raw")" ] || fail "$ROW: the show made sound"
  pass "$ROW: one line, silent, Esc ended it with 0 in $TOOK s"
}

row_pipe() {
  mkfifo "$WORK/pipe.mp3"
  refused_file "$WORK/pipe.mp3" "it is not a regular file \(a pipe or a device\)"
}

row_no_channels() {
  # RIFF, WAVE, a format of PCM, 0 channels, 44.1 kHz, 16 bits; then data.
  printf 'RIFF\x28\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x00\x00\x44\xac\x00\x00\x10\xb1\x02\x00\x04\x00\x10\x00data\x04\x00\x00\x00\x01\x02\x03\x04' \
    >"$WORK/no_channels.wav"
  refused_file "$WORK/no_channels.wav" "the file is damaged"
}

# The server hangs before the start: the first frame within 4 s of the
# window, Esc within 2 s; once the server wakes, the music joins.
row_frozen_start() {
  signal_server STOP
  start_show SDL_AUDIODRIVER=pulseaudio -- --window
  local first window
  wait_window ogl 10 >/dev/null
  window=$(date +%s.%N)
  # The moment of the screenshot that first shows a frame. The start waits
  # a second for the output (beside the making of the window); the hang
  # this row catches lasted a minute, and a loaded machine takes seconds
  # for a window and its first frame, so the bound is loose and counts
  # from the window.
  while first=$(seconds_since "$window"); ! screen_lit; do
    below "$first" 4 || fail "$ROW: no frame on $SERVER 4 s after the window"
    sleep 0.05
  done
  below "$first" 4 || fail "$ROW: the first frame on $SERVER came $first s after the window"
  first="$first s after the window, $(seconds_since "$SHOW_STARTED") s after the start"
  one_line "^ambrelune: no sound: the sound server does not answer"
  signal_server CONT
  wait_new_stream 3
  local joined=$WAITED
  escape_within 2
  pass "$ROW on $SERVER: first frame $first, the music joined $joined s after the server woke, Esc in $TOOK s"
  signal_server STOP
  start_show SDL_AUDIODRIVER=pulseaudio -- --window
  wait_window ogl 10 >/dev/null
  sleep 1.5
  escape_within 2
  pass "$ROW on $SERVER: with the server still hung, Esc ended the show in $TOOK s"
  signal_server CONT
}

# The server hangs while the music plays: the show's stream is back within
# 5 s of the server's waking; hung again, Esc within 2 s.
row_frozen_during() {
  start_show SDL_AUDIODRIVER=pulseaudio -- --window
  wait_window ogl 10 >/dev/null
  wait_new_stream 5
  # A null sink asks a new stream for its first buffers only after some 2 s,
  # and the show judges a stream that has not flowed yet only after 5 s: the
  # server hangs once the music flows, as it would in the middle of a show.
  sleep 3
  local before
  before=$(streams)
  signal_server STOP
  sleep 2
  signal_server CONT
  wait_new_stream 5 "$before"
  local back=$WAITED
  sleep 1
  signal_server STOP
  sleep 1.5
  escape_within 2
  signal_server CONT
  # Once for each time the server hung (the second may end before it is seen).
  [ "$(own_lines | grep -cvx "ambrelune: the sound output was lost; opening it again")" -eq 0 ] &&
    [ "$(own_lines | wc -l)" -ge 1 ] && [ "$(own_lines | wc -l)" -le 2 ] ||
    fail "$ROW: standard error is not one line for each loss: $(cat "$WORK/show.err")"
  pass "$ROW on $SERVER: the stream back $back s after the server woke; hung again, Esc ended the show in $TOOK s"
}

# The server ends and starts again: the show's stream is on the new one
# within 5 s, with one line that says the output was lost.
row_restarted() {
  start_show SDL_AUDIODRIVER=pulseaudio -- --window
  wait_window ogl 10 >/dev/null
  wait_new_stream 5
  sleep 1
  stop_server keep
  sleep 1
  start_server "$SERVER"
  wait_new_stream 5
  local back=$WAITED
  sleep 1
  escape_within 2
  one_line "^ambrelune: the sound output was lost; opening it again$"
  pass "$ROW on $SERVER: the show's stream was on the new server $back s after it started, Esc in $TOOK s"
}

# end_show PID WAY: Escape (to that show's window), or a signal.
end_show() {
  if [ "$2" = Escape ]; then
    xdotool windowfocus --sync "$(xdotool search --onlyvisible --pid "$1" | head -1)" 2>/dev/null || true
    key Escape
  else
    kill -"$2" "$1"
  fi
}

# Two fullscreen shows, the second started while the first holds the
# screen in the show's mode: whichever ends first and however, the
# desktop's mode is back within 2 s of the last one's end. Each case is
# "which ends first, how; how the other ends".
row_two_shows() {
  start_x 1024x768
  add_mode 640x480
  add_mode 800x600
  local desktop case first way other_way first_pid second_pid since
  desktop=$(current_mode)
  for case in "first Escape Escape" "first TERM Escape" "first KILL Escape" "first Escape KILL" \
              "second Escape Escape"; do
    read -r first way other_way <<<"$case"
    start_show
    first_pid=$SHOW_PID
    wait_window ogl 10 >/dev/null
    until [ "$(current_mode)" = 640x480 ]; do sleep 0.1; done
    sleep 1
    OTHER_PID=$first_pid
    start_show
    second_pid=$SHOW_PID
    until [ "$(xdotool search --onlyvisible --pid "$second_pid" 2>/dev/null | wc -l)" -gt 0 ]; do sleep 0.1; done
    sleep 2
    if [ "$first" = first ]; then SHOW_PID=$first_pid OTHER_PID=$second_pid; fi
    end_show "$SHOW_PID" "$way"
    wait_exit 5
    SHOW_PID=$OTHER_PID OTHER_PID=""
    sleep 1
    end_show "$SHOW_PID" "$other_way"
    since=$(date +%s.%N)
    wait_exit 5
    while [ "$(current_mode)" != "$desktop" ]; do
      below "$(seconds_since "$since")" 2 ||
        fail "$ROW: $case: the screen is at $(current_mode) 2 s after both shows ended"
      sleep 0.1
    done
    pass "$ROW: $case: the desktop's $desktop back $(seconds_since "$since") s after the last ended"
  done
}

# The show on Weston (its x11 backend in Xvfb, which gives it a seat) as a
# native Wayland client; Weston killed: "ERROR: Lost The Display." and
# status 1 within a second, as when an X server goes away.
row_dead_compositor() {
  start_x 1024x768
  local runtime="$WORK/weston" since
  mkdir -m 700 "$runtime"
  XDG_RUNTIME_DIR="$runtime" weston --socket=wayland-faults --no-config --backend=x11-backend.so --use-pixman \
    --width=800 --height=600 >"$WORK/weston.out" 2>&1 &
  WESTON_PID=$!
  for _ in $(seq 100); do [ -S "$runtime/wayland-faults" ] && break; sleep 0.1; done
  [ -S "$runtime/wayland-faults" ] || fail "$ROW: weston did not start: $(tail -5 "$WORK/weston.out")"
  sleep 1
  start_show XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-faults DISPLAY= \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/no-bus" -- --window
  sleep 4
  kill -0 "$SHOW_PID" 2>/dev/null || fail "$ROW: the show ended on Weston: $(cat "$WORK/show.err")"
  kill -9 "$WESTON_PID"
  since=$(date +%s.%N)
  while kill -0 "$SHOW_PID" 2>/dev/null; do
    below "$(seconds_since "$since")" 1 || fail "$ROW: the show still runs a second after Weston died"
    sleep 0.02
  done
  TOOK=$(seconds_since "$since")
  wait_exit 1
  WESTON_PID=""
  [ "$SHOW_STATUS" -eq 1 ] || fail "$ROW: the show ended with $SHOW_STATUS: $(cat "$WORK/show.err")"
  one_line "^ERROR: Lost The Display\.$"
  pass "$ROW: status 1 and the message $TOOK s after Weston died"
}

row_closed_streams() {
  start_x 640x480
  (cd "$WORK" && exec env SDL_AUDIODRIVER=dummy "$SHOW_EXE" --window 0<&- 1>&- 2>&-) &
  SHOW_PID=$!
  wait_window ogl 10 >/dev/null
  local stream target
  for stream in 0 1 2; do
    target=$(readlink "/proc/$SHOW_PID/fd/$stream" || true)
    [ "$target" = /dev/null ] || fail "$ROW: descriptor $stream of the show is '$target'"
  done
  escape_within 2
  pass "$ROW: descriptors 0 to 2 are /dev/null; Esc ended the show with 0"
}

row_killed_capture() {
  local capture
  capture="$(dirname "$SHOW_EXE")/ambrelune-capture"
  [ -x "$capture" ] || fail "$ROW: no $capture"
  mkdir "$WORK/videos"
  (cd "$WORK/videos" && exec "$capture" --size 64x48 --fps 5 show.mp4) >"$WORK/capture.out" 2>&1 &
  SHOW_PID=$!
  until compgen -G "$WORK/videos/.show.mp4.*.part" >/dev/null; do
    kill -0 "$SHOW_PID" 2>/dev/null || fail "$ROW: the capture ended early: $(cat "$WORK/capture.out")"
    sleep 0.1
  done
  # At once: a quiet machine records the short capture in about a second.
  local encoders encoder deadline=$((SECONDS + 10))
  encoders=$(pgrep -P "$SHOW_PID" || true)
  kill -9 "$SHOW_PID" 2>/dev/null || fail "$ROW: the capture ended before it could be killed"
  wait "$SHOW_PID" 2>/dev/null || true
  # Its ffmpeg outlives it until its input ends, and may yet make the
  # .part file: the next capture starts once it has gone.
  for encoder in $encoders; do
    while kill -0 "$encoder" 2>/dev/null; do
      [ $SECONDS -lt $deadline ] || fail "$ROW: the killed capture's ffmpeg still runs after 10 s"
      sleep 0.1
    done
  done
  SHOW_PID=""
  local left
  left=$(cd "$WORK/videos" && ls -A)
  (cd "$WORK/videos" && "$capture" --size 64x48 --fps 5 show.mp4) >"$WORK/capture.out" 2>&1 ||
    fail "$ROW: the next capture failed: $(cat "$WORK/capture.out")"
  [ "$(cd "$WORK/videos" && ls -A)" = show.mp4 ] ||
    fail "$ROW: after the next capture the folder holds: $(cd "$WORK/videos" && ls -A | tr '\n' ' ')"
  pass "$ROW: the killed capture left $left; the next one cleared it"
}

for ROW in $CASES; do
  case "$ROW" in
    frozen_start | frozen_during | restarted)
      start_x 640x480
      for server in $SERVERS; do
        start_server "$server"
        "row_$ROW"
        stop_server
      done
      ;;
    two_shows | dead_compositor | closed_streams | killed_capture) "row_$ROW" ;;
    *) start_x 640x480; "row_$ROW" ;;
  esac
done
