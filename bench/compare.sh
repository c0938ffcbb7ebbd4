#!/usr/bin/env bash
# Side-by-side frame times of two builds on this machine, in one run: the
# two render_bench executables take turns, round after round, so a change in
# the machine's load weighs on both alike. Prints, per case and size, the
# median over the rounds of each build's median and 90th percentile, and the
# ratio THIS / OTHER. A benchmark, not a test: it fails on no figure.
#
#   bench/compare.sh OTHER_RENDER_BENCH THIS_RENDER_BENCH [ROUNDS [FRAMES]]
#
# ROUNDS (default 3) runs of each, FRAMES (default 40) frames per case each.
set -euo pipefail

if [ $# -lt 2 ] || [ "${1:-}" = "--help" ]; then
  echo "usage: $0 OTHER_RENDER_BENCH THIS_RENDER_BENCH [ROUNDS [FRAMES]]" >&2
  exit 2
fi
other=$1 this=$2 rounds=${3:-3} frames=${4:-40}
for exe in "$other" "$this"; do
  [ -x "$exe" ] || { echo "not an executable: $exe" >&2; exit 2; }
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for round in $(seq "$rounds"); do
  for build in other this; do
    exe=$other; [ "$build" = this ] && exe=$this
    echo "round $round/$rounds: $build ($exe)" >&2
    "$exe" --frames "$frames" >"$out/$build.$round"
  done
done

# "bench CASE SIZE median_ms=M p90_ms=P" lines, and the start-up from each
# size's heading, become "build case size median p90" records.
for build in other this; do
  for round in $(seq "$rounds"); do
    awk -v build="$build" '
      /^[0-9]+x[0-9]+, .*start-up/ {
        size = $1; sub(",", "", size)
        for (i = 1; i <= NF; ++i) if ($(i + 1) == "ms") ms = $i
        print build, "startup", size, ms, ms
      }
      /^bench / {
        split($4, m, "="); split($5, p, "=")
        print build, $2, $3, m[2], p[2]
      }' "$out/$build.$round"
  done
done >"$out/records"

awk '
  function median(list, n,    i, j, t, a) {
    n = split(list, a, " ")
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  {
    key = $2 " " $3
    if (!(key in seen)) { seen[key] = 1; order[++count] = key }
    med[$1, key] = med[$1, key] " " $4
    p90[$1, key] = p90[$1, key] " " $5
  }
  END {
    printf "%-14s %-8s %11s %11s %7s %11s %11s %7s\n", "case", "size", "other_med", "this_med", "ratio", "other_p90", "this_p90", "ratio"
    for (k = 1; k <= count; ++k) {
      key = order[k]; split(key, part, " ")
      om = median(med["other", key]); tm = median(med["this", key])
      op = median(p90["other", key]); tp = median(p90["this", key])
      printf "%-14s %-8s %11.2f %11.2f %7.2f %11.2f %11.2f %7.2f\n", part[1], part[2], om, tm, (om > 0 ? tm / om : 0), op, tp, (op > 0 ? tp / op : 0)
    }
  }' "$out/records"
