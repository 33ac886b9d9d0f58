#!/usr/bin/env bash
# Checks the sources (clang-format clean, GL only inside engine/), builds everything and runs every
# test, headless: a normal build (warnings are errors), its tests one by one with ctest and each
# test binary once whole with its tests shuffled, the game built for the browser and played in
# headless Chromium, then an AddressSanitizer + UndefinedBehaviorSanitizer Debug build, which
# also compiles the GL error checks in (every wrapped GL call is checked, and a GL error fails the
# test), then a short fuzzing run of the loaders. JIGSAW_QUICK=1 runs the source checks and the
# normal build only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test

echo "== source checks"
bash tools/check_format.sh
bash tools/check_layers.sh
gl_outside=$(git grep -lE '#include [<"](GLES|GL/|EGL|engine/render/GL\.h)' -- ':!engine' || true)
if [ -n "$gl_outside" ]; then
  echo "GL is the engine's business; these include it:" $gl_outside
  exit 1
fi

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy JIGSAW_LOG=warning
jobs=${JIGSAW_JOBS:-$(nproc)}

echo "== normal build"
cmake -S . -B build-ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJIGSAW_WERROR=ON >/dev/null
cmake --build build-ci -j"$jobs"
ctest --test-dir build-ci --output-on-failure -j"$jobs" --timeout 300
# CI runs the same order every time (the seed is in the log); elsewhere each run tries another.
if [ "${CI:-}" = true ]; then seed=${JIGSAW_SHUFFLE_SEED:-1}; else seed=${JIGSAW_SHUFFLE_SEED:-$((RANDOM + 1))}; fi
bash tools/run_shuffled.sh build-ci "$seed" "$jobs"

# The game built for the browser and played there by touch in headless Chromium (JIGSAW_WEB=0
# leaves it out; the quick run leaves it out unless JIGSAW_WEB=1). The four libraries are built
# for the web once and kept in a cache folder (see tools/web.sh).
if [ "${JIGSAW_WEB:-$([ "${JIGSAW_QUICK:-0}" = 1 ] && echo 0 || echo 1)}" = 1 ]; then
  echo "== browser build and tests"
  web_started=$(date +%s)
  JIGSAW_JOBS=$jobs bash tools/web.sh --build-only
  python3 tests/web/browser_test.py build-web/site build-ci/desktop/jigsaw \
    build-ci/tests/web/plan_drags --shots build-web/shots
  echo "browser build and tests: $(($(date +%s) - web_started)) s"
fi

if [ "${JIGSAW_QUICK:-0}" = 1 ]; then exit 0; fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build, GL checks compiled in"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DJIGSAW_SANITIZE=ON \
  -DJIGSAW_WERROR=ON -DJIGSAW_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
grep -q ENGINE_GL_CHECKS build-asan/compile_commands.json || { echo "the Debug build lost ENGINE_GL_CHECKS"; exit 1; }
# The suppressions name only what the GL driver keeps; the LeakCheck tests show that a leak of
# ours is still reported with them.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600

if [ -f fuzz/run.sh ]; then
  echo "== fuzzing the loaders"
  bash fuzz/run.sh "${JIGSAW_FUZZ_SECONDS:-30}"
fi
