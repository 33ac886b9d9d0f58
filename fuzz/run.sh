#!/usr/bin/env bash
# Builds the loader fuzz targets with clang (ASan + UBSan + libFuzzer) in build-fuzz/ and runs
# each for SECONDS seconds from a seed corpus made of the shipped content, the test fixtures and
# the seeds kept in fuzz/corpus/.
# Fails on any crash, leak, sanitizer report or broken loader promise.
# Usage: bash fuzz/run.sh [SECONDS]   (default 30)
set -euo pipefail

seconds="${1:-30}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"

generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S "$root" -B "$build" "${generator[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DJIGSAW_FUZZ=ON -DJIGSAW_TESTS=OFF -DJIGSAW_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_package_json fuzz_score_json fuzz_game_json \
    fuzz_font_file fuzz_picture_file fuzz_scene_file -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

# run TARGET [DICTIONARY] SEED... : fuzz TARGET for $seconds seconds from a fresh copy of the
# seeds, with the JSON dictionary unless another (or "none") is given.
run() {
    local target="$1"
    shift
    local dictionary=(-dict="$root/fuzz/json.dict")
    if [ "$1" = none ]; then
        dictionary=()
        shift
    fi
    local corpus="$build/corpus/$target"
    local artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    cp "$@" "$corpus/"
    echo "== $target: ${seconds}s"
    # -close_fd_mask=2: what the loaders and the picture decoders write to stderr (libpng prints a
    # line per damaged chunk, a character at a time) is dropped; libFuzzer and the sanitizers keep
    # reporting through a copy of stderr.
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -close_fd_mask=2 \
        "${dictionary[@]}" -artifact_prefix="$artifacts/" -print_final_stats=1 \
        "$corpus" >"$build/$target.log" 2>&1; then
        tail -n 60 "$build/$target.log"
        echo "FAILED: $target (full log: $build/$target.log, input in $artifacts/)"
        return 1
    fi
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$target.log" || true
}

status=0
run fuzz_package_json "$root/content/package.json" "$root"/tests/data/fixtures/package_*.json ||
    status=1
run fuzz_score_json "$root/content/score.json" "$root"/tests/data/fixtures/score_*.json ||
    status=1
run fuzz_game_json "$root"/tests/data/fixtures/small_store.json \
    "$root"/tests/data/fixtures/game_*.json || status=1
run fuzz_font_file none "$root"/fuzz/corpus/fuzz_font_file/* || status=1
run fuzz_picture_file none "$root"/fuzz/corpus/fuzz_picture_file/* || status=1
run fuzz_scene_file "$root"/fuzz/corpus/fuzz_scene_file/* || status=1
exit "$status"
