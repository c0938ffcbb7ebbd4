#!/usr/bin/env bash
# F1 under KDE's window manager: KWin on X11 (compositing as it starts by
# default) on Xorg's dummy driver, one monitor at 1920 x 1080. Ten round
# trips: each window 800 x 600 and not maximised, with the desktop mode
# back; each fullscreen at the show's mode; Esc back to the desktop mode.
# KWin takes a screen change in some time after the X server makes it, and
# places a window mapped before then against the show's small screen.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xorg_dummy.sh"

start_xorg
desktop=$(current_mode)
[ "$desktop" = 1920x1080 ] || fail "the dummy screen came up at $desktop"

# KWin with a session bus of its own, in a process group of its own, its
# settings in the test's folder.
mkdir -p "$WORK/home" "$WORK/runtime"
chmod 700 "$WORK/runtime"
command -v kwin_x11 >/dev/null || fail "cannot start KWin: no kwin_x11 (package kwin-x11)"
command -v dbus-run-session >/dev/null || fail "cannot start KWin: no dbus-run-session (package dbus)"
setsid env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_RUNTIME_DIR="$WORK/runtime" \
  dbus-run-session -- kwin_x11 >"$WORK/kwin.log" 2>&1 &
KWIN_GROUP=$!
trap 'kill -TERM -- -"$KWIN_GROUP" 2>/dev/null; [ -n "$XORG_PID" ] && { kill "$XORG_PID" 2>/dev/null; wait "$XORG_PID" 2>/dev/null; }; cleanup' EXIT
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$KWIN_GROUP" 2>/dev/null || fail "KWin did not start: $(tail -3 "$WORK/kwin.log" | tr '\n' ' ')"
  sleep 0.2
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  fail "KWin did not take the screen within 20 s: $(tail -3 "$WORK/kwin.log" | tr '\n' ' ')"
sleep 1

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

# wait_mode SIZE WHAT: until the screen is at that size (10 s at most).
wait_mode() {
  local deadline=$((SECONDS + 10))
  until [ "$(current_mode)" = "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "$2: the screen is at $(current_mode), not $1"
    sleep 0.1
  done
}

start_show
shown=$(wait_window ogl)
wait_mode 640x480 "the first fullscreen"
fullscreen=800x600
for trip in $(seq 10); do
  sleep 1  # frames drawn; F1 is read between them
  key F1
  id=$(wait_other_window "$shown")
  wait_mode "$desktop" "round trip $trip, F1 to a window"
  sleep 1  # a maximise comes as soon as KWin manages the window
  state=$(window_state "$id")
  [ "$state" = 800x600 ] || fail "round trip $trip: the window is $state, not 800x600"
  key F1
  shown=$(wait_other_window "$id")
  wait_mode "$fullscreen" "round trip $trip, F1 to fullscreen"
  pass "round trip $trip: window 800x600, not maximised; fullscreen $fullscreen"
done
sleep 1
key Escape
wait_exit 10
[ "$SHOW_STATUS" -eq 0 ] || fail "Esc ended with $SHOW_STATUS"
[ "$(current_mode)" = "$desktop" ] || fail "after Esc the screen is at $(current_mode)"
pass "Esc: the desktop mode $desktop back, status 0"
