#!/usr/bin/env bash
# Checks the sources (clang-format clean, GL only inside engine/), builds everything and runs every
# test, headless: a normal build (warnings are errors), each of its test binaries once whole with
# its tests shuffled (and ctest for the tests that are no test binary), the game built for the
# browser and played in headless Chromium (while the next build runs), then an AddressSanitizer +
# UndefinedBehaviorSanitizer Debug build, which also compiles the GL error checks in (every
# wrapped GL call is checked, and a GL error fails the test), its tests one by one with ctest,
# then a short fuzzing run of the loaders. JIGSAW_QUICK=1 runs the source checks and the normal build only.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step's wall time and the CPU time (user + system) of what it ran, printed at the end (also
# when a step fails), so that a slow run shows where its time went.
step_name="" step_wall=0 step_cpu=0 step_lines=() run_started=$(date +%s) browser_pid=""
packages_pid=""
times_file=$(mktemp)
# Sets cpu_now to the CPU seconds of the finished children so far (`times` run by this shell: in a
# subshell it would count only the subshell's own children).
children_cpu() {
  times >"$times_file"
  cpu_now=$(sed -n 2p "$times_file" | tr 'ms' '  ' | awk '{print $1 * 60 + $2 + $3 * 60 + $4}')
}
end_step() {
  [ -n "$step_name" ] || return 0
  children_cpu
  step_lines+=("$(printf '%6d s wall %7.0f s cpu  %s' $(($(date +%s) - step_wall)) \
    "$(awk -v a="$cpu_now" -v b="$step_cpu" 'BEGIN{print a - b}')" "$step_name")")
  step_name=""
}
step() {
  end_step
  echo "== $1"
  children_cpu
  step_name=$1 step_wall=$(date +%s) step_cpu=$cpu_now
}
print_steps() {
  local rc=$?
  # A package install still running (the build failed) is let finish: dpkg is not stopped midway.
  [ -z "$packages_pid" ] || wait "$packages_pid" 2>/dev/null || true
  # Browser tests still running in the background (a step before them failed) are stopped, with
  # the browsers they started (their own process group).
  if [ -n "$browser_pid" ]; then
    kill -- -"$browser_pid" 2>/dev/null || true
    wait "$browser_pid" 2>/dev/null || true
  fi
  end_step
  echo "== time of each step (JIGSAW_JOBS=$jobs, $(nproc) cores usable)"
  printf '%s\n' "${step_lines[@]}"
  echo "$(($(date +%s) - run_started)) s in all"
  rm -f "$times_file"
  return $rc
}
jobs=${JIGSAW_JOBS:-$(nproc)}
trap print_steps EXIT

step "packages for the builds"
bash tools/deps.sh build
# The packages only the tests use (the X server and its tools, emscripten, Chromium, ...) are
# installed while the normal build runs, and waited for before the first test.
mkdir -p build-ci
bash tools/deps.sh test >build-ci/packages.log 2>&1 &
packages_pid=$!

step "source checks"
bash tools/check_format.sh
bash tools/check_layers.sh
gl_outside=$(git grep -lE '#include [<"](GLES|GL/|EGL|engine/render/GL\.h)' -- ':!engine' || true)
if [ -n "$gl_outside" ]; then
  echo "GL is the engine's business; these include it:" $gl_outside
  exit 1
fi

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy JIGSAW_LOG=warning
# Built from nothing every time: line tables are all the debug information a failure's stack trace
# needs, and lld links in a fraction of the default linker's time.
fast_build=(-DJIGSAW_LINE_TABLES_ONLY=ON -DJIGSAW_LINKER=lld)

step "normal build"
cmake -S . -B build-ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJIGSAW_WERROR=ON \
  "${fast_build[@]}" >/dev/null
