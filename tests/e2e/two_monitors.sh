#!/usr/bin/env bash
# The screen mode on a desktop of two monitors: Xorg's dummy driver with
# DUMMY0 at 1920 x 1080 and DUMMY1 at 1024 x 768 right of it. The show on
# either monitor (the first as it starts, the second with --display 1),
# ended by Esc, SIGKILL and SIGSEGV, and an F1 round trip: while it runs,
# its monitor is at the show's mode and the other untouched; afterwards
# both are back exactly as they were (mode, position, rotation, and the
# screen's size) within a second. Then what the user changes while the
# show runs is kept: the other monitor set to another mode before a
# SIGKILL, and a mode set while the show is windowed, before F1 and a
# SIGKILL, which comes back instead of the start-up's.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xorg_dummy.sh"
ulimit -c 0  # no core files from the SIGSEGV cases

# layout: the screen's size and, for DUMMY0 and DUMMY1, "WIDTHxHEIGHT+X+Y
# (MODE-ID) ROTATION" or "off", on one line from one query.
layout() {
  xrandr --verbose | awk '
    /^Screen / {size = $8 "x" $10; sub(",", "", size)}
    ($1 == "DUMMY0" || $1 == "DUMMY1") && $2 == "connected" {
      i = ($3 == "primary") ? 4 : 3
      state[$1] = ($i ~ /^[0-9]/) ? $i " " $(i + 1) " " $(i + 2) : "off"
    }
    END {printf "screen %s, DUMMY0 %s, DUMMY1 %s\n", size, state["DUMMY0"], state["DUMMY1"]}'
}

# monitor OUTPUT: that output's part of the layout.
monitor() { layout | grep -o "$1 [^,]*" | cut -d' ' -f2-; }

# running PID: the process exists and is not a zombie.
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null || true)
  [ -n "$state" ] && [ "$state" != Z ]
}

seconds_since() { awk -v now="$(date +%s.%N)" -v then="$1" 'BEGIN {printf "%.2f", now - then}'; }

# wait_monitor OUTPUT SIZE: until the output shows a mode of that size (10 s at most).
wait_monitor() {
  local deadline=$((SECONDS + 10))
  until [[ "$(monitor "$1")" == "$2"+* ]]; do
    [ $SECONDS -lt $deadline ] || fail "$1 is at $(monitor "$1"), not $2"
    sleep 0.1
  done
}

