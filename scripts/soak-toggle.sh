#!/usr/bin/env bash
# Soak test of the fullscreen toggle: plays the show in a private Xvfb that
# offers the show's two screen modes, presses F1 N times with real (XTEST)
# key events, and reports how the show's resident memory (VmRSS), open file
# descriptors and threads grow per 100 toggles. Not part of ./test.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'USAGE'
usage: scripts/soak-toggle.sh [--every K] N

Presses F1 N times in the show and measures the show's process after the
first window and after every K toggles (default 100, an even number, so that
every sample is taken in the same screen mode). Each toggle holds F1 for
0.25 s and waits for the next window before the next one. Builds the show
into build/ first; needs Xvfb, xdotool and xrandr (scripts/install-deps.sh).
The show plays its music through SDL's dummy audio driver unless
SDL_AUDIODRIVER says otherwise.
USAGE
}

every=100
toggles=""
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --every) [ $# -ge 2 ] || { usage >&2; exit 2; }; every=$2; shift 2 ;;
    *) [ -z "$toggles" ] || { usage >&2; exit 2; }; toggles=$1; shift ;;
  esac
done
[[ "$toggles" =~ ^[1-9][0-9]*$ ]] || { usage >&2; exit 2; }
[[ "$every" =~ ^[1-9][0-9]*$ ]] && [ $((every % 2)) -eq 0 ] || { usage >&2; exit 2; }

cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target ambrelune >/dev/null
# The private X server, the show in a folder of its own, and the clean-up
# on every way out are the end-to-end suites' own (tests/e2e/lib.sh).
source tests/e2e/lib.sh build/show/ambrelune
show_dir=$(readlink -f build/show)

# The suites' fail, with the show's standard error after it.
fail() {
  [ -t 1 ] && echo
  echo "FAIL: $*" >&2
  [ -s "$WORK/show.err" ] && sed 's/^/show: /' "$WORK/show.err" >&2
  exit 1
}

# A desktop of 1024 x 768 that also offers the show's 640 x 480 and 800 x 600,
# so every toggle really switches the screen mode.
start_x 1024x768
add_mode 640x480
add_mode 800x600
start_show --music "$show_dir/but_tonight.mp3"

# next_window PREVIOUS_ID [SECONDS]: waits up to SECONDS (default 30) for a
# visible window of the show other than PREVIOUS_ID and prints its id;
# prints nothing when none came.
next_window() {
  local deadline=$((SECONDS + ${2:-30})) id
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$SHOW_PID" 2>/dev/null || fail "the show ended (after $done_toggles toggles)"
    id=$(xdotool search --onlyvisible --name '^(ogl|Ambrelune)$' 2>/dev/null | grep -vx "$1" | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
}

# sample: "VmRSS-in-kB open-fds threads" of the show's process.
sample() {
  local rss threads fds
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$SHOW_PID/status")
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$SHOW_PID/status")
  fds=$(ls "/proc/$SHOW_PID/fd" | wc -l)
  echo "$rss $fds $threads"
}

samples=()     # "toggles rss fds threads", one per sample
record() {
  # A second for the new window's first frames, so every sample is taken at
  # the same point of the show's start-up.
  sleep 1
  local now
  now=$(sample)
  samples+=("$done_toggles $now")
  read -r rss fds threads <<<"$now"
  # The screen's mode shows that the toggles really switch it.
  mode=$(current_mode)
  if [ ${#samples[@]} -eq 1 ]; then
    line=$(printf 'toggles %6d  mode %-8s  VmRSS %8d kB  fds %4d  threads %3d' \
      "$done_toggles" "$mode" "$rss" "$fds" "$threads")
  else
    read -r t0 rss0 fds0 threads0 <<<"${samples[-2]}"
    line=$(printf 'toggles %6d  mode %-8s  VmRSS %8d kB (%+7d)  fds %4d (%+3d)  threads %3d (%+3d)' \
      "$done_toggles" "$mode" "$rss" $((rss - rss0)) "$fds" $((fds - fds0)) "$threads" $((threads - threads0)))
  fi
  [ -t 1 ] && printf '\r%*s\r' 72 ''
  echo "$line"
}

done_toggles=0
lost_presses=0
window=$(next_window none)
[ -n "$window" ] || fail "no window of the show within 30 s"
echo "soak: $toggles toggles of F1 on $DISPLAY, show pid $SHOW_PID, sampled every $every"
record

# toggle: one press of F1, held 0.25 s as a hand does, and the next window.
# The show sees keys once per frame, and a press that both starts and ends
# while the new window is still loading its scene can go unseen: such a press
# is counted as lost and made again when no new window came within 10 s,
# up to 5 times in a row.
toggle() {
  local attempt next
  for attempt in 1 2 3 4 5 6; do
    sleep 0.3  # the new window's scene is loaded and its first frame drawn
    # One xdotool for press and release: starting a second one on a loaded
    # machine can stretch the hold past the 0.66 s after which F1 repeats,
    # and every repeat is a toggle of its own.
    xdotool keydown F1 sleep 0.25 keyup F1
    next=$(next_window "$window" 10)
    [ -n "$next" ] && { window=$next; return 0; }
    kill -0 "$SHOW_PID" 2>/dev/null || fail "the show ended (after $done_toggles toggles)"
    lost_presses=$((lost_presses + 1))
  done
  fail "no new window after 6 presses of F1 (toggle $((done_toggles + 1)))"
}

started=$SECONDS
while [ $done_toggles -lt "$toggles" ]; do
  toggle
  done_toggles=$((done_toggles + 1))
  if [ $((done_toggles % every)) -eq 0 ] || [ $done_toggles -eq "$toggles" ]; then
    record
  elif [ -t 1 ]; then
    width=40 filled=$((done_toggles * 40 / toggles))
    printf '\r[%-*s] %d/%d toggles, %d s' "$width" "$(printf '%*s' "$filled" '' | tr ' ' '#')" \
      "$done_toggles" "$toggles" $((SECONDS - started))
  fi
done

# Esc ends the show the ordinary way; it must leave with status 0.
xdotool keydown Escape; sleep 0.25; xdotool keyup Escape
deadline=$((SECONDS + 10))
while kill -0 "$SHOW_PID" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "the show did not end within 10 s of Esc"
  sleep 0.1
done
status=0
wait "$SHOW_PID" || status=$?
SHOW_PID=""
[ "$status" -eq 0 ] || fail "the show ended with status $status after Esc"

# growth FIRST LAST: the change per 100 toggles between two samples.
growth() {
  read -r t0 rss0 fds0 threads0 <<<"${samples[$1]}"
  read -r t1 rss1 fds1 threads1 <<<"${samples[$2]}"
  local span=$((t1 - t0))
  [ "$span" -gt 0 ] || return 0
  awk -v span="$span" -v from="$t0" -v to="$t1" -v rss=$((rss1 - rss0)) \
      -v fds=$((fds1 - fds0)) -v threads=$((threads1 - threads0)) 'BEGIN {
    printf "growth per 100 toggles (toggles %d to %d): VmRSS %+.0f kB, fds %+.2f, threads %+.2f\n",
      from, to, rss * 100 / span, fds * 100 / span, threads * 100 / span }'
}
echo "done in $((SECONDS - started)) s, $lost_presses presses of F1 lost and made again; the show ended with status 0 after Esc"
growth 0 $((${#samples[@]} - 1))
# The first interval holds the one-time growth (driver caches, allocator
# arenas); the growth after it is what a long session would see.
[ ${#samples[@]} -gt 2 ] && growth 1 $((${#samples[@]} - 1))
exit 0
