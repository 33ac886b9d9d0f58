#!/usr/bin/env bash
# Builds everything and runs every test, headless: a normal build (warnings are errors), then an
# AddressSanitizer + UndefinedBehaviorSanitizer build, then a short fuzzing run of the loaders.
# JIGSAW_QUICK=1 runs the normal build only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy JIGSAW_LOG=warning
jobs=$(nproc)

echo "== normal build"
cmake -S . -B build-ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJIGSAW_WERROR=ON >/dev/null
cmake --build build-ci -j"$jobs"
ctest --test-dir build-ci --output-on-failure -j"$jobs" --timeout 300

if [ "${JIGSAW_QUICK:-0}" = 1 ]; then exit 0; fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DJIGSAW_SANITIZE=ON \
  -DJIGSAW_WERROR=ON -DJIGSAW_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
# Leaks inside Mesa, LLVM and SDL are theirs; the file names only those libraries.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600

if [ -f fuzz/run.sh ]; then
  echo "== fuzzing the loaders"
  bash fuzz/run.sh "${JIGSAW_FUZZ_SECONDS:-60}"
fi
