#!/usr/bin/env bash
# Music and picture together, as a viewer meets them: the show in Xvfb
# plays a track of short bursts at 0, 8, 16, 24 and 32 s into the null sink
# of a real sound server, whose monitor is recorded with timestamps; every
# presented frame is noted with a signature of its picture
# (swap_picture_preload.c). For each phase change, the moment its burst
# left the sink against the swap of the phase's first frame, found by what
# the frames show (music_sync.py).
#
# Per sound server and SDL driver: three cold starts (the change at 8 s),
# each restarted by F1 after it (the changes at 8, 16, 24 and 32 s of the
# new window), each watched until its last burst has been heard: every
# change has three offsets, of which the median counts. Then the same
# with two busy processes competing for the two cores, on PipeWire with
# SDL's PulseAudio driver (what desktops run; one configuration, for time). Holds the median |offset| at the cold show's
# 8 s, and at each change after F1, within a bound (below), and prints the
# table. Each start and each process is ended by its PID.
#
# Arguments: the show, close_request (unused), the swap preload library.
# SYNC_CONFIGS picks the servers and drivers without load
# ("pulseaudio/pulseaudio pipewire/pulseaudio pipewire/pipewire" by
# default), SYNC_LOADED_CONFIGS those under load ("pipewire/pulseaudio"),
# SYNC_LOADS the loads ("0 2": none, then two busy processes),
# SYNC_STARTS the cold starts (3),
# SYNC_CHECK=0 prints the table without holding any bound
# (bench/music_sync.sh), and SYNC_KEEP=FOLDER keeps every run's logs there.
source "$(dirname "$0")/lib.sh"
PRELOAD=$(readlink -f "$3")
HERE=$(cd "$(dirname "$0")" && pwd)
SYNC=(/usr/bin/python3 "$HERE/music_sync.py")
CONFIGS=${SYNC_CONFIGS:-pulseaudio/pulseaudio pipewire/pulseaudio pipewire/pipewire}
LOADED_CONFIGS=${SYNC_LOADED_CONFIGS:-pipewire/pulseaudio}
LOADS=${SYNC_LOADS:-0 2}
STARTS=${SYNC_STARTS:-3}
CHECK=${SYNC_CHECK:-1}
# The viewer's bounds (a viewer notices sound more than about 45 ms before
# the picture): 45 ms, 90 ms with two busy processes beside the show.
# SYNC_QUIET_BOUND_MS and SYNC_LOADED_BOUND_MS loosen them on a machine
# whose frames are slower than this one's.
QUIET_BOUND_MS=${SYNC_QUIET_BOUND_MS:-45}
LOADED_BOUND_MS=${SYNC_LOADED_BOUND_MS:-90}

SERVER_PIDS=() BUSY_PIDS=() RECORD_PID=""
way_out() {
  [ -z "$SHOW_PID" ] || kill -9 "$SHOW_PID" 2>/dev/null || true
  [ -z "$RECORD_PID" ] || kill "$RECORD_PID" 2>/dev/null || true
  stop_busy
  stop_server
  cleanup
}
trap way_out EXIT

