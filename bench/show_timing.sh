#!/usr/bin/env bash
# Frame times of the real show in Xvfb at 640x480, measured from outside: a
# preloaded library notes every presented frame (bench/frame_log_preload.c).
# Prints, as "show ..." lines: the start-up from process start to the first
# presented frame (wall clock, and the CPU time the process used by then);
# per phase the median and the longest frame interval and their ratio, in
# wall-clock and in CPU time per frame; with --f1, the resident size in
# phase 1 and the restart after F1 (from the last frame of the old window to
# the first frame of the new one, wall and CPU), the show then killed; for
# each start-up also the moments of its steps (video, window, GL context,
# window shown, music playing, first frame).
#
#   bench/show_timing.sh SHOW_EXE PRELOAD_LIB [--f1] [--wayland]
#
# With --wayland the show runs on a Wayland desktop of 1920x1080 (Weston's
# x11 backend in Xvfb, pixman renderer) as a native Wayland client, in its
# emulated 640x480 mode scaled to the screen; otherwise on X11 (Xvfb) at
# 640x480.
#
# SHOW_EXE is any build's ambrelune; PRELOAD_LIB is libframe_log_preload.so
# of this build. Needs Xvfb and xdotool, and for --wayland weston
# (scripts/install-deps.sh).
set -euo pipefail

if [ $# -lt 2 ] || [ "${1:-}" = "--help" ]; then
  echo "usage: $0 SHOW_EXE PRELOAD_LIB [--f1] [--wayland]" >&2
  exit 2
fi
exe=$(readlink -f "$1") lib=$(readlink -f "$2") f1="" wayland=""
for option in "${@:3}"; do
  case "$option" in
    --f1) f1=--f1 ;;
    --wayland) wayland=1 ;;
    *) echo "unknown option $option" >&2; exit 2 ;;
  esac
