#!/usr/bin/env bash
# The running show on a Wayland desktop against X11, side by side in one
# run of the same build: each phase's median frame time (wall clock and CPU
# time per frame) of the native Wayland show fullscreen at 1920x1080 (its
# 640x480 mode emulated and scaled to the screen) and of the show on X11 at
# a real 640x480 screen, and their ratio. The two shows run one after the
# other, alternating ROUNDS times (default 1), so a change in the machine's
# load weighs on both. A benchmark: it reports, and fails on nothing.
#
#   bench/wayland_compare.sh SHOW_EXE PRELOAD_LIB [ROUNDS]
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 SHOW_EXE PRELOAD_LIB [ROUNDS]" >&2
  exit 2
fi
here=$(dirname "$(readlink -f "$0")")
rounds=${3:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for round in $(seq "$rounds"); do
  "$here/show_timing.sh" "$1" "$2" >"$work/x11.$round"
  "$here/show_timing.sh" "$1" "$2" --wayland >"$work/wayland.$round"
done

# The median over the rounds of each phase's median.
cat "$work"/x11.* | sed 's/^show /x11 /' >"$work/all"
cat "$work"/wayland.* | sed 's/^show /wayland /' >>"$work/all"
awk '
  function median(list,    n, i, j, t, a) {
    n = split(list, a, " ")
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  $2 ~ /^phase[1-5]$/ {
    for (f = 3; f <= NF; ++f) {
      split($f, kv, "=")
      if (kv[1] == "median_ms") wall[$1, $2] = wall[$1, $2] " " kv[2]
      if (kv[1] == "cpu_median_ms") cpu[$1, $2] = cpu[$1, $2] " " kv[2]
    }
  }
  END {
    printf "%-7s %14s %14s %7s %14s %14s %7s\n", "phase", "x11_640_ms", "wayland_ms", "ratio", "x11_cpu_ms", "wayland_cpu_ms", "ratio"
    for (p = 1; p <= 5; ++p) {
      ph = "phase" p
      xw = median(wall["x11", ph]); ww = median(wall["wayland", ph])
      xc = median(cpu["x11", ph]); wc = median(cpu["wayland", ph])
      printf "%-7s %14.1f %14.1f %7.2f %14.1f %14.1f %7.2f\n", ph, xw, ww, ww / xw, xc, wc, wc / xc
      printf "bench wayland_vs_x11 %s x11_median_ms=%.1f wayland_median_ms=%.1f ratio=%.2f cpu_ratio=%.2f\n", ph, xw, ww, ww / xw, wc / xc > "/dev/stderr"
    }
  }' "$work/all" 2>&1
