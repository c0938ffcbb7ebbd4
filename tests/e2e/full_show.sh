#!/usr/bin/env bash
# The whole show, twice: with the music (screenshots of every phase, the
# sound captured through SDL's disk driver, the desktop mode back at the
# end) and without it (silent, same length). Both end by themselves with
# status 0 between 43 and 45 s after the start.
source "$(dirname "$0")/lib.sh"
MUSIC=${AMBRELUNE_MUSIC:-}

if [ -z "$MUSIC" ] || [ ! -s "$MUSIC" ]; then
  MUSIC="$WORK/test_tone.mp3"
  sox -n -r 44100 -c 2 "$MUSIC" synth 50 sine 440 vol 0.5
fi

# seconds_since T: wall-clock seconds since a date +%s.%N reading.
seconds_since() { awk -v now="$(date +%s.%N)" -v then="$1" 'BEGIN {printf "%.1f", now - then}'; }
elapsed_between() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.1f", b - a}'; }

# check_frame FILE PHASE: black bars over the top and bottom rows, a lit
# band between them.
check_frame() {
  local lit
  lit=$(lit_band_rows "$1") || fail "phase $2: the bars are not black"
  [ "$lit" -ge 280 ] || fail "phase $2: only $lit of 286 band rows are lit"
}

start_x 1024x768
add_mode 640x480
desktop=$(current_mode)

start_show --music "$MUSIC" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/capture.raw"
id=$(wait_window ogl)
shown=$(date +%s.%N)
phase=1
for at in 4 12 20 28 36; do
  while [ "$(awk -v s="$(seconds_since "$shown")" -v at="$at" 'BEGIN {print (s < at)}')" = 1 ]; do sleep 0.1; done
  import -window "$id" "$WORK/phase$phase.png"
  check_frame "$WORK/phase$phase.png" "$phase"
  # Set AMBRELUNE_SHOTS to a folder to keep the screenshots for a look.
  [ -n "${AMBRELUNE_SHOTS:-}" ] && cp "$WORK/phase$phase.png" "$AMBRELUNE_SHOTS/"
  phase=$((phase + 1))
done
pass "bars black and band lit in all five phases"

for pair in "1 2" "2 3" "3 4" "4 5"; do
  set -- $pair
  why=$(pictures_differ "$WORK/phase$1.png" "$WORK/phase$2.png") || fail "phases $1 and $2 look alike ($why)"
done
pass "each phase differs from the one before"

wait_exit 20
length=$(elapsed_between "$SHOW_STARTED" "$SHOW_ENDED")
[ "$SHOW_STATUS" -eq 0 ] || fail "the show ended with status $SHOW_STATUS"
awk -v t="$length" 'BEGIN {exit !(t >= 43 && t <= 45)}' || fail "the show lasted $length s"
[ "$(current_mode)" = "$desktop" ] || fail "after the end of the show the screen is at $(current_mode)"
pass "ends by itself after $length s with 0, desktop mode back"

rms=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$WORK/capture.raw" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
seconds=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$WORK/capture.raw" -n stat 2>&1 | awk '/Length/ {print $3}')
awk -v r="$rms" 'BEGIN {exit !(r > 0.02)}' || fail "the capture is silent (RMS $rms)"
pass "music captured: ${seconds} s, RMS $rms"

# Without the music file: the same length, no message, no sound.
start_x 640x480
start_show SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/silent.raw"
wait_window ogl >/dev/null
wait_exit 60
length=$(elapsed_between "$SHOW_STARTED" "$SHOW_ENDED")
[ "$SHOW_STATUS" -eq 0 ] || fail "the silent show ended with status $SHOW_STATUS"
awk -v t="$length" 'BEGIN {exit !(t >= 43 && t <= 45)}' || fail "the silent show lasted $length s"
# SDL's disk driver warns about itself; anything else would be the show's.
grep -v -e "SDL disk i/o audio driver" -e "Writing to file" "$WORK/show.err" >"$WORK/show.err.own" || true
[ ! -s "$WORK/show.err.own" ] || fail "the silent show printed: $(cat "$WORK/show.err.own")"
peak=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$WORK/silent.raw" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
awk -v p="${peak:-0}" 'BEGIN {exit !(p == 0)}' || fail "the show without music made sound (peak $peak)"
pass "without music: silent, ends after $length s with 0"
