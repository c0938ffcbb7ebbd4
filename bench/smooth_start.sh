#!/usr/bin/env bash
# The first second of the real show and its frame rate per phase, with the
# music heard and without, for two builds side by side: every run starts the
# show in Xvfb (fullscreen 640x480), presses F1 2.5 s after its first frame
# and lets the new window (800x600) play the whole show. The runs take
# turns (build, then the music and the dummy sound driver, then the load),
# round after round, so the machine's load weighs on all alike. The music
# goes to a null sink of a PulseAudio server of the script's own; the load
# is that many busy processes beside the show. A preloaded library notes
# every swap and every wait of the show's thread from outside the show
# (bench/frame_log_preload.c).
#
#   bench/smooth_start.sh BEFORE_EXE AFTER_EXE PRELOAD_LIB [ROUNDS [LOADS]]
#   bench/smooth_start.sh --tables KEEP_FOLDER
#
# ROUNDS (default 2) rounds; LOADS the busy-process counts (default "0 2").
# With SMOOTH_KEEP set to a folder every run's log is kept there, and
# --tables prints the tables again from such a folder.
# Prints one "run" line per run as it ends, then per build, driver and load
# the median over the rounds of:
#   startup_ms     process start to the first frame
#   max1_ms, over1 the longest frame interval that begins in the first
#                  second after the start, and how many are longer than max(2 x the median
#                  interval of that window after its first second, 50 ms)
#   held1_ms       the waits (SDL_Delay) of the show's thread in that second
#   max2_ms, over2, held2_ms   the same after F1 (800x600, against the median
#                  of the whole show in that window)
#   fps, p1..p5    frames per second of the 800x600 show, whole and per phase
#                  (8 s of wall time each from its clock's origin; with the
#                  music the show's clock follows it, so a late music moves
#                  the phases a little)
#   cpu_max1_ms, cpu_median1_ms, cpu_max2_ms, cpu_median2_ms   the CPU time
#                  of the process (all threads) in the longest-CPU interval of
#                  each first second, and the median after it (800x600: the
#                  whole show after its first second), which a busy machine
#                  disturbs far less than the wall clock
#   held_ms, holds the waits over the whole 800x600 show, and their count
#   load           the load average (1 min) as the run ended
# and the ratio of the music's fps to the dummy driver's, per phase.
# A benchmark, not a test: it fails on no figure. Needs Xvfb, xdotool and
# pulseaudio (scripts/install-deps.sh).
set -euo pipefail

