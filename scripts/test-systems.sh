#!/usr/bin/env bash
# The systems stage of ./test: the project on the Debian releases beside the
# one it is developed on, each in a chroot that debootstrap makes (minbase)
# from this machine's Debian mirror, tried as a viewer there would:
# - Debian 13 (trixie): ./run (the build, and the show played in Xvfb to its
#   end) and ./test --quick;
# - Debian testing, whose libsdl2-2.0-0 is sdl2-compat over SDL 3: the build,
#   ./test --quick, and the end-to-end suites a viewer meets first: the first
#   window and the fallback question, F1's mode switch and restart with the
#   desktop mode back after every way out, short key taps, minimise and
#   focus, the native Wayland window on Weston, the music and its restart
#   (there).
# A chroot with its tier's packages installed is kept as a tarball in
# /var/cache/ambrelune/systems (AMBRELUNE_SYSTEMS_CACHE), named by its
# release and packages and used for a week; the chroots themselves are
# removed when the stage ends, however it ends. Needs root (asks sudo).
set -euo pipefail
cd -P "$(dirname "$0")/.."
root=$(pwd -P)
if [ "$(id -u)" -ne 0 ]; then exec sudo "$0" "$@"; fi
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v debootstrap >/dev/null || fail "systems stage: debootstrap is not installed (scripts/install-deps.sh installs it)"
command -v zstd >/dev/null || fail "systems stage: zstd is not installed (scripts/install-deps.sh installs it)"

cache=${AMBRELUNE_SYSTEMS_CACHE:-/var/cache/ambrelune/systems}
mkdir -p "$cache"
WORK=$(mktemp -d "${TMPDIR:-/var/tmp}/ambrelune-systems.XXXXXX")
started=$SECONDS
summary=()
mounts=()

