# What the tests of the Windows executable under Wine share, sourced after
# lib.sh (its WORK, SHOW_PID, fail and cleanup): a private sound server
# whose only device is a null sink named "show", what that sink plays, real
# key presses, and one way out that ends the show, Wine and the sound server
# whatever state they are in.

PULSE_PID=""

# wine_way_out: for the EXIT trap. Every step goes on when one fails (the
# show or the sound server may already be gone); the prefix's wineserver
# ends before the X server it shows windows on.
wine_way_out() {
  [ -z "${SHOW_PID:-}" ] || kill -9 "$SHOW_PID" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -z "$PULSE_PID" ] || kill "$PULSE_PID" 2>/dev/null || true
  cleanup
}

# start_pulse: the sound server; PULSE_SERVER points the show at it.
start_pulse() {
  mkdir -p "$WORK/pulse"
  export PULSE_SERVER="unix:$WORK/pulse/socket"
  HOME="$WORK/pulse" XDG_RUNTIME_DIR="$WORK/pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --disallow-exit -L "module-null-sink sink_name=show" \
    -L "module-native-protocol-unix socket=$WORK/pulse/socket auth-anonymous=1" \
    >"$WORK/pulse.log" 2>&1 &
  PULSE_PID=$!
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && return 0; sleep 0.2; done
  fail "PulseAudio did not start: $(tail -3 "$WORK/pulse.log")"
}

# record_rms SECONDS: the RMS amplitude (0 to 1) of what the sink plays,
# over the samples that are not silent: a busy machine can leave gaps in
# the stream, which say nothing about how many copies play.
record_rms() {
  timeout "$1" pacat --record -d show.monitor --format=s16le --rate=44100 --channels=2 \
    >"$WORK/capture.raw" || true
  od -An -v -td2 -w2 "$WORK/capture.raw" |
    awk '$1 != 0 {sum += ($1 / 32768) ^ 2; n++} END {printf "%.4f\n", n ? sqrt(sum / n) : 0}'
}

# hold_key ID KEY [SECONDS]: a real key press (XTEST) to that window,
# held 0.3 s or the time given.
hold_key() {
  xdotool windowfocus "$1"
  xdotool keydown "$2"
  sleep "${3:-0.3}"
  xdotool keyup "$2"
}

# press_until ID KEY SECONDS CHECK...: holds KEY for SECONDS, up to three
# times, until the command CHECK succeeds within 8 s of a press. The show
# looks at its keys once per frame, and a frame of a loaded machine can
# outlast a press; a press that was seen is never repeated.
press_until() {
  local id=$1 key=$2 hold=$3
  shift 3
  for _ in 1 2 3; do
    hold_key "$id" "$key" "$hold"
    for _ in $(seq 40); do
      "$@" && return 0
      sleep 0.2
    done
  done
  return 1
}

# expect_lit_band [WHAT]: waits (6 s at most) until a screenshot shows
# phase 1's band lit between the bars, or fails, naming WHAT. The window
# shows before the textures load: the first frame may take a few seconds on
# a busy machine, and phase 1 lasts 8 s from it.
expect_lit_band() {
  local lit
  for _ in $(seq 12); do
    screenshot "$WORK/phase1.png"
    lit=$(lit_band_rows "$WORK/phase1.png")
    [ "$lit" -ge 280 ] && return 0
    sleep 0.5
  done
  fail "${1:+$1: }only $lit of 286 band rows are lit"
}

window_up() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
show_ended() { ! kill -0 "$SHOW_PID" 2>/dev/null; }

# client_size ID WxH: the size of the window's client area once it has
# that size, or after 5 s the size it has then (Wine lays a framed window
# out in steps).
client_size() {
  local size
  for _ in $(seq 25); do
    size=$(client_geometry "$1"); size=${size%%+*}
    [ "$size" = "$2" ] && break
    sleep 0.2
  done
  echo "$size"
}