cmake --build build-ci -j"$jobs"
step "packages for the tests (installed during the build)"
packages_status=0
wait "$packages_pid" || packages_status=$?
packages_pid=""
cat build-ci/packages.log
[ "$packages_status" -eq 0 ] || exit "$packages_status"
# The first pass runs every GoogleTest binary once whole, its tests shuffled (a test that passes
# only after, or only without, another one shows), and ctest the tests that are no such binary
# (the checks of tools/, the fuzz inputs replayed); the sanitizer pass below runs every test on
# its own with ctest. So each test runs once in each pass, alone in one and among the others of
# its binary in the other. CI runs the same order every time (the seed is in the log); elsewhere
# each run tries another.
if [ "${CI:-}" = true ]; then seed=${JIGSAW_SHUFFLE_SEED:-1}; else seed=${JIGSAW_SHUFFLE_SEED:-$((RANDOM + 1))}; fi
step "normal tests: each test binary whole, shuffled"
bash tools/run_shuffled.sh build-ci "$seed" "$jobs"
step "normal tests: the others (ctest)"
ctest --test-dir build-ci --output-on-failure -j"$jobs" --timeout 300 -LE gtest

# The game built for the browser and played there by touch in headless Chromium (JIGSAW_WEB=0
# leaves it out; the quick run leaves it out unless JIGSAW_WEB=1). The four libraries are built
# for the web once and kept in a cache folder (see tools/web.sh).
browser_tests=(python3 tests/web/browser_test.py build-web/site build-ci/desktop/jigsaw
  build-ci/tests/web/plan_drags --shots build-web/shots)
browser_log=build-web/browser-tests.log
rm -f "$browser_log.seconds"
if [ "${JIGSAW_WEB:-$([ "${JIGSAW_QUICK:-0}" = 1 ] && echo 0 || echo 1)}" = 1 ]; then
  step "browser build (the libraries from their cache folder, built first when missing)"
  JIGSAW_JOBS=$jobs bash tools/web.sh --build-only
  if [ "${JIGSAW_QUICK:-0}" = 1 ]; then
    step "browser tests"
    "${browser_tests[@]}"
  else
    # The browser tests mostly wait on the page (a fifth of their time is CPU), so they run
    # while the sanitizer build below keeps the cores busy; their output is shown, and their
    # result counted, once that build is done.
    # Their own time is written when they end, as that can be before the build does.
    BROWSER_TIME_FILE=$browser_log.seconds setsid bash -c 'started=$(date +%s); status=0
      "$@" || status=$?; echo $(($(date +%s) - started)) >"$BROWSER_TIME_FILE"; exit $status' \
      browser-tests "${browser_tests[@]}" >"$browser_log" 2>&1 &
    browser_pid=$!
  fi
fi

if [ "${JIGSAW_QUICK:-0}" = 1 ]; then exit 0; fi

step "AddressSanitizer + UndefinedBehaviorSanitizer build, GL checks compiled in"
# -O1, as the sanitizers' own documentation advises: the checks are the same and the tests that
# play whole games run in half the time of -O0.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DJIGSAW_SANITIZE=ON \
  -DJIGSAW_WERROR=ON -DJIGSAW_BENCH=OFF "${fast_build[@]}" "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" \
  "-DCMAKE_C_FLAGS_DEBUG=-g -O1" >/dev/null
cmake --build build-asan -j"$jobs"
grep -q ENGINE_GL_CHECKS build-asan/compile_commands.json || { echo "the Debug build lost ENGINE_GL_CHECKS"; exit 1; }
if [ -n "$browser_pid" ]; then
  step "browser tests (run during the sanitizer build)"
  browser_status=0
  wait "$browser_pid" || browser_status=$?
  browser_pid=""
  cat "$browser_log"
  echo "browser tests: took $(cat "$browser_log.seconds" 2>/dev/null || echo '?') s; status $browser_status"
  [ "$browser_status" -eq 0 ] || exit "$browser_status"
fi
# The suppressions name only what the GL driver keeps; the LeakCheck tests show that a leak of
# ours is still reported with them.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
step "sanitizer tests: each on its own (ctest)"
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600

if [ -f fuzz/run.sh ]; then
  step "fuzzing the loaders (build and runs)"
  bash fuzz/run.sh "${JIGSAW_FUZZ_SECONDS:-30}"
fi