# The first Debian archive among apt's sources (deb822 or one-line form).
mirror=$( { awk '/^URIs:/ { for (i = 2; i <= NF; i++) print $i }' /etc/apt/sources.list.d/*.sources
            awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }' \
              /etc/apt/sources.list /etc/apt/sources.list.d/*.list; } 2>/dev/null |
          grep -E '/debian/?$' | head -1 || true)
mirror=${mirror:-http://deb.debian.org/debian}

# --- the chroots' mounts, and their removal on every way out --------------------------
mount_in() { # mount_in DIR ARGUMENT...: mount ARGUMENTS on DIR (last), remembered
  mount "${@:2}" "$1"
  mounts+=("$1")
}
enter() { # enter SYSTEM: /proc, /sys, /dev, a tmpfs /dev/shm and the host's DNS
  local dir=$WORK/$1
  mount_in "$dir/proc" -t proc proc
  mount_in "$dir/sys" --bind -o ro /sys
  mount_in "$dir/dev" --bind /dev
  mount_in "$dir/dev/pts" --bind /dev/pts
  mount_in "$dir/dev/shm" -t tmpfs -o mode=1777 shm
  cp -L /etc/resolv.conf "$dir/etc/resolv.conf"
}
leave() { # every process still inside a chroot ended, every mount undone
  local process i
  for process in /proc/[0-9]*; do
    case $(readlink "$process/root" 2>/dev/null) in "$WORK"/*) kill -9 "${process#/proc/}" 2>/dev/null || true ;; esac
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true
  done
  mounts=()
}
finish() {
  leave
  # Never remove what is still mounted in there (the host's /dev).
  if grep -qF " $WORK/" /proc/self/mounts; then
    echo "systems stage: something is still mounted under $WORK; left in place" >&2
  else
    rm -rf --one-file-system "$WORK"
  fi
}
trap finish EXIT
trap 'exit 130' INT TERM

# inside SYSTEM SECONDS COMMAND: a shell in the chroot, in the tree's copy,
# with nothing of this environment, under a time limit. Once the packages are
# in, steps run in a network namespace of their own (isolate=...): their X
# servers' abstract sockets are then apart from this machine's displays.
isolate=()
inside() {
  timeout --kill-after=10 "$2" "${isolate[@]}" chroot "$WORK/$1" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -c "cd /root/ambrelune && $3"
}

# prepare SYSTEM SUITE TIER: the chroot of SUITE with the tier's packages,
# from the cache or made anew (then cached).
prepare() {
  local name=$1 suite=$2 tier=$3 dir=$WORK/$1 step=$SECONDS key tarball
  key=$(echo "$mirror $suite $(scripts/install-deps.sh "$tier" --print)" | sha256sum | cut -c1-12)
  tarball=$cache/$name-$key.tar.zst
  mkdir -p "$dir"
  if [ -f "$tarball" ] && [ -z "$(find "$tarball" -mtime +6)" ] &&
     tar -C "$dir" --numeric-owner -I zstd -xpf "$tarball" 2>"$WORK/$name.untar.log"; then
    echo "$name: the chroot from the cache ($tarball), $((SECONDS - step)) s"
    return 0
  fi
  rm -rf --one-file-system "$dir" && mkdir -p "$dir"
  echo "$name: debootstrap --variant=minbase $suite from $mirror"
  debootstrap --variant=minbase "$suite" "$dir" "$mirror" >"$WORK/$name.debootstrap.log" 2>&1 ||
    { tail -20 "$WORK/$name.debootstrap.log" >&2; fail "debootstrap of $suite failed"; }
  # A snapshot of testing can serve a Release file past its Valid-Until date.
  echo 'Acquire::Check-Valid-Until "false";' >"$dir/etc/apt/apt.conf.d/80snapshot"
  enter "$name"
  cp scripts/install-deps.sh "$dir/tmp/install-deps.sh"
  mkdir -p "$dir/root/ambrelune"
  inside "$name" 1200 "bash /tmp/install-deps.sh $tier" >"$WORK/$name.install.log" 2>&1 ||
    { tail -30 "$WORK/$name.install.log" >&2; fail "$name: installing the tier $tier failed"; }
  inside "$name" 60 "apt-get clean; rm -rf /var/lib/apt/lists/* /tmp/install-deps.sh"
  leave
  echo "$name: made, with the tier $tier ($(grep -c '^Setting up' "$WORK/$name.install.log") packages)," \
    "$((SECONDS - step)) s"
  rm -f "$cache/$name"-*.tar.zst
  tar -C "$dir" --numeric-owner -I 'zstd -T0 -3' -cpf "$tarball.part" . && mv "$tarball.part" "$tarball"
  echo "$name: cached as $tarball ($(du -h "$tarball" | cut -f1)), $((SECONDS - step)) s in all"
}

# copy_tree SYSTEM: this tree without its build folders and git's, into /root/ambrelune.
copy_tree() {
  mkdir -p "$WORK/$1/root/ambrelune"
  find . -mindepth 1 -maxdepth 1 ! -name .git ! -name dist ! \( -type d -name 'build*' \) -printf '%P\0' |
    tar --null -T - -cf - | tar -C "$WORK/$1/root/ambrelune" -xf -
}

# run_step SYSTEM LABEL SECONDS COMMAND: one step, its output in the log, "ok"
# or "FAILED" kept for the summary; a failure ends the stage after the summary.
failed=false
results=""
run_step() {
  local step=$SECONDS log
  log=$WORK/$1.$(echo "$2" | tr -c 'a-z0-9\n' '_').log
  if inside "$1" "$3" "$4" >"$log" 2>&1; then
    results+=" | $2 ok ($((SECONDS - step)) s$(grep -oE ', 0 tests failed out of [0-9]+' "$log" | sed 's/.*of /, suites: /' || true))"
    echo "$1: $2 ok, $((SECONDS - step)) s"
  else
    results+=" | $2 FAILED"
    echo "$1: $2 FAILED after $((SECONDS - step)) s:" >&2
    tail -60 "$log" >&2
    failed=true
  fi
}

# sdl_underneath SYSTEM: which SDL the show's libsdl2-2.0-0 is.
sdl_underneath() {
  chroot "$WORK/$1" dpkg-query -W -f='${source:Package} ${Version}' libsdl2-2.0-0
  chroot "$WORK/$1" dpkg-query -W -f='${Status} ${Version}' libsdl3-0 2>/dev/null |
    sed -n 's/^install ok installed / over SDL /p' || true
}

# --- Debian 13 ----------------------------------------------------------------------------
prepare debian13 trixie unit
copy_tree debian13
enter debian13
results=""
isolate=(unshare --net)
run_step debian13 "./run" 900 "./run"
run_step debian13 "./test --quick" 900 "./test --quick"
isolate=()
summary+=("Debian 13 (trixie), $(sdl_underneath debian13)$results")
leave
rm -rf --one-file-system "${WORK:?}/debian13"

# --- Debian testing: the show on SDL 3 through sdl2-compat ------------------------------
suites='^e2e_(window_and_keys|display_modes|key_taps|minimise|wayland)$'
prepare testing testing e2e
copy_tree testing
enter testing
results=""
[ "$(chroot "$WORK/testing" dpkg-query -W -f='${source:Package}' libsdl2-2.0-0)" = sdl2-compat ] ||
  fail "Debian testing's libsdl2-2.0-0 is no longer sdl2-compat: $(sdl_underneath testing)"
isolate=(unshare --net)
run_step testing "./run" 900 "./run"
run_step testing "./test --quick" 900 "./test --quick"
run_step testing "e2e suites" 1500 \
  "cmake --build build -j2 --target ambrelune close_request && cd build && ctest -R '$suites' --output-on-failure"
isolate=()
summary+=("Debian testing, $(sdl_underneath testing)$results")
grep -E '^ *[0-9]+/[0-9]+ Test' "$WORK/testing.e2e_suites.log" | sed 's/^/    /' >"$WORK/suites.txt" || true
leave

echo
echo "== Systems stage: what ran where ($((SECONDS - started)) s) =="
for line in "${summary[@]}"; do echo "  $line"; done
echo "  Debian testing's end-to-end suites:"
cat "$WORK/suites.txt"
$failed && fail "systems stage: a step failed (above)"
echo "ok: the systems stage passed"
