#!/usr/bin/env bash
# The GoogleTest suites (the unit and render suites and the capture's own,
# label in_process) built again in build-asan/ under AddressSanitizer and
# UndefinedBehaviorSanitizer, and run there with ctest. Any error, any
# undefined behaviour and any leak fails the stage; allocations that the
# system's libraries keep at exit are named one by one in tests/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

cmake -S . -B build-asan -DAMBRELUNE_SANITIZE=ON >/dev/null
nice cmake --build build-asan -j"$(nproc)" --target in_process_tests

# halt_on_error: the first finding ends the test with a failure status;
# detect_leaks runs LeakSanitizer at every exit.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0

cd build-asan
ctest -L in_process --output-on-failure
