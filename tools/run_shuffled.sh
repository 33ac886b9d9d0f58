#!/usr/bin/env bash
# Runs every test binary of a build once whole, in one process, its tests in a shuffled order,
# so that a test that passes only after (or only without) another one shows. ctest runs each
# test alone and cannot see that.
# Usage: tools/run_shuffled.sh BUILD_DIR SEED [JOBS]
# They start in the order of the list CMake writes, which has the longest first (so that none of
# them ends the run alone); a binary that has not ended after JIGSAW_WHOLE_TIMEOUT seconds
# (default 1200) is stopped and fails.
set -euo pipefail
build=${1:?usage: run_shuffled.sh BUILD_DIR SEED [JOBS]}
seed=${2:?usage: run_shuffled.sh BUILD_DIR SEED [JOBS]}
jobs=${3:-$(nproc)}
logs="$(cd "$build" && pwd)/shuffled"
rm -rf "$logs"
mkdir -p "$logs"
# The list CMake writes, so that a binary left over from an earlier layout is not run.
[ -f "$build/test-binaries.txt" ] || { echo "run_shuffled: no $build/test-binaries.txt"; exit 1; }
mapfile -t binaries <"$build/test-binaries.txt"
[ ${#binaries[@]} -gt 0 ] || { echo "run_shuffled: no test binaries in $build"; exit 1; }
echo "== each test binary whole, shuffled with seed $seed (again: BINARY --gtest_shuffle --gtest_random_seed=$seed)"
export seed logs
export limit=${JIGSAW_WHOLE_TIMEOUT:-1200}
printf '%s\n' "${binaries[@]}" | xargs -P "$jobs" -I{} bash -c '
  name=$(basename "{}")
  started=$(date +%s)
  # In the binary'"'"'s own folder, as ctest runs it: tests write their screenshots there.
  if (cd "$(dirname "{}")" && timeout "$limit" "{}" --gtest_shuffle --gtest_random_seed="$seed") \
    >"$logs/$name.log" 2>&1; then
    passed=$(grep -o "\[  PASSED  \] [0-9]* test" "$logs/$name.log" | grep -o "[0-9]*")
    skipped=$(grep -o "\[  SKIPPED \] [0-9]* test" "$logs/$name.log" | grep -o "[0-9]*" || echo 0)
    echo "$name: $passed passed, $skipped skipped in $(($(date +%s) - started)) s"
    [ "$skipped" -eq 0 ] || grep "^\[  SKIPPED \] [A-Za-z]" "$logs/$name.log" || true
  else
    status=$?
    tail -n 80 "$logs/$name.log"
    [ "$status" -eq 124 ] && echo "$name did not end within $limit s"
    echo "FAILED: $name shuffled with seed $seed (log: $logs/$name.log)"
    exit 1
  fi' || { echo "run_shuffled: a shuffled run failed"; exit 1; }