# start_server NAME: a sound server of its own in $RUNTIME with a null
# sink "show" as its default sink; PULSE_SERVER and XDG_RUNTIME_DIR point
# the show and the recorder at it. PipeWire runs with WirePlumber and
# pipewire-pulse on a session bus of their own.
start_server() {
  RUNTIME="$WORK/$1.$RANDOM"
  mkdir -m 700 "$RUNTIME"
  export XDG_RUNTIME_DIR="$RUNTIME" PULSE_SERVER="unix:$RUNTIME/pulse/native"
  case "$1" in
    pulseaudio)
      mkdir -p "$RUNTIME/pulse"
      HOME="$RUNTIME" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        -L "module-null-sink sink_name=show" \
        -L "module-native-protocol-unix socket=$RUNTIME/pulse/native auth-anonymous=1" \
        >"$RUNTIME/server.log" 2>&1 &
      SERVER_PIDS+=($!)
      ;;
    pipewire)
      dbus-daemon --session --nofork --address="unix:path=$RUNTIME/bus" >"$RUNTIME/bus.log" 2>&1 &
      SERVER_PIDS+=($!)
      export DBUS_SESSION_BUS_ADDRESS="unix:path=$RUNTIME/bus"
      for _ in $(seq 50); do [ -S "$RUNTIME/bus" ] && break; sleep 0.1; done
      HOME="$RUNTIME" pipewire >"$RUNTIME/server.log" 2>&1 &
      SERVER_PIDS+=($!)
      for _ in $(seq 50); do [ -S "$RUNTIME/pipewire-0" ] && break; sleep 0.1; done
      HOME="$RUNTIME" wireplumber >"$RUNTIME/wireplumber.log" 2>&1 &
      SERVER_PIDS+=($!)
      HOME="$RUNTIME" pipewire-pulse >"$RUNTIME/pulse.log" 2>&1 &
      SERVER_PIDS+=($!)
      ;;
  esac
  local deadline=$((SECONDS + 20))
  until pactl info >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || fail "$1 did not start: $(tail -n 3 "$RUNTIME"/*.log)"
    sleep 0.2
  done
  [ "$1" = pipewire ] && { pactl load-module module-null-sink sink_name=show >/dev/null || fail "no null sink on $1"; }
  until [ "$(pactl get-default-sink 2>/dev/null)" = show ]; do
    [ $SECONDS -lt $deadline ] || fail "$1 has no default sink 'show': $(pactl list short sinks)"
    sleep 0.2
  done
}

