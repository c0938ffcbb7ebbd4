#!/usr/bin/env bash
# The release stage of ./test: ./release of this checkout, and its files
# tried as a viewer would:
# - the source tarball holds exactly the files git tracks; ./release built
#   everything from it, unpacked into an empty folder, and that tree now
#   builds and passes the unit and render suites;
# - every file carries the version of project(): the package, the exe and
#   the installer (version information), the page;
# - the Windows installer and zip under Wine (tests/release/windows_release.sh);
# - the web zip served from 127.0.0.1 in headless Chromium
#   (tests/release/web_zip_test.py);
# - a second ./release into another folder, at another depth, gives the same
#   SHA256SUMS: the release reproduces.
# Skipped outside a git checkout (an unpacked source tarball), where
# ./release cannot run.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git rev-parse --verify -q HEAD >/dev/null 2>&1 || [ "$(git rev-parse --show-toplevel)" != "$(pwd)" ]; then
  echo "Release stage skipped: not a git checkout"
  exit 0
fi
started=$SECONDS
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }
took() { echo "  ($(($SECONDS - $1)) s)"; }

# release NAME WORK DIST: ./release, its output kept in NAME.log.
release() {
  ./release --work "$2" "$3" >"$WORK/$1.log" 2>&1 || { tail -40 "$WORK/$1.log" >&2; fail "./release ($1) failed"; }
  grep -E '^== |^Released' "$WORK/$1.log"
}

version=$(sed -n 's/^project(Ambrelune VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
name=ambrelune-$version
one=$WORK/one
step=$SECONDS
release first "$one/work" "$one/dist"
took $step
dist=$one/dist

# --- the source tarball ------------------------------------------------------------
tar -tzf "$dist/$name.tar.gz" | sed "s,^$name/,," >"$WORK/tarball.list"
git ls-files >"$WORK/tracked.list"
diff "$WORK/tracked.list" "$WORK/tarball.list" >&2 || fail "the tarball does not hold exactly the tracked files"
step=$SECONDS
tree=$one/work/linux
cmake -DBUILD_TESTING=ON "$tree" >/dev/null
cmake --build "$tree" -j"$(nproc)" --target in_process_tests >"$WORK/unit.log" 2>&1 \
  || { tail -30 "$WORK/unit.log" >&2; fail "the unit suites do not build from the tarball"; }
(cd "$tree" && ctest -L in_process --output-on-failure) >"$WORK/ctest.log" 2>&1 \
  || { tail -40 "$WORK/ctest.log" >&2; fail "the unit suites fail in the tarball's build"; }
suites=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$WORK/ctest.log")
pass "the tarball holds the $(wc -l <"$WORK/tarball.list") tracked files; its tree builds and passes" \
  "the ${suites:-?} unit and render suites"
took $step

# --- one version everywhere -----------------------------------------------------------
# product_version FILE: the ProductVersion string of a Windows executable's
# version information (UTF-16 in the file).
product_version() { strings -el "$1" | grep -A1 -x ProductVersion | sed -n 2p; }
unzip -q -d "$WORK/win64" "$dist/$name-win64.zip"
[ "$(dpkg-deb -f "$dist/ambrelune_${version}_amd64.deb" Version)" = "$version" ] || fail "the package's version"
[ "$(product_version "$WORK/win64/ambrelune.exe")" = "$version" ] || fail "the exe's version information"
[ "$(product_version "$dist/$name-win64-setup.exe")" = "$version" ] || fail "the installer's version information"
grep -q $'\r$' "$WORK/win64/README.txt" || fail "README.txt has not Windows line endings"
pass "version $version in the package, the exe and the installer; README.txt with CR LF"

# --- tried as a viewer would ------------------------------------------------------------
step=$SECONDS
timeout --kill-after=10 300 bash tests/release/windows_release.sh "$dist" "$version"
took $step
step=$SECONDS
timeout --kill-after=10 180 /usr/bin/python3 tests/release/web_zip_test.py "$dist/$name-web.zip" "$version"
took $step

# --- the second run: same sums --------------------------------------------------------
step=$SECONDS
two=$WORK/second/run/at/another/depth
release second "$two/work" "$two/dist"
took $step
if ! diff "$dist/SHA256SUMS" "$two/dist/SHA256SUMS" >&2; then
  for file in $(awk '{print $2}' "$dist/SHA256SUMS"); do
    cmp "$dist/$file" "$two/dist/$file" >&2 || true
  done
  fail "a second ./release in another folder gave other files"
fi
pass "a second ./release in another folder gives the same SHA256SUMS"
echo "Release stage: $((SECONDS - started)) s"
