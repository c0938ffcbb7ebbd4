# Xorg with the dummy video driver (dummy_xorg.conf), for the suites that
# need real RandR outputs: sourced after lib.sh. The server is Debian's
# binary itself, not the /usr/bin/Xorg wrapper, so it runs as root without
# a console and without logind; it still takes a free virtual terminal.
XORG_PID=""
trap '[ -n "$XORG_PID" ] && { kill "$XORG_PID" 2>/dev/null; wait "$XORG_PID" 2>/dev/null; }; cleanup' EXIT

# start_xorg: the server on a free display, its screen 1920 x 1080 on
# DUMMY0; exports DISPLAY. Fails, saying why, when it cannot start.
start_xorg() {
  local xorg=/usr/lib/xorg/Xorg fifo="$WORK/xorg.displayfd" number
  [ -x "$xorg" ] || fail "cannot start Xorg: no $xorg (package xserver-xorg-core)"
  [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    fail "cannot start Xorg: no dummy video driver (package xserver-xorg-video-dummy)"
  mkdir -p "$WORK/xorg.conf.d"
  rm -f "$fifo"; mkfifo "$fifo"
  "$xorg" -config "$(dirname "${BASH_SOURCE[0]}")/dummy_xorg.conf" -configdir "$WORK/xorg.conf.d" \
    -noreset -nolisten tcp -logfile "$WORK/xorg.log" -displayfd 3 3>"$fifo" >"$WORK/xorg.out" 2>&1 &
  XORG_PID=$!
  if ! read -r -t 30 number <"$fifo"; then
    fail "cannot start Xorg with the dummy driver: $(grep -h -E '\(EE\)|Fatal' "$WORK/xorg.out" "$WORK/xorg.log" 2>/dev/null |
      grep -v -E 'dbus|Failed to load module|No input driver' | tail -3 | tr '\n' ' ')"
  fi
  export DISPLAY=":$number"
}
