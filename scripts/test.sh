#!/usr/bin/env bash
# Builds everything and runs every test: the formatting check, unit tests, the
# independent readers, the terminal tests under tmux, the whole suite again
# built with clang under the sanitizers, the tests that run threads under
# ThreadSanitizer, and a short fuzzing pass.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check-format.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j2
bash scripts/sanitize.sh
bash scripts/tsan.sh
bash scripts/fuzz.sh 30
