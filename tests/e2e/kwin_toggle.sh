#!/usr/bin/env bash
# F1 under KDE's window manager: KWin on X11 (compositing as it starts by
# default) on Xorg's dummy driver. Ten round trips with one monitor at
# 1920 x 1080: each window 800 x 600 and not maximised, with the desktop
# mode back; each fullscreen at the show's mode; Esc back to the desktop
# mode. Five starts ended by Esc in fullscreen, each timed from the key to
# the end of the process, and one more with KWin stopped: no wait for KWin
# where no window follows. Then five round trips with a second
# monitor of the same size right of it, so that the desktop's size stays
# the same while the first monitor switches.
# KWin takes a screen change in some time after the X server makes it, and
# places a window mapped before then against the show's small monitor.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xorg_dummy.sh"

start_xorg
[ "$(current_mode)" = 1920x1080 ] || fail "the dummy screen came up at $(current_mode)"

# KWin with a session bus of its own, its settings in the test's folder.
# Ending KWin ends dbus-run-session, which ends its bus.
mkdir -p "$WORK/home" "$WORK/runtime"
chmod 700 "$WORK/runtime"
command -v kwin_x11 >/dev/null || fail "cannot start KWin: no kwin_x11 (package kwin-x11)"
command -v dbus-run-session >/dev/null || fail "cannot start KWin: no dbus-run-session (package dbus)"
env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_RUNTIME_DIR="$WORK/runtime" \
  dbus-run-session -- kwin_x11 >"$WORK/kwin.log" 2>&1 &
SESSION_PID=$!
stop_kwin() {
  local kwin
  kwin=$(pgrep -P "$SESSION_PID" -x kwin_x11 || true)
  [ -n "$kwin" ] && { kill -CONT "$kwin"; kill "$kwin"; } 2>/dev/null
  for _ in $(seq 50); do kill -0 "$SESSION_PID" 2>/dev/null || return 0; sleep 0.1; done
  kill "$SESSION_PID" 2>/dev/null || true
}
trap 'stop_kwin; [ -n "$XORG_PID" ] && { kill "$XORG_PID" 2>/dev/null; wait "$XORG_PID" 2>/dev/null; }; cleanup' EXIT

# kwin_desktop: the desktop size KWin states, as WIDTHxHEIGHT.
kwin_desktop() { xprop -root _NET_DESKTOP_GEOMETRY 2>/dev/null | awk -F' = ' '/=/ {sub(", ", "x", $2); print $2}'; }

# wait_kwin_desktop SIZE: until KWin states that desktop size (20 s at most).
wait_kwin_desktop() {
  for _ in $(seq 100); do
    [ "$(kwin_desktop)" = "$1" ] && return 0
    kill -0 "$SESSION_PID" 2>/dev/null || fail "KWin did not start: $(tail -3 "$WORK/kwin.log" | tr '\n' ' ')"
    sleep 0.2
  done
  fail "KWin did not state a desktop of $1 within 20 s (it states '$(kwin_desktop)'): $(tail -3 "$WORK/kwin.log" | tr '\n' ' ')"
}
wait_kwin_desktop 1920x1080
sleep 1

# first_monitor: the mode of DUMMY0, the monitor the show switches.
first_monitor() { xrandr | awk '$1 == "DUMMY0" {g = ($3 == "primary") ? $4 : $3; sub(/\+.*/, "", g); print g}'; }

# window_state ID: "WIDTHxHEIGHT" of the client area and, when KWin has
# maximised the window, " maximised".
window_state() {
  local size
  size=$(client_geometry "$1"); size=${size%%+*}
  if xprop -id "$1" _NET_WM_STATE | grep -q MAXIMIZED; then echo "$size maximised"; else echo "$size"; fi
}

# wait_other_window OLD: prints the id of a visible "Ambrelune" window other
# than OLD (every window after the first has that title).
wait_other_window() {
  local deadline=$((SECONDS + 20)) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name '^Ambrelune$' 2>/dev/null | grep -vx "$1" | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$SHOW_PID" 2>/dev/null || fail "the show ended: $(cat "$WORK/show.err")"
    sleep 0.2
  done
  fail "no new window within 20 s"
}

