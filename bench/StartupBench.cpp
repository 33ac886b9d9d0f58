// Start-up to the first main-menu frame, headless, against the process floor (starting /bin/true).
// Report the medians: `startupBench --benchmark_repetitions=10 --benchmark_report_aggregates_only`.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

void runProcess(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        int status = std::system(command.c_str());
        if (status != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            break;
        }
    }
}

void processFloor(benchmark::State& state) {
    runProcess(state, "/bin/true");
}

void startupToFirstFrame(benchmark::State& state) {
    const char* data = std::getenv("TMPDIR");
    std::string folder = std::string(data ? data : "/tmp") + "/jigsaw-bench-data";
    runProcess(state, "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy JIGSAW_LOG=error " +
                          std::string(JIGSAW_BINARY) + " --offscreen --frames 1 --data-dir " +
                          folder + " >/dev/null 2>&1");
}

}  // namespace

BENCHMARK(processFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(startupToFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
