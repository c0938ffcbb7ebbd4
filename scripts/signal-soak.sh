#!/usr/bin/env bash
# Sends the show a signal at a random moment, many times over, in a private
# Xvfb that offers the show's screen modes, and checks every way out: the
# desktop mode back within a second, the show ended by that very signal,
# nothing of it (its guardian process included) left running. Now and then
# the signal is SIGTERM to the process group of xvfb-run and the show, which
# ends the X server too: then nothing of either may be left 2 s later.
# Not part of ./test: a run of 100 takes some 16 minutes.
set -euo pipefail

usage() {
  cat <<'TEXT'
Usage: scripts/signal-soak.sh [--runs N] [--signals LIST] [--exe PATH]

Starts the show N times (default 50) and sends each a signal at a random
moment, 0.2 to 20 s after its start, then checks that the desktop mode is back
within a second, that the show ended by that signal, and that nothing of the
show is left running.

  --runs N        how many runs (default 50)
  --signals LIST  comma-separated signal names to choose from (default
                  KILL,SEGV,TERM,INT,HUP,QUIT,ABRT,BUS,FPE,ILL,GROUP; GROUP is
                  SIGTERM to the process group of xvfb-run and the show)
  --exe PATH      the show's executable (default build/show/ambrelune; build it
                  first with ./run or cmake --build build --target ambrelune)

Prints one line per run and a summary; exits 1 when any run failed, 2 on a
usage error.
TEXT
}

cd "$(dirname "$0")/.."
runs=50
signals="KILL,SEGV,TERM,INT,HUP,QUIT,ABRT,BUS,FPE,ILL,GROUP"
exe=build/show/ambrelune
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --signals) signals=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --exe) exe=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    -h|--help) usage; exit 0 ;;
    *) echo "unknown argument: $1" >&2; usage >&2; exit 2 ;;
  esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "--runs needs a positive number" >&2; exit 2; }
IFS=, read -r -a choices <<<"$signals"
for name in "${choices[@]}"; do
  [ "$name" = GROUP ] || kill -l "$name" >/dev/null 2>&1 || { echo "no such signal: $name" >&2; exit 2; }
done
[ -x "$exe" ] || { echo "no executable at $exe: build the show first" >&2; exit 2; }
exe=$(readlink -f "$exe")
ulimit -c 0

WORK=$(mktemp -d)
XVFB_PID="" SHOW_PID="" GROUP=""
cleanup() {
  [ -n "$SHOW_PID" ] && kill -KILL "$SHOW_PID" 2>/dev/null || true
  [ -n "$GROUP" ] && kill -KILL -- -"$GROUP" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null || true)
  [ -n "$state" ] && [ "$state" != Z ]
}
seconds_since() { awk -v now="$(date +%s.%N)" -v then="$1" 'BEGIN {printf "%.2f", now - then}'; }
before() { awk -v s="$(seconds_since "$1")" -v limit="$2" 'BEGIN {exit !(s < limit)}'; }
current_mode() { xrandr | head -1 | sed -E 's/.*current ([0-9]+) x ([0-9]+).*/\1x\2/'; }

start_x() {
  local fifo="$WORK/displayfd" number
  rm -f "$fifo"; mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$fifo" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  read -r -t 20 number <"$fifo" || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$number"
  xrandr --newmode 640x480 25.175 640 656 752 800 480 490 492 525
  xrandr --addmode screen 640x480
  xrandr --newmode 800x600 40.0 800 840 968 1056 600 601 605 628
  xrandr --addmode screen 800x600
  DESKTOP=$(current_mode)
}