done
[ -x "$exe" ] && [ -f "$lib" ] || { echo "missing $exe or $lib" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid="" show_pid="" weston_pid=""
cleanup() {
  [ -n "$show_pid" ] && kill -9 "$show_pid" 2>/dev/null || true
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/displayfd"
screen=640x480
[ -n "$wayland" ] && screen=1920x1080
Xvfb -displayfd 3 -screen 0 "${screen}x24" -noreset -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 number <"$work/displayfd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
show_env=()
if [ -n "$wayland" ]; then
  mkdir -m 700 "$work/runtime"
  XDG_RUNTIME_DIR="$work/runtime" weston --backend=x11-backend.so --use-pixman --width=1920 --height=1080 \
    --socket=wayland-bench --no-config --log="$work/weston.log" >/dev/null 2>&1 &
  weston_pid=$!
  for _ in $(seq 100); do [ -S "$work/runtime/wayland-bench" ] && break; sleep 0.2; done
  [ -S "$work/runtime/wayland-bench" ] || { echo "weston did not start" >&2; exit 1; }
  sleep 2  # its shell client draws the desktop
  # The show's X11 driver is out of reach: Wayland or nothing.
  show_env=(XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=wayland-bench DISPLAY=)
fi

log="$work/frames.log"
start_ns=$(date +%s%N)
# In the show's own folder, where it finds its music, as ./run starts it.
(cd "$(dirname "$exe")" && exec env SDL_AUDIODRIVER=dummy AMBRELUNE_FRAME_LOG="$log" LD_PRELOAD="$lib" \
  "${show_env[@]}" "$exe") >/dev/null 2>&1 &
show_pid=$!

# swaps_after_window N: presented frames noted after the Nth window's creation.
swaps_after_window() {
  awk -v n="$1" '$1 == "W" { w++ } $1 == "S" && w >= n { s++ } END { print s + 0 }' "$log" 2>/dev/null || echo 0
}
# wait_for_swaps N COUNT: until COUNT frames of the Nth window are presented.
wait_for_swaps() {
  local deadline=$((SECONDS + 60))
  while [ "$(swaps_after_window "$1")" -lt "$2" ]; do
    [ $SECONDS -lt $deadline ] && kill -0 "$show_pid" 2>/dev/null || { echo "no frames from the show" >&2; exit 1; }
    sleep 0.1
  done
}

if [ "$f1" = "--f1" ]; then
  # F1 after some frames of the first window; the restart is over with the
  # new window's first frame, and the show is stopped then.
  wait_for_swaps 1 10
  # Resident size in phase 1, and its peak so far (start-up included).
  awk '/^VmRSS|^VmHWM/ { printf "show %s_kb=%s\n", ($1 == "VmRSS:" ? "rss" : "peak_rss"), $2 }' \
    "/proc/$show_pid/status"
  # On Wayland the keys reach the show through the compositor's window.
  if [ -z "$wayland" ]; then
    id=$(xdotool search --onlyvisible --name '^ogl$' | head -1)
    xdotool windowfocus --sync "$id" 2>/dev/null || true
  fi
  xdotool keydown F1; sleep 0.3; xdotool keyup F1
  wait_for_swaps 2 1
  kill -9 "$show_pid" 2>/dev/null || true
  wait "$show_pid" 2>/dev/null || true
else
  wait "$show_pid" || true
fi
show_pid=""

[ -n "${FRAME_LOG_COPY:-}" ] && { echo "start $start_ns"; cat "$log"; } >"$FRAME_LOG_COPY"
awk -v start="$start_ns" -v f1="$f1" '
  function median(list, n,    i, j, t, a) {
    n = split(list, a, " ")
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  # "wall/cpu" milliseconds from a start, or "-" for a step not seen.
  function Step(key, from, fromCpu) {
    return (key in step) ? sprintf("%.1f/%.1f", (step[key] - from) / 1e6, (stepCpu[key] - fromCpu) / 1e6) : "-"
  }
  $1 == "W" { windows++ }
  # The steps of each start-up, the first of each kind per window (video
  # starts once, before the first window).
  $1 ~ /^[VWGHM]$/ && windows <= 2 && !((windows + 0) $1 in step) { step[(windows + 0) $1] = $2; stepCpu[(windows + 0) $1] = $3 }
  $1 == "T" && windows == 1 { origin = $2 }
  $1 == "S" {
    if (windows == 1) {
      if (!firstSwap) { firstSwap = $2; firstSwapCpu = $3 }
      # A frame starts at the previous one'"'"'s swap and belongs to the phase
      # of that moment on the show clock.
      if (lastSwap) {
        showMs = (lastSwap - origin) / 1e6
        phase = showMs < 8000 ? 1 : showMs < 16000 ? 2 : showMs < 24000 ? 3 : showMs < 32000 ? 4 : 5
        ms = ($2 - lastSwap) / 1e6
        list[phase] = list[phase] " " ms
        if (ms > longest[phase]) longest[phase] = ms
        cpuMs = ($3 - lastSwapCpu) / 1e6
        cpuList[phase] = cpuList[phase] " " cpuMs
        if (cpuMs > cpuLongest[phase]) cpuLongest[phase] = cpuMs
      }
      lastSwap = $2; lastSwapCpu = $3
    } else if (windows == 2 && !restartSwap) {
      restartSwap = $2; restartSwapCpu = $3
    }
  }
  END {
    printf "show startup_ms=%.1f startup_cpu_ms=%.1f\n", (firstSwap - start) / 1e6, firstSwapCpu / 1e6
    # Each step as wall and CPU milliseconds since the start-up began: the
    # process start, or for F1 the last frame of the old window.
    printf "show startup_steps_ms video=%s window=%s context=%s shown=%s music=%s first_frame=%.1f/%.1f\n", \
      Step("0V", start, 0), Step("1W", start, 0), Step("1G", start, 0), Step("1H", start, 0), Step("1M", start, 0), \
      (firstSwap - start) / 1e6, firstSwapCpu / 1e6
    if (f1 == "--f1") {
      printf "show f1_restart_ms=%.1f f1_restart_cpu_ms=%.1f\n", (restartSwap - lastSwap) / 1e6, (restartSwapCpu - lastSwapCpu) / 1e6
      printf "show f1_steps_ms window=%s context=%s shown=%s music=%s first_frame=%.1f/%.1f\n", \
        Step("2W", lastSwap, lastSwapCpu), Step("2G", lastSwap, lastSwapCpu), Step("2H", lastSwap, lastSwapCpu), \
        Step("2M", lastSwap, lastSwapCpu), (restartSwap - lastSwap) / 1e6, (restartSwapCpu - lastSwapCpu) / 1e6
      exit
    }
    for (p = 1; p <= 5; ++p) {
      m = median(list[p]); c = median(cpuList[p])
      printf "show phase%d median_ms=%.1f max_ms=%.1f max_over_median=%.2f cpu_median_ms=%.1f cpu_max_ms=%.1f cpu_max_over_median=%.2f frames=%d\n", p, m, longest[p], longest[p] / m, c, cpuLongest[p], cpuLongest[p] / c, split(list[p], dummy, " ")
    }
  }' "$log"
