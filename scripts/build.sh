#!/usr/bin/env bash
# Configures and builds the project into build/ (warnings are errors).
# With arguments, builds only those targets (the demo needs three programs).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DQUENNET_WERROR=ON >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build --target "$@"
else
  cmake --build build
fi
