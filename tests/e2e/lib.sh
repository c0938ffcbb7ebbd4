# Shared helpers of the end-to-end tests: a private Xvfb, the show started
# in a folder of its own, windows found by title, screen modes, exits.
# Each test script sources this with: the show's executable as $1 and the
# close_request tool as $2 (which the soak scripts go without).
set -euo pipefail

SHOW_EXE=$(readlink -f "$1")
CLOSE_REQUEST=${2:+$(readlink -f "$2")}
WORK=$(mktemp -d)
XVFB_PID=""
SHOW_PID=""

cleanup() {
  [ -n "$SHOW_PID" ] && kill -9 "$SHOW_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

pass() { echo "ok: $*"; }

# start_openbox: a window manager on the current X server (minimise and
# restore need one), ended with the test.
start_openbox() {
  openbox >"$WORK/openbox.log" 2>&1 &
  OPENBOX_PID=$!
  trap 'kill "$OPENBOX_PID" 2>/dev/null || true; cleanup' EXIT
  sleep 1
}

# start_x WIDTHxHEIGHT [XVFB_OPTION ...]: a fresh X server on a free display.
start_x() {
  [ -n "$XVFB_PID" ] && { kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; }
  local fifo="$WORK/displayfd"
  rm -f "$fifo"; mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1}x24" "${@:2}" -noreset -nolisten tcp 3>"$fifo" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local number
  read -r -t 20 number <"$fifo" || fail "Xvfb did not start"
  export DISPLAY=":$number"
  # F1 as one plain level, as a keyboard's F1 key sends it. Newer keymaps
  # (xkb-data 2.48) give it levels reached with Alt, and xdotool then holds
  # Alt around its F1, which the show takes for Alt+F1, a system key.
  xkbcomp -xkb "$DISPLAY" "$WORK/keymap.xkb" 2>/dev/null
  perl -0pi -e 's/key <FK01> \{.*?\};/key <FK01> { [ F1 ] };/s' "$WORK/keymap.xkb"
  xkbcomp "$WORK/keymap.xkb" "$DISPLAY" 2>/dev/null
}

# add_mode WIDTHxHEIGHT: offer one more screen mode through RandR.
add_mode() {
  case "$1" in
    640x480) xrandr --newmode 640x480 25.175 640 656 752 800 480 490 492 525 ;;
    800x600) xrandr --newmode 800x600 40.0 800 840 968 1056 600 601 605 628 ;;
    *) fail "no mode line for $1" ;;
  esac
  xrandr --addmode screen "$1"
}

# current_mode: the screen's size as WIDTHxHEIGHT.
current_mode() { xrandr | head -1 | sed -E 's/.*current ([0-9]+) x ([0-9]+).*/\1x\2/'; }

# wait_until SECONDS WHAT CMD...: runs CMD every 0.1 s until it succeeds;
# fails with WHAT and CMD's last output when SECONDS pass first. A check
# that something does NOT happen keeps its sleep: there is nothing to wait on.
wait_until() {
  local seconds=$1 what=$2 output
  shift 2
  local deadline
  deadline=$(awk -v now="$EPOCHREALTIME" -v s="$seconds" 'BEGIN {printf "%.3f", now + s}')
  while true; do
    output=$("$@" 2>&1) && return 0
    awk -v now="$EPOCHREALTIME" -v end="$deadline" 'BEGIN {exit !(now < end)}' ||
      fail "$what: not so within $seconds s${output:+ ($output)}"
    sleep 0.1
  done
}

# mode_is WIDTHxHEIGHT: succeeds when the screen is at that size, else says
# where it is.
mode_is() {
  local mode
  mode=$(current_mode)
  [ "$mode" = "$1" ] || { echo "the screen is at $mode"; return 1; }
}

# minimised ID: succeeds when the window manager has iconified the window.
minimised() { xprop -id "$1" WM_STATE | grep -q Iconic || { echo "WM_STATE is not Iconic"; return 1; }; }

