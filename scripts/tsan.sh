#!/usr/bin/env bash
# Builds the test programs that run code on more than one thread with clang
# under ThreadSanitizer into build-tsan/, and runs them: the check's scan (the
# directory workers and the ordered writer), the library's recorder and its
# tidying after a commit, whole checks run in process, and the helper threads
# kept off the stop signals. The first report ends the test program that made
# it (halt_on_error) and fails this script.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The tests are listed when they run rather than after each link, so that a
# build never starts a program before the check below has chosen how to run it.
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DQUENNET_WERROR=ON -DQUENNET_TSAN=ON \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST "${launcher[@]}" >/dev/null
cmake --build build-tsan --target catalog_tests platform_tests

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
# ThreadSanitizer's runtime refuses to start where the kernel places mappings
# inside its shadow memory (many bits of mmap randomness); such a kernel runs
# the tests with that randomness turned off.
run=()
if ! build-tsan/tests/platform/platform_tests --gtest_list_tests >/dev/null 2>&1; then
  run=(setarch "$(uname -m)" -R)
fi

# Each program runs in its own build folder, where CTest would run it.
in_folder() {
  local folder=$1
  shift
  (cd "build-tsan/tests/$folder" && "${run[@]}" "$@")
}
in_folder platform ./platform_tests --gtest_filter='ThreadSignals*' --gtest_brief=1
# Every check of the catalog tests starts the scan's workers and the recorder.
in_folder catalog ./catalog_tests --gtest_brief=1
# The hand-overs between the threads again, a race showing only in some
# interleavings.
in_folder catalog ./catalog_tests --gtest_brief=1 --gtest_repeat=3 \
  --gtest_filter='ScanFeed*:ScanBatchQueue*:LibraryScanRecorder*:CheckLibrary*'
echo "ThreadSanitizer: no reports"
