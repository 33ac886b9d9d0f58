#!/usr/bin/env bash
# Builds the loader fuzz targets with clang (ASan + UBSan + libFuzzer) in build-fuzz/ and runs
# them for six times SECONDS of fuzzing in all, from a seed corpus made of the shipped content,
# the test fixtures and the seeds kept in fuzz/corpus/.
# The time is shared by what each loader needs, not equally: the two binary decoders (font and
# picture) run thousands of times faster than the JSON loaders and reach their depth within a
# quarter of SECONDS and an execution budget, so they stop at either; the four JSON loaders
# (package, score, records, scene) share the rest equally, each 11/8 of SECONDS. Each fuzzer is
# one process on one core: they run side by side, as many at once as JIGSAW_JOBS (default: the
# cores), longest first, so on 2 cores the fuzzing takes half of its six times SECONDS, on 6
# a quarter. The executions of every loader are printed at the end.
# Fails on any crash, leak, sanitizer report or broken loader promise.
# Usage: bash fuzz/run.sh [SECONDS]   (default 30)
set -euo pipefail

seconds="${1:-30}"
total=$((6 * seconds))
# Executions at which a binary decoder stops before its time is up.
binary_runs="${JIGSAW_FUZZ_BINARY_RUNS:-20000000}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"

jobs="${JIGSAW_JOBS:-$(nproc)}"
generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
# Line tables are all a report's stack trace needs, and lld links in a fraction of the time.
fast_build=(-DJIGSAW_LINE_TABLES_ONLY=ON)
if command -v ld.lld >/dev/null; then fast_build+=(-DJIGSAW_LINKER=lld); fi
cmake -S "$root" -B "$build" "${generator[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DJIGSAW_FUZZ=ON -DJIGSAW_TESTS=OFF -DJIGSAW_BENCH=OFF "${fast_build[@]}" >/dev/null
cmake --build "$build" --target fuzz_package_json fuzz_score_json fuzz_game_json \
    fuzz_font_file fuzz_picture_file fuzz_scene_file -j"$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

# fuzz TARGET SECONDS RUNS DICTIONARY SEED... : fuzz TARGET for SECONDS seconds (and at most
# RUNS executions, -1 for no limit) from a fresh copy of the seeds, with DICTIONARY ("none" for
# none). Prints its report when it ends, in one piece, and leaves TARGET's line of the summary
# in build-fuzz/TARGET.summary (a failure: FAILED in it).
fuzz() {
    local target="$1" time="$2" runs="$3" dictionary_file="$4"
    shift 4
    local dictionary=()
    if [ "$dictionary_file" != none ]; then dictionary=(-dict="$dictionary_file"); fi
    local corpus="$build/corpus/$target"
    local artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    cp "$@" "$corpus/"
    # -close_fd_mask=2: what the loaders and the picture decoders write to stderr (libpng prints a
    # line per damaged chunk, a character at a time) is dropped; libFuzzer and the sanitizers keep
    # reporting through a copy of stderr.
    if ! "$build/fuzz/$target" -max_total_time="$time" -runs="$runs" -timeout=30 \
        -rss_limit_mb=2048 -close_fd_mask=2 \
        "${dictionary[@]}" -artifact_prefix="$artifacts/" -print_final_stats=1 \
        "$corpus" >"$build/$target.log" 2>&1; then
        { echo "== $target: ${time}s"
          tail -n 60 "$build/$target.log"
          echo "FAILED: $target (full log: $build/$target.log, input in $artifacts/)"; }
        echo "$target FAILED" >"$build/$target.summary"
        return 1
    fi
    { echo "== $target: ${time}s"
      grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$target.log" || true; }
    local executions
    executions=$(grep -oE "stat::number_of_executed_units: *[0-9]+" "$build/$target.log" |
                 grep -oE "[0-9]+$" || echo "?")
    echo "$target $executions executions in ${time}s at most" >"$build/$target.summary"
}

quarter=$(( seconds / 4 > 0 ? seconds / 4 : 1 ))
# The JSON loaders share what the binary decoders leave of the whole, in equal parts.
share=$(( (total - 2 * quarter) / 4 ))
json="$root/fuzz/json.dict"
targets=(fuzz_package_json fuzz_score_json fuzz_game_json fuzz_scene_file fuzz_font_file
         fuzz_picture_file)
rm -f "$build"/*.summary
# start ARGUMENTS...: fuzz ARGUMENTS in the background once fewer than JIGSAW_JOBS fuzzers run.
running=0
start() {
    if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
    fuzz "$@" &
    running=$((running + 1))
}
# Longest first, so that the short ones fill the last gaps.
start fuzz_package_json "$share" -1 "$json" "$root/content/package.json" \
    "$root"/tests/data/fixtures/package_*.json
start fuzz_score_json "$share" -1 "$json" "$root/content/score.json" \
    "$root"/tests/data/fixtures/score_*.json
start fuzz_game_json "$share" -1 "$json" "$root"/tests/data/fixtures/small_store.json \
    "$root"/tests/data/fixtures/game_*.json "$root"/fuzz/corpus/fuzz_game_json/*
start fuzz_scene_file "$share" -1 "$root/fuzz/scene.dict" "$root"/fuzz/corpus/fuzz_scene_file/*
start fuzz_font_file "$quarter" "$binary_runs" none "$root"/fuzz/corpus/fuzz_font_file/*
start fuzz_picture_file "$quarter" "$binary_runs" none "$root"/fuzz/corpus/fuzz_picture_file/*
wait || true
status=0
echo "== executions per loader"
for target in "${targets[@]}"; do
    if [ ! -f "$build/$target.summary" ]; then
        echo "  $target: no result (it did not run)"; status=1
    else
        grep -q FAILED "$build/$target.summary" && status=1
        echo "  $(cat "$build/$target.summary")"
    fi
done
exit "$status"