# wait_first_monitor SIZE WHAT: until DUMMY0 is at that size (10 s at most).
wait_first_monitor() {
  local deadline=$((SECONDS + 10))
  until [ "$(first_monitor)" = "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "$2: DUMMY0 is at $(first_monitor), not $1"
    sleep 0.1
  done
}

# round_trips COUNT LABEL: the show, F1 there and back COUNT times, Esc.
round_trips() {
  local desktop shown id trip
  desktop=$(current_mode)
  start_show
  shown=$(wait_window ogl)
  wait_first_monitor 640x480 "$2, the first fullscreen"
  for trip in $(seq "$1"); do
    sleep 1  # frames drawn; F1 is read between them
    key F1
    id=$(wait_other_window "$shown")
    wait_first_monitor 1920x1080 "$2, round trip $trip, F1 to a window"
    sleep 1  # a maximise comes as soon as KWin manages the window
    state=$(window_state "$id")
    [ "$state" = 800x600 ] || fail "$2, round trip $trip: the window is $state, not 800x600"
    key F1
    shown=$(wait_other_window "$id")
    wait_first_monitor 800x600 "$2, round trip $trip, F1 to fullscreen"
    pass "$2, round trip $trip: window 800x600, not maximised; fullscreen 800x600"
  done
  sleep 1
  key Escape
  wait_exit 10
  [ "$SHOW_STATUS" -eq 0 ] || fail "$2: Esc ended with $SHOW_STATUS"
  [ "$(first_monitor)" = 1920x1080 ] && [ "$(current_mode)" = "$desktop" ] ||
    fail "$2: after Esc DUMMY0 is at $(first_monitor), the screen at $(current_mode)"
  pass "$2, Esc: the desktop mode back, status 0"
}

round_trips 10 "one monitor"

# Esc in fullscreen, five times: milliseconds from the key to the end of
# the process, held to a median of 300 ms and none over 600 (on a quiet
# machine they take 150 to 180 ms; a wait for the window manager's answer
# took 480 to 2000). They follow the machine's load as much as the show (at
# a load of 10 to 13 an Esc took 380 to 1000 ms in Xvfb, with no window
# manager to wait for): KWIN_ESC_MEDIAN_MS and KWIN_ESC_MOST_MS loosen the
# bounds on such a machine. Then once more with KWin stopped, where a wait
# for it would last its whole limit of 1.5 s.
ESC_MEDIAN_MS=${KWIN_ESC_MEDIAN_MS:-300}
ESC_MOST_MS=${KWIN_ESC_MOST_MS:-600}
esc_ms=()
# esc_once: the show, fullscreen, then Esc; sets ESC_MS.
esc_once() {
  start_show
  wait_window ogl >/dev/null
  wait_first_monitor 640x480 "$1"
  sleep 1
  [ -n "${2:-}" ] && kill -STOP "$2"
  local pressed status=0
  pressed=$(date +%s%N)
  key Escape
  wait "$SHOW_PID" || status=$?
  ESC_MS=$((($(date +%s%N) - pressed) / 1000000))
  SHOW_PID=""
  [ -n "${2:-}" ] && kill -CONT "$2"
  [ "$status" -eq 0 ] || fail "$1 ended with $status"
  [ "$(first_monitor)" = 1920x1080 ] || fail "$1 left DUMMY0 at $(first_monitor)"
}
for run in 1 2 3 4 5; do
  esc_once "Esc run $run"
  esc_ms+=("$ESC_MS")
done
median=$(printf '%s\n' "${esc_ms[@]}" | sort -n | sed -n 3p)
slowest=$(printf '%s\n' "${esc_ms[@]}" | sort -n | tail -1)
[ "$median" -le "$ESC_MEDIAN_MS" ] && [ "$slowest" -le "$ESC_MOST_MS" ] ||
  fail "Esc to the end of the process: ${esc_ms[*]} ms, over a median of $ESC_MEDIAN_MS or one of $ESC_MOST_MS (load $(cut -d' ' -f1 /proc/loadavg))"
pass "Esc to the end of the process: ${esc_ms[*]} ms (median $median, load $(cut -d' ' -f1 /proc/loadavg))"
kwin=$(pgrep -P "$SESSION_PID" -x kwin_x11 || true)
[ -n "$kwin" ] || fail "KWin is not running"
esc_once "Esc with KWin stopped" "$kwin"
[ "$ESC_MS" -lt 1500 ] || fail "Esc with KWin stopped took $ESC_MS ms: the show waited for the window manager"
pass "Esc with KWin stopped: $ESC_MS ms, no wait for the window manager"
wait_kwin_desktop 1920x1080

xrandr --addmode DUMMY1 1920x1080 && xrandr --fb 3840x1080 --output DUMMY1 --mode 1920x1080 --pos 1920x0 ||
  fail "cannot switch DUMMY1 on"
wait_kwin_desktop 3840x1080
sleep 1
round_trips 5 "two monitors"