# back_within_a_second WHAT SINCE [EXPECTED READING...]: until the reading
# (by default the layout) is EXPECTED (the desktop's) again; a reading that
# starts after the second and still differs fails.
back_within_a_second() {
  local what=$1 since=$2 expected=${3:-$desktop} asked
  local reading=("${@:4}")
  [ ${#reading[@]} -gt 0 ] || reading=(layout)
  while asked=$(seconds_since "$since"); [ "$("${reading[@]}")" != "$expected" ]; do
    awk -v s="$asked" 'BEGIN {exit !(s < 1)}' || fail "$what: a second later ${reading[*]} is $("${reading[@]}"), not $expected"
    sleep 0.05
  done
  RESTORED=$(seconds_since "$since")
}

start_xorg
xrandr --addmode DUMMY1 1024x768
xrandr --output DUMMY1 --mode 1024x768 --pos 1920x0
desktop=$(layout)
[[ "$desktop" == "screen 2944x1080, DUMMY0 1920x1080+0+0 "*", DUMMY1 1024x768+1920+0 "* ]] ||
  fail "the two-monitor desktop came up as $desktop"
echo "desktop: $desktop"

names=(DUMMY0 DUMMY1)
for display in 0 1; do
  shown=${names[$display]} other=${names[$((1 - display))]}
  for ending in Escape KILL SEGV; do
    # The first monitor as the show finds it by itself, the second as asked for.
    if [ "$display" = 0 ]; then start_show; else start_show -- --display 1; fi
    wait_window ogl >/dev/null
    wait_monitor "$shown" 640x480
    untouched=$(grep -o "$other [^,]*" <<<"$desktop")
    [ "$other $(monitor "$other")" = "$untouched" ] || fail "display $display: $other is at $(monitor "$other")"
    guardian=$(pgrep -P "$SHOW_PID" || true)
    [ -n "$guardian" ] || fail "display $display: the show has no guardian process"
    sleep 1  # frames drawn
    # The guardian acts within a second of the death; the ordinary way out
    # (Esc) has the layout back by the time the process has gone.
    if [ "$ending" = Escape ]; then
      key Escape
      wait_exit 10
      back_within_a_second "display $display, Esc" "$SHOW_ENDED"
      since="the show's end"
    else
      sent=$(date +%s.%N)
      kill -"$ending" "$SHOW_PID"
      back_within_a_second "display $display, SIG$ending" "$sent"
      wait_exit 5
      since="SIG$ending"
    fi
    expected=0
    [ "$ending" = Escape ] || expected=$((128 + $(kill -l "$ending")))
    [ "$SHOW_STATUS" -eq "$expected" ] || fail "display $display, $ending: status $SHOW_STATUS, not $expected"
    sleep 0.5
    running "$guardian" && fail "display $display, $ending: the guardian is still running"
    pass "display $display ($shown at 640x480, $other untouched), $ending: both back $RESTORED s after $since"
  done
done

# F1 both ways on the second monitor, then SIGKILL in the second fullscreen:
# the guardian undoes the mode the show asked for last.
start_show -- --display 1
wait_window ogl >/dev/null
wait_monitor DUMMY1 640x480
sleep 1
key F1
# The old window's teardown brings the layout back before the new one shows.
wait_window Ambrelune >/dev/null
back_within_a_second "F1 to a window" "$(date +%s.%N)"
pass "F1 to a window: both monitors back when it shows"
sleep 1
key F1
wait_monitor DUMMY1 800x600
[ "DUMMY0 $(monitor DUMMY0)" = "$(grep -o 'DUMMY0 [^,]*' <<<"$desktop")" ] || fail "F1 to fullscreen moved DUMMY0"
sleep 1
sent=$(date +%s.%N)
kill -KILL "$SHOW_PID"
back_within_a_second "SIGKILL after F1, F1" "$sent"
wait_exit 5
pass "F1 again: DUMMY1 at 800x600, DUMMY0 untouched; SIGKILL: both back $RESTORED s after it"

# The user sets the other monitor to another mode while the show runs, then
# the show is killed: the show's monitor comes back, the other stays as the
# user set it.
xrandr --addmode DUMMY1 800x600
start_show
wait_window ogl >/dev/null
wait_monitor DUMMY0 640x480
xrandr --output DUMMY1 --mode 800x600
wait_monitor DUMMY1 800x600
users=$(monitor DUMMY1)
sleep 1
sent=$(date +%s.%N)
kill -KILL "$SHOW_PID"
first=$(grep -o 'DUMMY0 [^,]*' <<<"$desktop" | cut -d' ' -f2-)
back_within_a_second "the user's change, SIGKILL" "$sent" "$first" monitor DUMMY0
wait_exit 5
# DUMMY1 must not move: a check that nothing happens, so it sleeps.
sleep 0.5
[ "$(monitor DUMMY1)" = "$users" ] || fail "the user's change, SIGKILL: DUMMY1 is at $(monitor DUMMY1), not $users as the user set it"
pass "the user's DUMMY1 at ${users%% *} kept after SIGKILL; DUMMY0 back $RESTORED s after it"
xrandr --output DUMMY1 --mode 1024x768 --pos 1920x0
[ "$(layout)" = "$desktop" ] || fail "the desktop did not come back by xrandr: $(layout)"

# A mode the user sets while the show is windowed is the one F1's
# fullscreen gives back, after a SIGKILL too.
xrandr --addmode DUMMY0 1024x768
start_show -- --window
wait_window ogl >/dev/null
xrandr --output DUMMY0 --mode 1024x768
wait_monitor DUMMY0 1024x768
before=$(layout)
sleep 1
key F1
wait_monitor DUMMY0 800x600
sleep 1
sent=$(date +%s.%N)
kill -KILL "$SHOW_PID"
back_within_a_second "windowed, a new mode, F1, SIGKILL" "$sent" "$before"
wait_exit 5
pass "windowed, DUMMY0 set to 1024x768, F1, SIGKILL: 1024x768 back $RESTORED s after it"
xrandr --output DUMMY0 --mode 1920x1080 --pos 0x0
