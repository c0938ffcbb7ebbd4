#!/usr/bin/env bash
# Fuzzes the bitmap parser (scene/bitmap_image.cpp) with libFuzzer under
# AddressSanitizer and UBSan: first the eight pictures of assets/ as they are,
# then SECONDS (default 30) of mutations seeded from them. Inputs that reach
# new code are kept in build-fuzz/corpus for the next run; an input that
# crashes is written to build-fuzz/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  -h|--help)
    echo "usage: scripts/test-fuzz.sh [SECONDS]   (default 30)"
    exit 0 ;;
esac
seconds=${1:-30}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: scripts/test-fuzz.sh [SECONDS]" >&2; exit 2; }

out=build-fuzz
fuzzer=$out/bitmap_image_fuzz
mkdir -p "$out/corpus" "$out/seeds"
# Built by CMake (tests/fuzz/CMakeLists.txt) with Debian's clang, whose
# libFuzzer the target links.
cmake -S tests/fuzz -B "$out" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$out" >/dev/null

# The pictures whole, as the show embeds them: every row of each is read
# under ASan (that they parse at all is checked by pictures_test).
"$fuzzer" assets/*.bmp >"$out/pictures.log" 2>&1 || { cat "$out/pictures.log"; exit 1; }

# Whole pictures are 0.8 to 1.4 MB, and mutations spread over that many bytes
# run some hundred times a second and seldom touch the header. The seeds are
# the same files cut to their bottom two rows, with the file size and the
# height fields saying so: a few kilobytes that the parser accepts, whose
# every byte except the pixels steers it.
u32_at() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
le32() {
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) \
    $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}
rows=2
for picture in assets/*.bmp; do
  offset=$(u32_at "$picture" 10)
  width=$(u32_at "$picture" 18)
  size=$((offset + rows * ((width * 3 + 3) & ~3)))
  {
    head -c 2 "$picture"                       # "BM"
    le32 "$size"                               # file size
    head -c 22 "$picture" | tail -c +7         # reserved, pixel offset, header size, width
    le32 "$rows"                               # height
    head -c "$offset" "$picture" | tail -c +27 # planes, bits per pixel, compression, ...
    head -c "$size" "$picture" | tail -c +$((offset + 1))
  } >"$out/seeds/$(basename "$picture")"
done

# -max_len: room for seeds of up to 8 KB and for inputs somewhat longer.
if ! "$fuzzer" -max_total_time="$seconds" -max_len=16384 -use_value_profile=1 \
     -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus" "$out/seeds" >"$out/fuzz.log" 2>&1; then
  tail -60 "$out/fuzz.log"
  echo "FAIL: the bitmap parser fuzzer found a fault; the input is in $out/ (see $out/fuzz.log)" >&2
  exit 1
fi
runs=$(awk '/stat::number_of_executed_units/ {print $NF}' "$out/fuzz.log")
echo "ok: bitmap parser fuzzed for $seconds s, $runs inputs, corpus of $(ls "$out/corpus" | wc -l) in $out/corpus"
