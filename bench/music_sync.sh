#!/usr/bin/env bash
# The table of music against picture, as tests/e2e/music_sync.sh measures
# it, without holding its bounds and with as many cold starts as asked:
# per sound server and SDL driver, quiet and under a load of two busy
# processes, the median of the moment each phase's burst left the sink
# minus the swap of the phase's first frame (ms; positive: the sound after
# the picture).
#
#   bench/music_sync.sh SHOW_EXE SWAP_PRELOAD [STARTS] [KEEP_FOLDER]
#
# SHOW_EXE is any build's ambrelune (an older one gives the "before" side of
# a table); SWAP_PRELOAD is libswap_picture_preload.so of this build
# (build/tests/). STARTS cold starts per configuration (3), each one
# restarted by F1; every run's logs are kept in KEEP_FOLDER when given.
# SYNC_CONFIGS, SYNC_LOADED_CONFIGS and SYNC_LOADS choose as in the test.
set -euo pipefail
if [ $# -lt 2 ] || [ "${1:-}" = "--help" ]; then
  echo "usage: $0 SHOW_EXE SWAP_PRELOAD [STARTS] [KEEP_FOLDER]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
uptime
SYNC_CHECK=0 SYNC_STARTS="${3:-3}" SYNC_KEEP="${4:-}" \
  bash "$here/../tests/e2e/music_sync.sh" "$1" /dev/null "$2"
uptime
