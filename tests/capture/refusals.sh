#!/usr/bin/env bash
# Every refusal of the capture tool as one table: exit status 2, a message
# that says what is wrong, and the folder exactly as it was (no file made,
# none changed). Then a capture interrupted with SIGINT leaves nothing.
#   refusals.sh CAPTURE PITCH_STEPS
set -euo pipefail
capture=$1
work=$(mktemp -d /tmp/capture_refusals_XXXXXX)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
cd "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

echo keep > existing.mp4
echo keep > at-00100ms.png
mkdir sub readonly
chmod 555 readonly
printf 'not music\n%.0s' $(seq 100) > words.mp3
snapshot() { find . -mindepth 1 -printf '%p %s %T@\n' | sort; }
before=$(snapshot)

# The folder that cannot be written must be so for the caller: root writes
# anywhere, so as root that case runs as nobody.
as_caller=()
[ "$(id -u)" -ne 0 ] || as_caller=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

# arguments | what the message says
cases=(
  "--bogus out.mp4|unknown option '--bogus'"
  "--fps 0 out.mp4|frame rate '0' is out of range"
  "--fps 241 out.mp4|frame rate '241' is out of range"
  "--fps 2x out.mp4|frame rate '2x' is out of range"
  "--size 3842x2160 out.mp4|size '3842x2160' is out of range"
  "--size 3840x2162 out.mp4|size '3840x2162' is out of range"
  "--size 15x600 out.mp4|size '15x600' is out of range"
  "--size 800 out.mp4|size '800' is out of range"
  "--size 801x600 out.mp4|width and height must be even"
  "--fps|option --fps needs a value"
  "--force=yes out.mp4|option --force takes no value"
  "|no output file given"
  "a.mp4 b.mp4|'b.mp4' is one too many"
  "missing/out.mp4|output folder 'missing' does not exist"
  "existing.mp4/out.mp4|'existing.mp4' is not a folder"
  "existing.mp4|'existing.mp4' exists (--force replaces it)"
  "sub|'sub' is a folder"
  "readonly/out.mp4|output folder 'readonly' cannot be written"
  "--strict --music words.mp3 out.mp4|music 'words.mp3' cannot be decoded"
  "--strict --music nowhere.mp3 out.mp4|music 'nowhere.mp3' cannot be decoded"
  "--stills sub|--stills and --at go together"
  "--at 100|--stills and --at go together"
  "--stills sub --at 43000|moment '43000' is out of range"
  "--stills sub --at 5,,6|moment '' is out of range"
  "--stills sub --at 100 out.mp4|with --stills no video file is written"
  "--stills missing --at 100|output folder 'missing' does not exist"
  "--stills . --at 200,100|'./at-00100ms.png' exists (--force replaces it)"
)
for entry in "${cases[@]}"; do
  arguments=${entry%%|*}
  expected=${entry#*|}
  runner=()
  [[ $arguments == readonly/* ]] && runner=("${as_caller[@]}")
  # shellcheck disable=SC2086  # the arguments are words
  status=0
  message=$("${runner[@]}" "$capture" --size 160x120 $arguments 2>&1 >/dev/null) || status=$?
  [ "$status" = 2 ] || fail "'$arguments': status $status, expected 2 ($message)"
  [[ $message == *"$expected"* ]] || fail "'$arguments': said '$message', expected '$expected'"
  [ "$(snapshot)" = "$before" ] || { fail "'$arguments' changed the folder"; snapshot; }
done

# No GL context (Mesa's drivers not found): the message names the EGL call
# and EGL's own error, and the folder stays as it was.
status=0
message=$(LIBGL_DRIVERS_PATH=/nonexistent "$capture" --size 160x120 --stills sub --at 100 2>&1 >/dev/null) ||
  status=$?
[ "$status" = 1 ] || fail "without Mesa's drivers: status $status, expected 1 ($message)"
[[ $message == *"no offscreen OpenGL context: "*"; eglInitialize: EGL_NOT_INITIALIZED"* ]] ||
  fail "without Mesa's drivers: said '$message', expected the EGL call and its error"
[ "$(snapshot)" = "$before" ] || { fail "the failed context changed the folder"; snapshot; }

# Ctrl-C in the middle of a capture: the unfinished file goes, and so does
# the encoder.
"$capture" --size 160x120 --fps 10 interrupted.mp4 2>interrupt.log &
pid=$!
for _ in $(seq 100); do
  ls -A | grep -q '^\.interrupted\.mp4\..*\.part$' && break
  sleep 0.1
done
sleep 0.5
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[ "$status" = 130 ] || fail "interrupted capture: status $status, expected 130"
rm -f interrupt.log
[ "$(snapshot)" = "$before" ] || { fail "the interrupted capture left files"; snapshot; }
sleep 0.2
! pgrep -f "$work/" >/dev/null || fail "the encoder outlived the interrupted capture"

[ "$failures" = 0 ] || exit 1
echo "PASS"
