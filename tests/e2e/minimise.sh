#!/usr/bin/env bash
# Minimising under a window manager: the show stops drawing, so it cannot
# notice the end of its 43 seconds, and keeps running until it is restored;
# the first frame after that ends it with status 0.
source "$(dirname "$0")/lib.sh"

start_x 640x480
start_openbox

start_show
id=$(wait_window ogl)
sleep 2
xdotool windowminimize "$id"
wait_until 5 "the window minimises" minimised "$id"

# Well past the end of the show: still running, since nothing is drawn.
while awk -v now="$(date +%s.%N)" -v start="$SHOW_STARTED" 'BEGIN {exit !(now - start < 47)}'; do
  kill -0 "$SHOW_PID" 2>/dev/null || fail "the show ended while minimised"
  sleep 0.5
done
pass "minimised across the end of the show: still running"

xdotool windowactivate "$id" 2>/dev/null || true
wait_exit 10
[ "$SHOW_STATUS" -eq 0 ] || fail "restored after the end, the show ended with $SHOW_STATUS"
pass "restored: the first frame ends the show with 0"