# summarise LOG: one "key=value" line of the run's figures.
summarise() {
  awk '
    function median(list, n,    i, j, t, a) {
      n = split(list, a, " ")
      if (n == 0) return 0
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
      return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    $1 == "start" { start = $2 }
    $1 == "load" { load = $2 }
    $1 == "W" { w++ }
    $1 == "T" && w == 2 && !origin { origin = $2 }
    $1 == "S" && w >= 1 && w <= 2 {
      if (!first[w]) first[w] = $2
      if (last[w]) {
        ms = ($2 - last[w]) / 1e6
        cpu = ($3 - lastCpu[w]) / 1e6
        if (last[w] - first[w] < 1e9) {
          firstSecond[w] = firstSecond[w] " " ms
          if (ms > longest[w]) longest[w] = ms
          if (cpu > cpuLongest[w]) cpuLongest[w] = cpu
        } else {
          later[w] = later[w] " " ms
          cpuLater[w] = cpuLater[w] " " cpu
        }
        all[w] = all[w] " " ms
        if (w == 2 && origin) {
          p = int(($2 - origin) / 8e9) + 1; if (p > 5) p = 5; if (p < 1) p = 1
          frames[p]++; spent[p] += ms
        }
        count[w]++
      }
      last[w] = $2; lastCpu[w] = $3
    }
    $1 == "D" && w >= 1 && w <= 2 {
      if (first[w] && $2 - first[w] <= 1e9) held1[w] += $4
      if (w == 2) { held += $4; holds++ }
    }
    END {
      for (k = 1; k <= 2; ++k) {
        m = median(k == 1 ? later[k] : all[k]); bound[k] = (2 * m > 50) ? 2 * m : 50
        n = split(firstSecond[k], a, " "); over[k] = 0
        for (i = 1; i <= n; ++i) if (a[i] + 0 > bound[k]) over[k]++
        med[k] = m
      }
      printf "startup_ms=%.0f max1_ms=%.0f over1=%d held1_ms=%d max2_ms=%.0f over2=%d held2_ms=%d", \
        (first[1] - start) / 1e6, longest[1], over[1], held1[1], longest[2], over[2], held1[2]
      printf " median1_ms=%.1f median2_ms=%.1f fps=%.1f", med[1], med[2], count[2] / ((last[2] - first[2]) / 1e9)
      for (p = 1; p <= 5; ++p) printf " p%d=%.1f", p, spent[p] ? frames[p] / (spent[p] / 1e3) : 0
      printf " cpu_max1_ms=%.0f cpu_max2_ms=%.0f cpu_median1_ms=%.1f cpu_median2_ms=%.1f", \
        cpuLongest[1], cpuLongest[2], median(cpuLater[1]), median(cpuLater[2])
      printf " held_ms=%d holds=%d load=%s\n", held, holds, load
    }' "$1"
}

# tables RESULTS: medians over the rounds, then the music's fps over the
# dummy driver's.
tables() {
  awk '
    function median(list, n,    i, j, t, a) {
      n = split(list, a, " ")
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
      return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    {
      delete f
      for (i = 1; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] }
      key = f["build"] " " f["driver"] " " f["busy"]
      if (!(key in seen)) { seen[key] = 1; order[++count] = key }
      for (k in f) if (k != "build" && k != "driver" && k != "busy" && k != "round") values[key, k] = values[key, k] " " f[k]
    }
    END {
      split("startup_ms max1_ms over1 held1_ms max2_ms over2 held2_ms median2_ms cpu_max1_ms cpu_median1_ms cpu_max2_ms cpu_median2_ms fps p1 p2 p3 p4 p5 held_ms holds load", names, " ")
      printf "%-6s %-6s %-4s", "build", "driver", "busy"
      for (i = 1; i in names; ++i) printf " %10s", names[i]
      printf "\n"
      for (c = 1; c <= count; ++c) {
        split(order[c], part, " ")
        printf "%-6s %-6s %-4s", part[1], part[2], part[3]
        for (i = 1; i in names; ++i) printf " %10s", median(values[order[c], names[i]])
        printf "\n"
      }
      printf "\nmusic fps / dummy fps (medians over the rounds)\n%-6s %-4s %6s %6s %6s %6s %6s %6s\n", "build", "busy", "show", "p1", "p2", "p3", "p4", "p5"
      for (c = 1; c <= count; ++c) {
        split(order[c], part, " ")
        if (part[2] != "music") continue
        dummy = part[1] " dummy " part[3]
        if (!(dummy in seen)) continue
        printf "%-6s %-4s", part[1], part[3]
        split("fps p1 p2 p3 p4 p5", cols, " ")
        for (i = 1; i <= 6; ++i) {
          d = median(values[dummy, cols[i]])
          printf " %6.2f", (d > 0 ? median(values[order[c], cols[i]]) / d : 0)
        }
        printf "\n"
      }
    }' "$1"
}

if [ "${1:-}" = "--tables" ] && [ -d "${2:-}" ]; then
  # Again from the logs kept by an earlier run (SMOOTH_KEEP), named
  # BUILD.DRIVER.BUSY.ROUND.log.
  for log in "$2"/*.log; do
    IFS=. read -r build driver busy round _ <<<"$(basename "$log")"
    echo "build=$build driver=$driver busy=$busy round=$round $(summarise "$log")"
  done >"$2/results"
  tables "$2/results"
  exit 0
fi
if [ $# -lt 3 ] || [ "${1:-}" = "--help" ]; then
  echo "usage: $0 BEFORE_EXE AFTER_EXE PRELOAD_LIB [ROUNDS [LOADS]]" >&2
  exit 2
fi
before=$(readlink -f "$1") after=$(readlink -f "$2") lib=$(readlink -f "$3")
rounds=${4:-2} loads=${5:-0 2}
for exe in "$before" "$after"; do [ -x "$exe" ] || { echo "not an executable: $exe" >&2; exit 2; }; done
[ -f "$lib" ] || { echo "missing $lib" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid="" pulse_pid="" show_pid="" busy_pids=()
stop_busy() {
  local pid
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  busy_pids=()
}
cleanup() {
  [ -n "$show_pid" ] && kill -9 "$show_pid" 2>/dev/null || true
  stop_busy
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 640x480x24 -noreset -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 number <"$work/displayfd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

runtime="$work/runtime"
mkdir -m 700 "$runtime" "$runtime/pulse"
HOME="$runtime" XDG_RUNTIME_DIR="$runtime" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
  -L "module-null-sink sink_name=show" \
  -L "module-native-protocol-unix socket=$runtime/pulse/native auth-anonymous=1" >"$work/pulse.log" 2>&1 &
pulse_pid=$!
pulse_env=(XDG_RUNTIME_DIR="$runtime" PULSE_SERVER="unix:$runtime/pulse/native")
deadline=$((SECONDS + 20))
until env "${pulse_env[@]}" pactl info >/dev/null 2>&1; do
  [ $SECONDS -lt $deadline ] || { echo "pulseaudio did not start: $(tail -n 3 "$work/pulse.log")" >&2; exit 1; }
  sleep 0.2
done

# first_swap_ns LOG: the first presented frame, or nothing yet.
first_swap_ns() { awk '$1 == "S" { print $2; exit }' "$1" 2>/dev/null || true; }

# one_run EXE DRIVER LOG: the show started, F1 2.5 s after its first frame,
# then the new window's show to its end.
one_run() {
  local exe=$1 driver=$2 log=$3 audio=(SDL_AUDIODRIVER=dummy)
  [ "$driver" = music ] && audio=(SDL_AUDIODRIVER=pulseaudio "${pulse_env[@]}")
  local start_ns
  start_ns=$(date +%s%N)
  : >"$log.frames"
  (cd "$(dirname "$exe")" && exec env "${audio[@]}" AMBRELUNE_FRAME_LOG="$log.frames" LD_PRELOAD="$lib" "$exe") \
    >/dev/null 2>&1 &
  show_pid=$!
  local first="" deadline=$((SECONDS + 30))
  while :; do
    first=$(first_swap_ns "$log.frames")
    [ -n "$first" ] && [ $(($(date +%s%N) - first)) -ge 2500000000 ] && break
    [ $SECONDS -lt $deadline ] && kill -0 "$show_pid" 2>/dev/null || { echo "no frames from $exe" >&2; exit 1; }
    sleep 0.05
  done
  local id
  id=$(xdotool search --onlyvisible --name '^ogl$' | head -1)
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool keydown F1
  sleep 0.1
  xdotool keyup F1
  deadline=$((SECONDS + 100))
  while kill -0 "$show_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.5; done
  kill -9 "$show_pid" 2>/dev/null || true
  wait "$show_pid" 2>/dev/null || true
  show_pid=""
  { echo "start $start_ns"; echo "load $(cut -d' ' -f1 /proc/loadavg)"; cat "$log.frames"; } >"$log"
}

results="$work/results"
: >"$results"
for round in $(seq "$rounds"); do
  for busy in $loads; do
    for build in before after; do
      exe=$before; [ "$build" = after ] && exe=$after
      for driver in music dummy; do
        stop_busy
        for ((i = 0; i < busy; ++i)); do
          bash -c 'while :; do :; done' &
          busy_pids+=($!)
        done
        one_run "$exe" "$driver" "$work/run.log"
        stop_busy
        line="build=$build driver=$driver busy=$busy round=$round $(summarise "$work/run.log")"
        echo "run $line"
        echo "$line" >>"$results"
        [ -n "${SMOOTH_KEEP:-}" ] && mkdir -p "$SMOOTH_KEEP" && cp "$work/run.log" "$SMOOTH_KEEP/$build.$driver.$busy.$round.log"
      done
    done
  done
done

tables "$results"
