#!/usr/bin/env bash
# Signals while frames are drawn, on a desktop that offers the show's modes:
# after SIGKILL, SIGSEGV and SIGTERM the desktop mode is back within a
# second, the show ended by that signal, and nothing of the show (its
# guardian process included) is left. The kills that name the show,
# `pkill ambrelune` and `pkill -9 ambrelune`, and SIGTERM to the show and
# its guardian at once, as a logout sends it to everything, bring the mode
# back too; a guardian that ends early leaves no zombie. Then SIGTERM to
# the process group of xvfb-run and the show, which ends the X server with
# the show: nothing of either is left 2 s later. Last, SIGTERM while a
# message box waits.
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

# gone PID...: none of the processes runs any more, else names the first that does.
gone() {
  local pid
  for pid in "$@"; do
    running "$pid" && { echo "$(cat "/proc/$pid/comm" 2>/dev/null) ($pid) still runs"; return 1; }
  done
  return 0
}

# no_question: no fallback question on the screen.
no_question() { ! xwininfo -root -tree | grep -qF '"Tarvik GL":'; }

start_x 1024x768
add_mode 640x480
add_mode 800x600
desktop=$(current_mode)

for signal in KILL SEGV TERM; do
  start_show
  wait_window ogl >/dev/null
  wait_until 10 "fullscreen switches the screen to 640x480" mode_is 640x480
  guardian=$(pgrep -P "$SHOW_PID" || true)
  [ -n "$guardian" ] || fail "the show has no guardian process"
  [[ "$(cat "/proc/$guardian/comm")" == *ambrelune* ]] &&
    fail "the guardian is named $(cat "/proc/$guardian/comm"), which a kill by the show's name matches"

  sleep 1  # frames drawn when the signal comes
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
  wait_until 2 "SIG$signal: the guardian ends after the show" gone "$guardian"
  pass "SIG$signal: desktop mode back after $restored s, status $SHOW_STATUS, nothing left"
done

# wait_desktop WHAT: until the screen is at the desktop mode again (a second at most).
wait_desktop() {
  local since asked
  since=$(date +%s.%N)
  while asked=$(seconds_since "$since"); [ "$(current_mode)" != "$desktop" ]; do
    awk -v s="$asked" 'BEGIN {exit !(s < 1)}' || fail "$1: the screen is still at $(current_mode) a second later"
    sleep 0.05
  done
}

# A kill by the show's name, in a PID namespace of this test's own, so that
# it reaches no other show on the machine: the namespace's first process
# starts the show, sends the kill once the show is fullscreen, and stays
# until the desktop mode is back (its end would kill what is left inside).
cat >"$WORK/by_name.sh" <<'INNER'
set -u
cd "$1"
env SDL_AUDIODRIVER=dummy "$2" >/dev/null 2>&1 &
for _ in $(seq 100); do
  [ "$(xrandr | head -1 | sed -E 's/.*current ([0-9]+) x ([0-9]+).*/\1x\2/')" = 640x480 ] && break
  sleep 0.2
done
sleep 1
$3
for _ in $(seq 20); do
  [ "$(xrandr | head -1 | sed -E 's/.*current ([0-9]+) x ([0-9]+).*/\1x\2/')" = "$4" ] && { sleep 0.5; exit 0; }
  sleep 0.05
done
exit 1
INNER
mkdir -p "$WORK/by_name"
for kill_command in "pkill -9 ambrelune" "pkill ambrelune"; do
  unshare --pid --fork --mount-proc --kill-child \
    bash "$WORK/by_name.sh" "$WORK/by_name" "$SHOW_EXE" "$kill_command" "$desktop" ||
    fail "$kill_command: the screen is at $(current_mode), not $desktop, a second later"
  pass "$kill_command: the desktop mode back within a second"
done

# SIGTERM to the show and its guardian at once (a logout, a cgroup's end).
start_show
wait_window ogl >/dev/null
wait_until 10 "fullscreen switches the screen to 640x480" mode_is 640x480
guardian=$(pgrep -P "$SHOW_PID" || true)
[ -n "$guardian" ] || fail "the show has no guardian process"
kill -TERM "$SHOW_PID" "$guardian"
wait_desktop "SIGTERM to both"
wait_exit 5
wait_until 2 "SIGTERM to both: the guardian ends" gone "$guardian"
pass "SIGTERM to the show and its guardian at once: the desktop mode back, nothing left"

# A guardian that ends while the show runs is reaped, not left a zombie.
start_show
wait_window ogl >/dev/null
guardian=$(pgrep -P "$SHOW_PID" || true)
[ -n "$guardian" ] || fail "the show has no guardian process"
kill -KILL "$guardian"
reaped() { [ ! -e "/proc/$1" ] || { echo "left as $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)"; return 1; }; }
wait_until 5 "the guardian that ended early is reaped" reaped "$guardian"
key Escape
wait_exit 10
[ "$SHOW_STATUS" -eq 0 ] || fail "Esc after the guardian's end: status $SHOW_STATUS"
[ "$(current_mode)" = "$desktop" ] || fail "Esc after the guardian's end left the screen at $(current_mode)"
pass "a guardian that ends early is reaped; the show still ends well"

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
  [ -n "$show" ] && guardian=$(pgrep -P "$show" || true)
  [ -n "$guardian" ] && break
  sleep 0.2
done
[ -n "$guardian" ] || fail "the show did not start under xvfb-run: $(cat "$WORK/group.out")"
server=$(pgrep -g "$GROUP" -x Xvfb || true)
sleep 3  # window up, frames drawn
kill -TERM -- -"$GROUP"
# shellcheck disable=SC2086  # the PIDs, one word each
wait_until 2 "SIGTERM to the group: nothing of it left" gone $GROUP $server $show $guardian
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
wait_until 2 "the question goes with the show" no_question
pass "SIGTERM while a question waits: ended by the signal, question gone"
