#!/usr/bin/env bash
# The Windows stage of ./test: cross-builds ambrelune.exe with mingw-w64
# (into build-win64/, like ./build-windows) and tries it under Wine in a
# private X server with a private Wine prefix (tests/e2e/windows_smoke.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
cmake --preset windows >/dev/null
cmake --build build-win64 -j"$(nproc)" --target ambrelune
echo "Windows build: $((SECONDS - started)) s"
# The X11 tool that sends a close request as a window manager would: the
# native build's target (the suites' tree, which ./test has configured).
cmake --build build --target close_request >/dev/null
timeout --kill-after=10 150 bash tests/e2e/windows_smoke.sh \
  build-win64/show/ambrelune.exe build-win64/wineprefix build/tests/close_request
echo "Windows stage: $((SECONDS - started)) s"
