#!/usr/bin/env bash
# Signals while frames are drawn, on a desktop that offers the show's modes:
# after SIGKILL, SIGSEGV and SIGTERM the desktop mode is back within a
# second, the show ended by that signal, and nothing of the show (its
# guardian process included) is left. Then SIGTERM to the process group of
# xvfb-run and the show, which ends the X server with the show: nothing of
# either is left 2 s later. Last, SIGTERM while a message box waits.
source "$(dirname "$0")/lib.sh"
ulimit -c 0  # no core files from the SIGSEGV case

# running PID: the process exists and is not a zombie.
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null || true)
  [ -n "$state" ] && [ "$state" != Z ]
}

# seconds_since T: wall-clock seconds since a date +%s.%N reading.
seconds_since() { awk -v now="$(date +%s.%N)" -v then="$1" 'BEGIN {printf "%.2f", now - then}'; }

start_x 1024x768
add_mode 640x480
add_mode 800x600
desktop=$(current_mode)

for signal in KILL SEGV TERM; do
  start_show
  wait_window ogl >/dev/null
  sleep 2
  [ "$(current_mode)" = 640x480 ] || fail "fullscreen left the screen at $(current_mode)"
  guardian=$(pgrep -P "$SHOW_PID" -x ambrelune-guard || true)
  [ -n "$guardian" ] || fail "the show has no guardian process"

  sent=$(date +%s.%N)
  kill -"$signal" "$SHOW_PID"
  # A query that starts after the second and still sees the show's mode fails.
  while asked=$(seconds_since "$sent"); [ "$(current_mode)" != "$desktop" ]; do
    awk -v s="$asked" 'BEGIN {exit !(s < 1)}' ||
      fail "SIG$signal: the screen is still at $(current_mode) a second later"
    sleep 0.05
  done
  restored=$(seconds_since "$sent")
  wait_exit 2
  expected=$((128 + $(kill -l "$signal")))
  [ "$SHOW_STATUS" -eq "$expected" ] || fail "SIG$signal: the show ended with $SHOW_STATUS, not $expected"
  sleep 0.5
  running "$guardian" && fail "SIG$signal: the guardian is still running"
  pass "SIG$signal: desktop mode back after $restored s, status $SHOW_STATUS, nothing left"
done

# The show under xvfb-run as ./run starts it without a display, in a
# process group of their own.
mkdir -p "$WORK/group"
(cd "$WORK/group" && exec setsid xvfb-run -a -s "-screen 0 640x480x24 -noreset" \
  env SDL_AUDIODRIVER=dummy "$SHOW_EXE") >"$WORK/group.out" 2>&1 &
GROUP=$!
trap 'kill -KILL -- -"$GROUP" 2>/dev/null || true; cleanup' EXIT
show="" guardian=""
for _ in $(seq 100); do
  show=$(pgrep -g "$GROUP" -x ambrelune || true)
  [ -n "$show" ] && guardian=$(pgrep -P "$show" -x ambrelune-guard || true)
  [ -n "$guardian" ] && break
  sleep 0.2
done
[ -n "$guardian" ] || fail "the show did not start under xvfb-run: $(cat "$WORK/group.out")"
server=$(pgrep -g "$GROUP" -x Xvfb || true)
sleep 3  # window up, frames drawn
kill -TERM -- -"$GROUP"
sleep 2
for pid in $GROUP $server $show $guardian; do
  running "$pid" && fail "SIGTERM to the group: $(cat "/proc/$pid/comm") ($pid) still runs 2 s later"
done
pass "SIGTERM to the group of xvfb-run and the show: nothing left 2 s later"

# SIGTERM while the fallback question waits for an answer: the ordinary way
# out cannot go on, so the signal takes its default action a few seconds
# later, and the question goes with the show.
kill -KILL -- -"$GROUP" 2>/dev/null || true
start_x 1024x768
start_show
for _ in $(seq 100); do
  xwininfo -root -tree | grep -qF '"Tarvik GL":' && break
  sleep 0.2
done
xwininfo -root -tree | grep -qF '"Tarvik GL":' || fail "no fallback question on a screen without the show's mode"
kill -TERM "$SHOW_PID"
wait_exit 6
[ "$SHOW_STATUS" -eq 143 ] || fail "SIGTERM during the question: status $SHOW_STATUS, not 143"
sleep 0.5
xwininfo -root -tree | grep -qF '"Tarvik GL":' && fail "the question outlived the show"
pass "SIGTERM while a question waits: ended by the signal, question gone"
