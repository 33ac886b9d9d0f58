#pragma once
// What the GL benchmarks share: the headless start and the run of the benchmarks, timing, a
// detailed picture, and the fill floor that piece-image figures are measured against.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace bench_support {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start);
// CPU seconds used so far by every thread of the process (the GL driver rasterises on threads of
// its own), which a loaded machine disturbs far less than the wall clock.
double processCpuSeconds();
double median(std::vector<double> values);

// The straight RGBA pixels of an opaque `size` x `size` picture with detail everywhere (a fixed
// pseudo-random pattern), so that sampling it is not trivially cached.
std::vector<uint8_t> noisePixels(int size);
// That picture as a texture. Autoreleased; null when GL refuses the size.
engine::Texture* makeNoisePicture(int size);

// The floor: `side` x `side` pixels filled once from `picture` by a single textured quad into
// one render texture, with the GPU work finished.
class FillFloor {
public:
    FillFloor(engine::Texture* picture, int side);
    // The plain fill: the same pixels of one colour, no picture sampled.
    explicit FillFloor(int side);
    // Seconds for one fill.
    double measure();
    double pixels() const { return static_cast<double>(side) * side; }

private:
    int side;
    engine::RefPtr<engine::RenderTexture> target;
    engine::RefPtr<engine::Sprite> quad;
};

// Sets the counters `<name>` and `floor_ms` (medians, milliseconds), `ratio` (the median of the
// ratios of each run to the floor measured beside it), `ratio_min` and `ratio_max` (their spread)
// and `pixels`.
void reportAgainstFloor(benchmark::State& state, const char* name, const std::vector<double>& times,
                        const std::vector<double>& floors, double pixels);
// Sets `ratio`, `ratio_min` and `ratio_max` from ratios measured run by run.
void reportRatios(benchmark::State& state, const std::vector<double>& ratios);

// Starts the engine headless on the game's content, runs the benchmarks the command line asks
// for with the log at warnings, and shuts down. Returns main's exit status.
int runHeadless(int argc, char** argv, const char* name);

}  // namespace bench_support
