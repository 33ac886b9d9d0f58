// Start-up to the first main-menu frame: the real binary, headless, from its start until it has
// drawn the menu once and quit, against the floor of a bare SDL + GL ES program that opens the
// same kind of context, draws one frame and quits. The two run in turns in one run, so that the
// machine's load weighs on both alike; the counters are the medians of every run, their ratio
// and the spread (fastest and slowest) of each.
// Counters: `startup_ms`, `floor_ms` (medians), `ratio_to_bare` (the median of each run's ratio
// to the bare run beside it, also as `ratio`) with `ratio_to_bare_min`/`_max`, and the fastest
// and slowest run of each. With JIGSAW_STARTUP_COMPARE set to another build of the game, that
// binary runs in the same turns and gets `compare_ms` and `compare_ratio_to_bare` (to measure a
// change against the code before it in one run).
// Run: `startupBench` (it makes 15 turns of runs by itself).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

namespace {

constexpr int kRuns = 15;

// Seconds the shell command took, or a negative value when it failed.
double timeCommand(const std::string& command) {
    const auto start = bench_support::Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = bench_support::secondsSince(start);
    return status == 0 ? seconds : -1.0;
}

void startupToFirstMenuFrame(benchmark::State& state) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string data = std::string(tmp ? tmp : "/tmp") + "/jigsaw-bench-data";
    const std::string env = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy JIGSAW_LOG=error ";
    const std::string game =
        env + JIGSAW_BINARY + " --offscreen --frames 1 --data-dir " + data + " >/dev/null 2>&1";
    const std::string bare = env + BARE_STARTUP_BINARY + " >/dev/null 2>&1";
    const char* compareBinary = std::getenv("JIGSAW_STARTUP_COMPARE");
    const std::string other = compareBinary && *compareBinary
                                  ? env + compareBinary + " --offscreen --frames 1 --data-dir " +
                                        data + " >/dev/null 2>&1"
                                  : std::string();
    std::vector<double> games, floors, compared, comparedRatios;
    for (auto _ : state) {
        const double floor = timeCommand(bare);
        const double started = timeCommand(game);
        if (floor < 0 || started < 0) {
            state.SkipWithError(floor < 0 ? "the bare program failed" : "the game failed");
            break;
        }
        floors.push_back(floor);
        games.push_back(started);
        state.SetIterationTime(started);
        if (!other.empty()) {
            const double otherStarted = timeCommand(other);
            compared.push_back(otherStarted);
            comparedRatios.push_back(otherStarted / floor);
        }
    }
    if (games.empty())
        return;
    bench_support::reportAgainstFloor(state, "startup_ms", games, floors, 0);
    state.counters.erase("pixels");
    state.counters["ratio_to_bare"] = state.counters["ratio"];
    state.counters["ratio_to_bare_min"] = state.counters["ratio_min"];
    state.counters["ratio_to_bare_max"] = state.counters["ratio_max"];
    if (!compared.empty()) {
        state.counters["compare_ms"] = bench_support::median(compared) * 1e3;
        state.counters["compare_ratio_to_bare"] = bench_support::median(comparedRatios);
        state.counters["compare_ratio_to_bare_min"] =
            *std::min_element(comparedRatios.begin(), comparedRatios.end());
        state.counters["compare_ratio_to_bare_max"] =
            *std::max_element(comparedRatios.begin(), comparedRatios.end());
    }
    state.counters["startup_min_ms"] = *std::min_element(games.begin(), games.end()) * 1e3;
    state.counters["startup_max_ms"] = *std::max_element(games.begin(), games.end()) * 1e3;
    state.counters["floor_min_ms"] = *std::min_element(floors.begin(), floors.end()) * 1e3;
    state.counters["floor_max_ms"] = *std::max_element(floors.begin(), floors.end()) * 1e3;
}

}  // namespace

BENCHMARK(startupToFirstMenuFrame)
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
