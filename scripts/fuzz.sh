#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for the given number of seconds
# (default 30), seeded from fuzz/<layer>/seeds-<target>/ when that exists.
# Optimised (-O2 -g): unoptimised, the table fuzzer ran about fourteen times
# fewer inputs a second. The code has no assert() that NDEBUG would drop.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUENNET_FUZZ=ON -DQUENNET_TESTS=OFF \
  -DQUENNET_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz
status=0
for target in $(find build-fuzz/fuzz -maxdepth 2 -type f -name 'fuzz_*' -perm -u+x | sort); do
  name=$(basename "$target")
  corpus=$(mktemp -d)
  seeds=$(find fuzz -type d -name "seeds-$name" | head -n 1)
  echo "== $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       "$corpus" ${seeds:+"$seeds"} 2>&1 | tail -n 3; then
    status=1
  fi
  rm -rf "$corpus"
done
exit $status