# window_size_is ID WIDTHxHEIGHT[+X+Y]: succeeds when the window's client
# area has that size (and place, when given), else says what it has.
window_size_is() {
  local geometry
  geometry=$(client_geometry "$1")
  [[ "$2" == *+* ]] || geometry=${geometry%%+*}
  [ "$geometry" = "$2" ] || { echo "the window is $geometry"; return 1; }
}

# start_show [--music FILE] [VAR=value ...] [-- SHOW_ARGUMENT ...]: the show
# in a folder of its own, so it finds a music file only when one is given
# (as but_tonight.mp3); the arguments after -- go to the show itself.
start_show() {
  local run="$WORK/run.$RANDOM" before=() arguments=()
  mkdir -p "$run"
  if [ "${1:-}" = "--music" ]; then cp "$2" "$run/but_tonight.mp3"; shift 2; fi
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do before+=("$1"); shift; done
  [ $# -gt 0 ] && { shift; arguments=("$@"); }
  (cd "$run" && exec env SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "${before[@]}" "$SHOW_EXE" "${arguments[@]}") \
    >"$WORK/show.out" 2>"$WORK/show.err" &
  SHOW_PID=$!
  SHOW_STARTED=$(date +%s.%N)
}

# wait_window TITLE [SECONDS]: prints the id of the visible window with that title.
wait_window() {
  local deadline=$((SECONDS + ${2:-20})) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$SHOW_PID" 2>/dev/null || fail "the show ended before a window titled '$1' appeared: $(cat "$WORK/show.err")"
    sleep 0.2
  done
  fail "no window titled '$1' within ${2:-20} s"
}

# client_geometry ID: "WIDTHxHEIGHT+X+Y" of a window's client area on the screen.
client_geometry() {
  local info
  info=$(xwininfo -id "$1")
  local w h x y
  w=$(awk '/Width:/ {print $2}' <<<"$info")
  h=$(awk '/Height:/ {print $2}' <<<"$info")
  x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
  echo "${w}x${h}+${x}+${y}"
}

# wait_exit [SECONDS]: waits for the show to end; sets SHOW_STATUS and SHOW_ENDED.
wait_exit() {
  local deadline=$((SECONDS + ${1:-10}))
  while kill -0 "$SHOW_PID" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the show did not end within ${1:-10} s"
    sleep 0.1
  done
  SHOW_ENDED=$(date +%s.%N)
  SHOW_STATUS=0
  wait "$SHOW_PID" || SHOW_STATUS=$?
  SHOW_PID=""
}

# key NAME: taps a key in the focused window: press and release back to
# back, as XTEST sends them. A held key would start to repeat after 0.66 s,
# and on a loaded machine even a short hold can last that long.
key() { xdotool key --delay 0 "$1"; }

# screenshot FILE: the whole screen as a PNG.
screenshot() { import -window root "$1"; }

# pictures_differ A B: whether more than 20000 pixels of two screenshots
# differ beyond a 10% fuzz; says how many when they do not. ImageMagick 6
# prints the count as an integer, 7 as a decimal followed by its fraction.
pictures_differ() {
  local difference
  difference=$(compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 || true)
  awk -v n="${difference%% *}" 'BEGIN {exit !(n + 0 > 20000)}' || { echo "$difference pixels differ"; return 1; }
}

# row_means FILE: the mean grey level (0-255) of every pixel row, one per line.
row_means() {
  local height
  height=$(identify -format '%h' "$1")
  convert "$1" -colorspace gray -filter box -resize "1x${height}!" -depth 8 gray:- | od -An -v -tu1 -w1 | tr -d ' '
}

# lit_band_rows FILE: how many of the 286 rows between the bars of a
# 640 x 480 picture are lit; fails unless the top and bottom 94 rows (the
# bars) are black.
lit_band_rows() {
  mapfile -t means < <(row_means "$1")
  [ "${#means[@]}" -eq 480 ] || fail "screenshot has ${#means[@]} rows"
  local row lit=0
  for row in $(seq 0 93) $(seq 386 479); do
    [ "${means[$row]}" -eq 0 ] || fail "row $row is not black (mean ${means[$row]})"
  done
  for row in $(seq 97 382); do
    [ "${means[$row]}" -gt 0 ] && lit=$((lit + 1))
  done
  echo "$lit"
}
