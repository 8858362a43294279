#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, the independent readers,
# the terminal tests under tmux, and a short fuzzing pass.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j2
if [ -x scripts/fuzz.sh ]; then bash scripts/fuzz.sh 30; fi
