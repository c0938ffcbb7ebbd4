#!/usr/bin/env bash
# The swap on a Wayland desktop waits for the compositor. On an output that
# refreshes 5 times a second (sway's headless output in a mode of its own)
# the native show presents no more frames than the output shows. A window on
# a workspace that is not shown gets no frame callbacks; the swap still gives
# up waiting after a bounded time, so the show still ends at 43 s with 0, and
# Esc still ends it once the window is shown again.
#
# Arguments: the show, close_request (unused here) and the frame-log library
# (bench/frame_log_preload.c), which notes every presented frame.
source "$(dirname "$0")/lib.sh"
FRAME_LOG_PRELOAD=$(readlink -f "$3")
REFRESH_HZ=5
SWAY_PID="" KEYBOARD_PID=""
trap 'kill $KEYBOARD_PID $SWAY_PID 2>/dev/null || true; cleanup' EXIT

# sway refuses to run as root: it then runs as nobody, in a runtime folder of
# that user's, which root's show and tools can still reach.
RUNTIME="$WORK/runtime"
mkdir -m 700 "$RUNTIME"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$WORK"
  chown nobody:nogroup "$RUNTIME"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
cat >"$WORK/sway.config" <<EOF
output HEADLESS-1 mode --custom 640x480@${REFRESH_HZ}Hz
xwayland disable
EOF
chmod 644 "$WORK/sway.config"
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$RUNTIME" XDG_RUNTIME_DIR="$RUNTIME" WLR_BACKENDS=headless \
  WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 WLR_LIBINPUT_NO_DEVICES=1 \
  "${as_user[@]}" sway -c "$WORK/sway.config" >"$WORK/sway.log" 2>&1 &
SWAY_PID=$!
deadline=$((SECONDS + 30))
until socket=$(cd "$RUNTIME" && ls wayland-? 2>/dev/null | head -1) && [ -n "$socket" ] &&
      ipc=$(ls "$RUNTIME"/sway-ipc.*.sock 2>/dev/null) && swaymsg -s "$ipc" -t get_outputs >/dev/null 2>&1; do
  kill -0 "$SWAY_PID" 2>/dev/null || fail "sway ended: $(tail -5 "$WORK/sway.log")"
  [ $SECONDS -lt $deadline ] || fail "sway did not start within 30 s: $(tail -5 "$WORK/sway.log")"
  sleep 0.2
done
export XDG_RUNTIME_DIR="$RUNTIME" WAYLAND_DISPLAY="$socket"
grep -q "\"refresh\": $((REFRESH_HZ * 1000))" <(swaymsg -s "$ipc" -t get_outputs) ||
  fail "sway's output is not at $REFRESH_HZ Hz: $(swaymsg -s "$ipc" -t get_outputs | grep -A3 current_mode)"
workspace() { swaymsg -s "$ipc" workspace "$1" >/dev/null; }

# A virtual keyboard for the whole test: the seat has a keyboard before the
# show starts, as a desktop's has. (A keyboard that came and went with each
# key would take its key away before the show had seen the keyboard.)
wtype -s 3600000 -k Shift_L &
KEYBOARD_PID=$!

now_ns() { date +%s%N; }
# frames_between FROM_NS TO_NS: frames presented in that time.
frames_between() { awk -v from="$1" -v to="$2" '$1 == "S" && $2 >= from && $2 < to {n++} END {print n + 0}' "$WORK/frames.log"; }
# wait_first_frame: waits until the show has presented a frame.
wait_first_frame() {
  local deadline=$((SECONDS + 30))
  until grep -q '^S ' "$WORK/frames.log" 2>/dev/null; do
    kill -0 "$SHOW_PID" 2>/dev/null || fail "the show ended before its first frame: $(cat "$WORK/show.err")"
    [ $SECONDS -lt $deadline ] || fail "no frame within 30 s: $(cat "$WORK/show.err")"
    sleep 0.2
  done
}
show_env=(DISPLAY= LD_PRELOAD="$FRAME_LOG_PRELOAD" AMBRELUNE_FRAME_LOG="$WORK/frames.log")

# --- paced by the output; hidden until the end of the show ------------------
rm -f "$WORK/frames.log"
start_show "${show_env[@]}"
wait_first_frame
sleep 1
from=$(now_ns)
sleep 6
to=$(now_ns)
shown=$(frames_between "$from" "$to")
most=$(awk -v f="$from" -v t="$to" -v hz="$REFRESH_HZ" 'BEGIN {printf "%d", (t - f) / 1e9 * hz + 2}')
((shown <= most)) || fail "$shown frames presented in 6 s on a $REFRESH_HZ Hz output (at most $most)"
((shown > 0)) || fail "no frame presented in 6 s"
pass "paced: $shown frames presented in 6 s on a $REFRESH_HZ Hz output"

workspace 2
hidden_from=$(now_ns)
wait_exit 60
[ "$SHOW_STATUS" -eq 0 ] || fail "hidden, the end of the show gave $SHOW_STATUS: $(cat "$WORK/show.err")"
origin=$(awk '$1 == "T" {print $2; exit}' "$WORK/frames.log")
hidden=$(frames_between "$hidden_from" "$(now_ns)")
length=$(awk -v o="$origin" -v e="$SHOW_ENDED" 'BEGIN {printf "%.1f", e - o / 1e9}')
((hidden > 0)) || fail "no frame presented while hidden"
awk -v s="$length" 'BEGIN {exit !(s >= 42.9 && s <= 47)}' || fail "hidden, the show ended after $length s"
pass "hidden: $hidden frames presented, the show ended with 0 after $length s"
workspace 1

# --- hidden for a while, shown again, then Esc ---------------------------------
rm -f "$WORK/frames.log"
start_show "${show_env[@]}"
wait_first_frame
sleep 2
workspace 2
sleep 3
workspace 1
back=$(now_ns)
sleep 2
again=$(frames_between "$back" "$(now_ns)")
((again > 0)) || fail "no frame presented once shown again"
wtype -k Escape
wait_exit 10
[ "$SHOW_STATUS" -eq 0 ] || fail "Esc after the window was shown again gave $SHOW_STATUS: $(cat "$WORK/show.err")"
pass "shown again: $again frames in 2 s, then Esc ends it with 0"
