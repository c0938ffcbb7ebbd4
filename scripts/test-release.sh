#!/usr/bin/env bash
# The release stage of ./test: ./release of this checkout's commit, and its
# files tried as a viewer would:
# - ./release refuses a work folder it did not make (and leaves it as it
#   is), and a checkout with uncommitted changes; it works through a
#   symlink to the checkout;
# - the source tarball is git's archive of the commit (it names the commit)
#   and holds exactly the commit's files; ./release built everything from
#   it, unpacked into an empty folder, and that tree now builds and passes
#   the unit and render suites;
# - every file carries the version of project(): the package, the exe and
#   the installer (version information), the page;
# - the Windows installer and zip under Wine (tests/release/windows_release.sh);
# - the web zip served from 127.0.0.1 in headless Chromium
#   (tests/release/web_zip_test.py);
# - a second ./release into another folder, at another depth, gives the same
#   SHA256SUMS: the release reproduces.
# The release is made from a clone of the commit checked out, so that the
# uncommitted work of a developer who runs ./test neither stops it nor goes
# into it (./release refuses such a checkout). A checkout where the stage
# cannot run (no git, or git does not take this folder for its checkout)
# fails it. Only a tree that is no checkout at all (no .git: an unpacked
# source tarball, which holds no commit to release) does not run it, and
# says so.
set -euo pipefail
cd -P "$(dirname "$0")/.."
root=$(pwd -P)
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }
took() { echo "  ($(($SECONDS - $1)) s)"; }
if [ ! -e .git ]; then
  echo "**** Release stage NOT RUN: $root is no git checkout (no .git; an unpacked source tarball?)," \
    "and a release is made of a commit ****"
  exit 0
fi
command -v git >/dev/null || fail "release stage: git is not installed (scripts/install-deps.sh installs it)"
git rev-parse --verify -q HEAD >/dev/null || fail "release stage: git finds no commit in $root"
[ "$(realpath "$(git rev-parse --show-toplevel)")" = "$root" ] ||
  fail "release stage: git takes $(git rev-parse --show-toplevel), not $root, for the checkout"
started=$SECONDS
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
commit=$(git rev-parse HEAD)
git clone -q --shared --no-checkout "$(git rev-parse --path-format=absolute --git-common-dir)" "$WORK/checkout"
git -C "$WORK/checkout" checkout -q --detach "$commit"
cd "$WORK/checkout"
# The checkout as a user may reach it: through a symlink.
ln -s "$WORK/checkout" "$WORK/link"

# release NAME WORK DIST: ./release through the symlink, its output kept in NAME.log.
release() {
  "$WORK/link/release" --work "$2" "$3" >"$WORK/$1.log" 2>&1 ||
    { tail -40 "$WORK/$1.log" >&2; fail "./release ($1) failed"; }
  grep -E '^== |^Released' "$WORK/$1.log"
}

# --- what ./release refuses ------------------------------------------------------------
# A work folder it did not make, with something in it: status 2, untouched.
mkdir -p "$WORK/yours"
echo "not the release's" >"$WORK/yours/notes.txt"
status=0
./release --work "$WORK/yours" "$WORK/yours-dist" >"$WORK/refused.log" 2>&1 || status=$?
[ "$status" -eq 2 ] || { cat "$WORK/refused.log" >&2; fail "./release --work on a folder of the user's ended with $status, not 2"; }
[ "$(cat "$WORK/yours/notes.txt" 2>/dev/null)" = "not the release's" ] || fail "./release --work deleted the user's folder"
grep -q "was not made by ./release" "$WORK/refused.log" || fail "no reason for the refusal: $(cat "$WORK/refused.log")"
# Uncommitted changes to a tracked file, through a symlink to the checkout:
# refused for the changes (not taken for "not a git checkout"), nothing made.
echo "an uncommitted line" >>README.md
status=0
"$WORK/link/release" --work "$WORK/dirty/work" "$WORK/dirty/dist" >"$WORK/dirty.log" 2>&1 || status=$?
git checkout -q README.md
[ "$status" -ne 0 ] || fail "./release made a release of a checkout with uncommitted changes"
grep -q "uncommitted changes" "$WORK/dirty.log" || fail "a changed checkout through a symlink: $(cat "$WORK/dirty.log")"
[ ! -e "$WORK/dirty/dist" ] || fail "./release of a changed checkout made $(ls "$WORK/dirty/dist")"
pass "./release refuses a folder it did not make (left as it was) and uncommitted changes (through a symlink)"

version=$(sed -n 's/^project(Ambrelune VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
name=ambrelune-$version
one=$WORK/one
step=$SECONDS
release first "$one/work" "$one/dist"
took $step
dist=$one/dist

# --- the source tarball ------------------------------------------------------------
[ "$(gzip -dc "$dist/$name.tar.gz" | git get-tar-commit-id)" = "$commit" ] ||
  fail "the tarball is not git's archive of commit $commit"
tar -tzf "$dist/$name.tar.gz" | grep -v '/$' | sed "s,^$name/,," >"$WORK/tarball.list"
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
pass "the tarball is git's archive of $(git rev-parse --short HEAD) with its $(wc -l <"$WORK/tarball.list") files; its tree builds and passes" \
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
