#!/usr/bin/env bash
# Builds everything with clang, warnings as errors, under AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/, and runs the whole CTest suite
# there. A sanitizer report fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DQUENNET_WERROR=ON -DQUENNET_SANITIZE=ON >/dev/null
cmake --build build-asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j2