# One run with a signal sent to the show alone; PROBLEM says what went wrong, if anything.
signal_run() {
  local name=$1 delay=$2 sent guardian="" status expected problem=""
  mkdir -p "$WORK/run"
  (cd "$WORK/run" && exec env SDL_AUDIODRIVER=dummy "$exe") >"$WORK/show.out" 2>&1 &
  SHOW_PID=$!
  sleep "$delay"
  guardian=$(pgrep -P "$SHOW_PID" || true)
  sent=$(date +%s.%N)
  kill -"$name" "$SHOW_PID" 2>/dev/null || true
  # A query that starts after the second and still sees the show's mode fails.
  while asked=$(date +%s.%N); [ "$(current_mode)" != "$DESKTOP" ]; do
    awk -v a="$asked" -v s="$sent" 'BEGIN {exit !(a - s < 1)}' ||
      { problem="screen at $(current_mode) 1 s after the signal"; break; }
    sleep 0.05
  done
  while running "$SHOW_PID"; do
    before "$sent" 5 || { problem="${problem:+$problem; }the show still runs 5 s after the signal"; kill -KILL "$SHOW_PID"; break; }
    sleep 0.05
  done
  status=0
  { wait "$SHOW_PID"; } 2>/dev/null || status=$?
  SHOW_PID=""
  expected=$((128 + $(kill -l "$name")))
  [ "$status" -eq "$expected" ] || problem="${problem:+$problem; }status $status, not $expected"
  if [ -n "$guardian" ]; then
    while running "$guardian"; do
      before "$sent" 2 || { problem="${problem:+$problem; }the guardian still runs"; break; }
      sleep 0.05
    done
  fi
  PROBLEM=$problem
}

# One run with SIGTERM to the group of xvfb-run and the show; sets PROBLEM.
group_run() {
  local delay=$1 show="" guardian="" server="" pid problem=""
  mkdir -p "$WORK/group"
  (cd "$WORK/group" && exec setsid xvfb-run -a -s "-screen 0 640x480x24 -noreset" \
    env SDL_AUDIODRIVER=dummy "$exe") >"$WORK/group.out" 2>&1 &
  GROUP=$!
  sleep "$delay"
  show=$(pgrep -g "$GROUP" -x ambrelune || true)
  [ -n "$show" ] && guardian=$(pgrep -P "$show" || true)
  server=$(pgrep -g "$GROUP" -x Xvfb || true)
  kill -TERM -- -"$GROUP" 2>/dev/null || true
  sleep 2
  for pid in $GROUP $server $show $guardian; do
    if running "$pid"; then
      problem="${problem:+$problem; }$(cat "/proc/$pid/comm" 2>/dev/null) still runs 2 s later"
    fi
  done
  kill -KILL -- -"$GROUP" 2>/dev/null || true
  wait "$GROUP" 2>/dev/null || true
  GROUP=""
  PROBLEM=$problem
}

declare -A passed failed
for name in "${choices[@]}"; do passed[$name]=0; failed[$name]=0; done
failures=0
on_terminal=false
[ -t 1 ] && on_terminal=true
echo "Signal soak: $runs runs of $exe, signals ${signals//,/ }"
start_x

for run in $(seq 1 "$runs"); do
  running "$XVFB_PID" || start_x
  name=${choices[RANDOM % ${#choices[@]}]}
  delay=$(awk -v r="$RANDOM" 'BEGIN {printf "%.2f", 0.2 + 19.8 * r / 32768}')
  if [ "$name" = GROUP ]; then group_run "$delay"; else signal_run "$name" "$delay"; fi
  problem=$PROBLEM
  if [ -z "$problem" ]; then
    passed[$name]=$((passed[$name] + 1))
    line="run $run/$runs: $name at $delay s: ok"
  else
    failed[$name]=$((failed[$name] + 1))
    failures=$((failures + 1))
    line="run $run/$runs: $name at $delay s: FAILED: $problem"
  fi
  if $on_terminal; then
    done_width=$((40 * run / runs))
    bar=$(printf '%*s' "$done_width" '' | tr ' ' '#')$(printf '%*s' $((40 - done_width)) '')
    [ -n "$problem" ] && printf '\r\033[K%s\n' "$line"
    printf '\r\033[K[%s] %d/%d, %d failed' "$bar" "$run" "$runs" "$failures"
  else
    echo "$line"
  fi
done
$on_terminal && echo

echo "signal  passed  failed"
for name in "${choices[@]}"; do printf '%-7s %6d %7d\n' "$name" "${passed[$name]}" "${failed[$name]}"; done
echo "$((runs - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
