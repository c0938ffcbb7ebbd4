#!/usr/bin/env bash
# Instant key taps, press and release back to back as a real keyboard sends
# them through XTEST, during the lattice phase (8-16 s), where a frame takes
# longest: F1 toggles once, Esc ends the show. A tap of Esc while the window
# is minimised (under openbox) is not acted on after the restore.
source "$(dirname "$0")/lib.sh"

start_x 640x480
start_openbox

# at SECONDS: waits until that many seconds after $TIMELINE_START.
at() {
  while awk -v now="$(date +%s.%N)" -v start="$TIMELINE_START" -v at="$1" 'BEGIN {exit !(now - start < at)}'; do
    kill -0 "$SHOW_PID" 2>/dev/null || fail "the show ended early: $(cat "$WORK/show.err")"
    sleep 0.05
  done
}

# tap ID KEY: focus the window, then one XTEST press and release back to back.
tap() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  xdotool key --delay 0 "$2"
}

start_show
id=$(wait_window ogl)
TIMELINE_START=$(date +%s.%N)
at 9
tap "$id" F1
id=$(wait_window Ambrelune 10)
TIMELINE_START=$(date +%s.%N)
# No second toggle may follow: a check that nothing happens, so it sleeps.
sleep 1
windows=$(xdotool search --onlyvisible --name '^(ogl|Ambrelune)$' | wc -l)
[ "$windows" -eq 1 ] || fail "after one F1 tap there are $windows windows of the show"
pass "an F1 tap in the lattice phase toggles once"

# The restarted show's lattice phase: minimise, tap Esc, restore.
at 8.5
xdotool windowminimize "$id"
wait_until 5 "the window minimises" minimised "$id"
# A minimised window has no focus to type into: the tap is sent to it.
xdotool key --window "$id" Escape
sleep 0.5
xdotool windowactivate "$id" 2>/dev/null || true
# Nothing may happen after the restore: it sleeps, then looks.
sleep 2
kill -0 "$SHOW_PID" 2>/dev/null || fail "an Esc tapped while minimised ended the show after the restore"
pass "an Esc tap while minimised is not acted on after the restore"

at 12.5
tap "$id" Escape
wait_exit 5
[ "$SHOW_STATUS" -eq 0 ] || fail "Esc ended with status $SHOW_STATUS"
pass "an Esc tap in the lattice phase ends the show with 0"
