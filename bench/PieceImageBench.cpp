// Time to render one piece image (mesh, four edge masks, rim) for n = 3, 6, 9 on 512, 1024 and
// 2048 pixel square pictures, against a fill floor measured in the same run: the same number of
// pixels filled once into one render texture by a single textured quad. Both are timed with the
// GPU work finished (finishGpuWork), interleaved iteration by iteration, and reported as medians.
// Run: `pieceImageBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true`.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "render/Edge.h"
#include "render/ItemTextureManager.h"

using namespace engine;
using namespace bench_support;

namespace {

// Args: picture size, grid size. Iteration time is the piece image; the floor rides along.
void pieceImage(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    RefPtr<Texture> picture = makeNoisePicture(size);
    Texture* mask = Controller::getInstance()->getTextureCache()->getOrLoad("alpha.png");
    if (!picture || !mask) {
        state.SkipWithError("cannot make the picture or load alpha.png");
        return;
    }
    // An inner piece: all four sides cut, the most work a piece image takes.
    const int column = n / 2, row = n / 2;
    const Edge top{0, mask}, bottom{4, mask}, left{3, mask}, right{1, mask};

    const float cell = static_cast<float>(size) / n;
    FillFloor floor(picture.get(), static_cast<int>(cell + cell));

    std::vector<double> pieceTimes, floorTimes;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        RenderTexture* image = ItemTextureManager::getInstance()->getTextrue(
            column, row, n, picture, top, bottom, left, right);
        Renderer::finishGpuWork();
        const double pieceSeconds = secondsSince(start);
        state.SetIterationTime(pieceSeconds);
        pieceTimes.push_back(pieceSeconds);
        benchmark::DoNotOptimize(image);

        floorTimes.push_back(floor.measure());

        // The game frees the temporaries at the end of the frame; do it outside the timing.
        AutoreleasePool::getInstance()->clear();
    }
    reportAgainstFloor(state, "piece_ms", pieceTimes, floorTimes, floor.pixels());
}

}  // namespace

BENCHMARK(pieceImage)
    ->ArgsProduct({{512, 1024, 2048}, {3, 6, 9}})
    ->ArgNames({"picture", "n"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runHeadless(argc, argv, "pieceImageBench");
}
