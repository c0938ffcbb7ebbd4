#!/usr/bin/env bash
# Side-by-side frame times of two builds on this machine, in one run: the
# two render_bench executables take turns, round after round, so a change in
# the machine's load weighs on both alike. Prints, per case and size, the
# median over the rounds of each build's median and 90th percentile, and the
# ratio THIS / OTHER; where both builds print it, also the median CPU time
# per frame of the whole process (all the renderer's threads), which a busy
# machine disturbs far less than the wall clock. Each run's median is one sample: with few frames per
# run and many rounds, the figures follow the machine's load evenly for both.
# A benchmark, not a test: it fails on no figure.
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

# "bench CASE SIZE median_ms=M p90_ms=P" lines (and "ms=M" for a single
# figure) become "build case size median p90" records.
for build in other this; do
  for round in $(seq "$rounds"); do
    awk -v build="$build" '
      # Older builds give their start-up only in each size heading.
      /^[0-9]+x[0-9]+, .*start-up/ {
        size = $1; sub(",", "", size)
        for (i = 1; i <= NF; ++i) if ($(i + 1) == "ms") heading[size] = $i
      }
      /^bench / && $4 ~ /^ms=/ { split($4, m, "="); print build, $2, $3, m[2], m[2], "-", "-"; next }
      /^bench / {
        if ($2 == "startup") hasStartUpLine[$3] = 1
        split($4, m, "="); split($5, p, "=")
        cm = "-"; cp = "-"
        if ($6 ~ /^cpu_median_ms=/) { split($6, a, "="); split($7, b, "="); cm = a[2]; cp = b[2] }
        print build, $2, $3, m[2], p[2], cm, cp
      }
      END { for (size in heading) if (!(size in hasStartUpLine)) print build, "startup", size, heading[size], heading[size], "-", "-" }' "$out/$build.$round"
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
    if ($6 != "-") cpu[$1, key] = cpu[$1, key] " " $6
  }
  END {
    printf "%-14s %-8s %11s %11s %7s %11s %11s %7s %9s %9s %7s\n", "case", "size", "other_med", "this_med", "ratio", "other_p90", "this_p90", "ratio", "other_cpu", "this_cpu", "ratio"
    for (k = 1; k <= count; ++k) {
      key = order[k]; split(key, part, " ")
      om = median(med["other", key]); tm = median(med["this", key])
      op = median(p90["other", key]); tp = median(p90["this", key])
      line = sprintf("%-14s %-8s %11.2f %11.2f %7.2f %11.2f %11.2f %7.2f", part[1], part[2], om, tm, (om > 0 ? tm / om : 0), op, tp, (op > 0 ? tp / op : 0))
      if ((("other", key) in cpu) && (("this", key) in cpu)) {
        oc = median(cpu["other", key]); tc = median(cpu["this", key])
        line = line sprintf(" %9.2f %9.2f %7.2f", oc, tc, (oc > 0 ? tc / oc : 0))
      }
      print line
    }
  }' "$out/records"
