// Start-up to the first main-menu frame: the real binary, headless, from its start until it has
// drawn the menu once and quit, against the floor of a bare SDL + GL ES program that opens the
// same kind of context, draws one frame and quits. The two run in turns in one run, so that the
// machine's load weighs on both alike; the counters are the medians of every run, their ratio
// and the spread (fastest and slowest) of each.
// Counters: `startup_ms`, `floor_ms` (medians), `ratio_to_bare` (the median of each run's ratio
// to the bare run beside it, also as `ratio`) with `ratio_to_bare_min`/`_max`, and the fastest
// and slowest run of each. `cpu_ratio_to_bare` (with `_min`/`_max`) is the same for the CPU time
// of all the process's threads (user and system), which a loaded machine disturbs far less than
// the wall clock; `startup_cpu_ms` and `floor_cpu_ms` are its medians. With
// JIGSAW_STARTUP_COMPARE set to another build of the game, that binary runs in the same turns and
// gets `compare_ms`, `compare_ratio_to_bare` and `compare_cpu_ratio_to_bare` (to measure a change
// against the code before it in one run).
// Run: `startupBench` (15 turns of runs; JIGSAW_STARTUP_RUNS=N for more, at least 11).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

extern char** environ;

namespace {

constexpr int kDefaultRuns = 15;
constexpr int kLeastRuns = 11;

int runCount() {
    const char* asked = std::getenv("JIGSAW_STARTUP_RUNS");
    const int runs = asked ? std::atoi(asked) : kDefaultRuns;
    return std::max(runs, kLeastRuns);
}

// One run of a program: wall seconds from its start to its end, and the CPU seconds of all its
// threads; negative when it could not start or ended with a failure.
struct Timing {
    double wall = -1.0;
    double cpu = -1.0;
};

// Runs `arguments` headless with its output thrown away, and times it.
Timing timeProgram(const std::vector<std::string>& arguments) {
    std::vector<std::string> environment = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                            "JIGSAW_LOG=error"};
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        if (line.rfind("SDL_VIDEODRIVER=", 0) != 0 && line.rfind("SDL_AUDIODRIVER=", 0) != 0 &&
            line.rfind("JIGSAW_LOG=", 0) != 0)
            environment.push_back(line);
    }
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (const std::string& line : environment) envp.push_back(const_cast<char*>(line.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Timing timing;
    const auto start = bench_support::Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return timing;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return timing;
    timing.wall = bench_support::secondsSince(start);
    timing.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return timing;
}

// Sets `<name>` to the median of `ratios`, with `<name>_min` and `<name>_max`.
void reportSpread(benchmark::State& state, const std::string& name,
                  const std::vector<double>& ratios) {
    state.counters[name] = bench_support::median(ratios);
    state.counters[name + "_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters[name + "_max"] = *std::max_element(ratios.begin(), ratios.end());
}

void startupToFirstMenuFrame(benchmark::State& state) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string data = std::string(tmp ? tmp : "/tmp") + "/jigsaw-bench-data";
    const std::vector<std::string> gameArguments = {"--offscreen", "--frames", "1", "--data-dir",
                                                    data};
    std::vector<std::string> game = {JIGSAW_BINARY};
    game.insert(game.end(), gameArguments.begin(), gameArguments.end());
    const std::vector<std::string> bare = {BARE_STARTUP_BINARY};
    const char* compareBinary = std::getenv("JIGSAW_STARTUP_COMPARE");
    std::vector<std::string> other;
    if (compareBinary && *compareBinary) {
        other = {compareBinary};
        other.insert(other.end(), gameArguments.begin(), gameArguments.end());
    }
    std::vector<double> games, floors, gameCpu, floorCpu, cpuRatios, compared, comparedRatios,
        comparedCpuRatios;
    for (auto _ : state) {
        const Timing floor = timeProgram(bare);
        const Timing started = timeProgram(game);
        if (floor.wall < 0 || started.wall < 0) {
            state.SkipWithError(floor.wall < 0 ? "the bare program failed" : "the game failed");
            break;
        }
        floors.push_back(floor.wall);
        games.push_back(started.wall);
        floorCpu.push_back(floor.cpu);
        gameCpu.push_back(started.cpu);
        if (floor.cpu > 0)
            cpuRatios.push_back(started.cpu / floor.cpu);
        state.SetIterationTime(started.wall);
        if (!other.empty()) {
            const Timing otherStarted = timeProgram(other);
            if (otherStarted.wall < 0) {
                state.SkipWithError("the compared game failed");
                break;
            }
            compared.push_back(otherStarted.wall);
            comparedRatios.push_back(otherStarted.wall / floor.wall);
            if (floor.cpu > 0)
                comparedCpuRatios.push_back(otherStarted.cpu / floor.cpu);
        }
    }
    if (games.empty())
        return;
    bench_support::reportAgainstFloor(state, "startup_ms", games, floors, 0);
    state.counters.erase("pixels");
    state.counters["ratio_to_bare"] = state.counters["ratio"];
    state.counters["ratio_to_bare_min"] = state.counters["ratio_min"];
    state.counters["ratio_to_bare_max"] = state.counters["ratio_max"];
    state.counters["startup_cpu_ms"] = bench_support::median(gameCpu) * 1e3;
    state.counters["floor_cpu_ms"] = bench_support::median(floorCpu) * 1e3;
    if (!cpuRatios.empty())
        reportSpread(state, "cpu_ratio_to_bare", cpuRatios);
    if (!compared.empty()) {
        state.counters["compare_ms"] = bench_support::median(compared) * 1e3;
        reportSpread(state, "compare_ratio_to_bare", comparedRatios);
        if (!comparedCpuRatios.empty())
            reportSpread(state, "compare_cpu_ratio_to_bare", comparedCpuRatios);
    }
    state.counters["startup_min_ms"] = *std::min_element(games.begin(), games.end()) * 1e3;
    state.counters["startup_max_ms"] = *std::max_element(games.begin(), games.end()) * 1e3;
    state.counters["floor_min_ms"] = *std::min_element(floors.begin(), floors.end()) * 1e3;
    state.counters["floor_max_ms"] = *std::max_element(floors.begin(), floors.end()) * 1e3;
}

}  // namespace

BENCHMARK(startupToFirstMenuFrame)
    ->UseManualTime()
    ->Iterations(runCount())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
