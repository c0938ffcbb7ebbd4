#!/usr/bin/env bash
# The music file is known by its content: WAV, Ogg Vorbis and FLAC tracks
# saved as but_tonight.mp3 are heard (captured through SDL's disk driver);
# a file that is no music at all leaves the show silent and running.
source "$(dirname "$0")/lib.sh"

start_x 640x480

# capture_levels FILE: "RMS PEAK" of a raw capture of the show's output.
capture_levels() {
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n stat 2>&1 |
    awk '/RMS +amplitude/ {rms = $3} /Maximum amplitude/ {peak = $3} END {print rms + 0, peak + 0}'
}

# heard CAPTURE: the capture so far holds the tone (RMS above 0.1).
heard() {
  local rms peak
  read -r rms peak < <(capture_levels "$1")
  awk -v r="$rms" 'BEGIN {exit !(r > 0.1)}' || { echo "RMS $rms"; return 1; }
}

# play_for_a_while MUSIC CAPTURE [WHAT]: the show with that file, then Esc:
# once WHAT is heard in the capture, or, with no WHAT, after 3 s (silence has
# nothing to wait on).
play_for_a_while() {
  start_show --music "$1" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$2"
  wait_window ogl >/dev/null
  if [ -n "${3:-}" ]; then wait_until 10 "$3 is heard" heard "$2"; else sleep 3; fi
  key Escape
  wait_exit 10
  [ "$SHOW_STATUS" -eq 0 ] || fail "the show with $(basename "$1") ended with $SHOW_STATUS"
}

for format in wav ogg flac; do
  sox -n -r 44100 -c 2 "$WORK/tone.$format" synth 10 sine 440 vol 0.5
  play_for_a_while "$WORK/tone.$format" "$WORK/$format.raw" "a $format file named but_tonight.mp3"
  read -r rms peak < <(capture_levels "$WORK/$format.raw")
  awk -v r="$rms" 'BEGIN {exit !(r > 0.1)}' || fail "a $format file named but_tonight.mp3 was not heard (RMS $rms)"
  pass "a $format file named but_tonight.mp3 is heard (RMS $rms)"
done

echo "these are words, not music" >"$WORK/words.txt"
head -c 200000 /dev/urandom >>"$WORK/words.txt"
play_for_a_while "$WORK/words.txt" "$WORK/words.raw"
read -r rms peak < <(capture_levels "$WORK/words.raw")
awk -v p="$peak" 'BEGIN {exit !(p == 0)}' || fail "a file of no music format made sound (peak $peak)"
pass "a file of no music format: silent"

# No sound output (a driver SDL does not have): the show runs silent and
# says why once, in SDL's words, also after F1 opens the output again; a
# named track adds no line of its own.
start_show --music "$WORK/tone.wav" SDL_AUDIODRIVER=no_such_driver -- --music "$WORK/tone.ogg"
id=$(wait_window ogl)
sleep 1
xdotool windowfocus "$id" 2>/dev/null || true
key F1
id=$(wait_window Ambrelune)
sleep 1
xdotool windowfocus "$id" 2>/dev/null || true
key Escape
wait_exit 10
[ "$SHOW_STATUS" -eq 0 ] || fail "the show without a sound output ended with $SHOW_STATUS"
[ "$(wc -l <"$WORK/show.err")" -eq 1 ] || fail "without a sound output: $(wc -l <"$WORK/show.err") lines: $(cat "$WORK/show.err")"
grep -qE "^ambrelune: no sound: .*no_such_driver" "$WORK/show.err" || fail "without a sound output: $(cat "$WORK/show.err")"
pass "no sound output: one line, also after F1 ($(cat "$WORK/show.err"))"