# stop_server: ends the sound server's processes, newest first.
stop_server() {
  local i
  for ((i = ${#SERVER_PIDS[@]} - 1; i >= 0; --i)); do
    kill "${SERVER_PIDS[$i]}" 2>/dev/null || true
    wait "${SERVER_PIDS[$i]}" 2>/dev/null || true
  done
  SERVER_PIDS=()
}

# start_busy N: N processes that keep a core busy each.
start_busy() {
  local i
  for ((i = 0; i < $1; ++i)); do
    bash -c 'while :; do :; done' &
    BUSY_PIDS+=($!)
  done
}

stop_busy() {
  local pid
  for pid in "${BUSY_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  BUSY_PIDS=()
}

# hear_bursts RAW COUNT SECONDS LABEL: until the recording holds COUNT
# bursts, then 2 s more for the frames of a picture behind the sound. The
# show's clock follows the music, so a music that falls behind makes the
# show longer: the wait is for the music, within SECONDS. A show that ends
# before (one whose clock does not follow the music) ends the wait; its
# phase changes not seen are missing from the table.
hear_bursts() {
  local deadline=$((SECONDS + $3))
  until [ "$("${SYNC[@]}" heard "$1")" -ge "$2" ]; do
    kill -0 "$SHOW_PID" 2>/dev/null || { echo "$4: the show ended before $2 bursts were heard" >&2; return 0; }
    [ $SECONDS -lt $deadline ] || { echo "$4: $2 bursts not heard within $3 s" >&2; return 0; }
    sleep 0.5
  done
  sleep 2
}

# play_run LABEL DRIVER F1: one start of the show with the track, recorded;
# with F1=1 restarted by F1 after its change at 8 s and watched up to the
# new window's change at 32 s. Ends the show by its PID; the run's offsets
# go to $WORK/LABEL/offsets.
play_run() {
  local label=$1 driver=$2 f1=$3 run="$WORK/$1"
  mkdir -p "$run"
  "${SYNC[@]}" record "$run/sound.raw" "$run/sound.stamps" -- \
    parec -d show.monitor --raw --format=s16le --rate=44100 --channels=1 --latency-msec=10 &
  RECORD_PID=$!
  # The recorder must hear the sink before the show starts: the burst at 0 s
  # dates the music's start.
  local deadline=$((SECONDS + 20))
  until [ -s "$run/sound.stamps" ]; do
    kill -0 "$RECORD_PID" 2>/dev/null && [ $SECONDS -lt $deadline ] || fail "$label: the recorder did not start"
    sleep 0.1
  done
  start_show --music "$TRACK" SDL_AUDIODRIVER="$driver" AMBRELUNE_SWAP_LOG="$run/swaps.log" LD_PRELOAD="$PRELOAD"
  local id
  id=$(wait_window ogl 30)
  # The cold show's bursts at 0 and 8 s; after F1 five more.
  hear_bursts "$run/sound.raw" 2 30 "$label"
  if [ "$f1" = 1 ] && kill -0 "$SHOW_PID" 2>/dev/null; then
    xdotool windowfocus "$id" 2>/dev/null || true
    key F1
    wait_window Ambrelune 30 >/dev/null
    hear_bursts "$run/sound.raw" 7 75 "$label"
  fi
  kill "$SHOW_PID" 2>/dev/null || true
  wait "$SHOW_PID" 2>/dev/null || true
  SHOW_PID=""
  sleep 0.3
  kill "$RECORD_PID"
  wait "$RECORD_PID" || true
  RECORD_PID=""
  cp "$WORK/show.err" "$run/show.err"
  "${SYNC[@]}" offsets "$run/swaps.log" "$run/sound.raw" "$run/sound.stamps" >"$run/offsets"
  [ -z "${SYNC_KEEP:-}" ] || cp -r "$run" "$SYNC_KEEP/"
}

start_x 640x480
TRACK="$WORK/track.wav"
"${SYNC[@]}" track "$TRACK"
[ -z "${SYNC_KEEP:-}" ] || mkdir -p "$SYNC_KEEP"

results="$WORK/results"
: >"$results"
for load in $LOADS; do
  start_busy "$load"
  configs=$CONFIGS
  [ "$load" = 0 ] || configs=$LOADED_CONFIGS
  for config in $configs; do
    server=${config%/*} driver=${config#*/}
    start_server "$server"
    tag="$server/$driver/load$load"
    for ((n = 1; n <= STARTS; ++n)); do
      label="${tag//\//-}-$n"
      play_run "$label" "$driver" 1
      sed "s|^|$tag $n |" "$WORK/$label/offsets" >>"$results"
    done
    stop_server
  done
  stop_busy
done
[ -z "${SYNC_KEEP:-}" ] || cp "$results" "$SYNC_KEEP/results"

# The table: per configuration, the median of each column over its runs,
# with the values themselves.
awk -v check="$CHECK" -v quiet="$QUIET_BOUND_MS" -v loaded="$LOADED_BOUND_MS" '
  function median(list,    n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n == 0 ? "" : (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  function abs(x) { return x < 0 ? -x : x }
  $3 == "start" { next }
  {
    key = $1; column = ($3 == 1 ? "cold" : "f1") "_" $4
    if (!(key in seen)) { seen[key] = 1; keys[++nkeys] = key }
    values[key, column] = values[key, column] " " $5
    magnitudes[key, column] = magnitudes[key, column] " " abs($5)
  }
  END {
    split("cold_8 f1_8 f1_16 f1_24 f1_32", columns, " ")
    printf "%-34s %10s %10s %10s %10s %10s\n", "server/driver/load", "cold 8 s", "F1 8 s", "16 s", "24 s", "32 s"
    status = 0
    for (k = 1; k <= nkeys; ++k) {
      key = keys[k]; line = sprintf("%-34s", key)
      bound = (key ~ /load0$/) ? quiet : loaded
      for (c = 1; c <= 5; ++c) {
        m = median(values[key, columns[c]])
        line = line sprintf(" %10s", m == "" ? "-" : sprintf("%+.0f", m))
        if (m == "") { missing = missing " " key ":" columns[c]; status = 1; continue }
        if (median(magnitudes[key, columns[c]]) > bound) { over = over sprintf(" %s:%s(%s)", key, columns[c], values[key, columns[c]]); status = 1 }
      }
      print line
    }
    if (missing != "") print "no phase change found for" missing
    if (over != "") print "median |offset| over " quiet " ms (" loaded " ms under load) for" over
    exit check ? status : 0
  }' "$results" || fail "music and picture apart (ms, positive: the sound after the picture; see above)"
pass "music and picture together: median |offset| within $QUIET_BOUND_MS ms, $LOADED_BOUND_MS ms under load"
