// Time to render one piece image (mesh, four edge masks, rim) for n = 3, 6, 9 on 512, 1024 and
// 2048 pixel square pictures, against a fill floor measured in the same run: the same number of
// pixels filled once into one render texture by a single textured quad. Both are timed with the
// GPU work finished (glFinish), interleaved iteration by iteration, and reported as medians.
// Run: `pieceImageBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true`.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board/Edge.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Headless.h"
#include "engine/platform/View.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "render/ItemTextureManager.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

bool bootOffscreen() {
    if (!startHeadless("pieceImageBench")) return false;
    FileUtils::getInstance()->setContentRoot(JIGSAW_CONTENT_DIR);
    return true;
}

// An opaque picture with detail everywhere, so sampling is not trivially cached.
Texture* makePicture(int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    uint32_t state = 12345;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        state = state * 1664525u + 1013904223u;
        rgba[i] = static_cast<uint8_t>(state >> 24);
        rgba[i + 1] = static_cast<uint8_t>(state >> 16);
        rgba[i + 2] = static_cast<uint8_t>(state >> 8);
        rgba[i + 3] = 255;
    }
    return Texture::createWithRGBA(rgba.data(), size, size);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Args: picture size, grid size. Iteration time is the piece image; the floor rides along.
void pieceImage(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    Renderer* renderer = Controller::getInstance()->getRenderer();
    RefPtr<Texture> picture = makePicture(size);
    Texture* mask = Controller::getInstance()->getTextureCache()->addImage("alpha.png");
    if (!picture || !mask) {
        state.SkipWithError("cannot make the picture or load alpha.png");
        return;
    }
    // An inner piece: all four sides cut, the most work a piece image takes.
    const int column = n / 2, row = n / 2;
    const Edge top{0, mask}, bottom{4, mask}, left{3, mask}, right{1, mask};

    const float cell = static_cast<float>(size) / n;
    const int target = static_cast<int>(cell + cell);
    RefPtr<RenderTexture> floorTarget = RenderTexture::create(target, target);
    RefPtr<Sprite> floorQuad = Sprite::createWithTexture(picture);
    floorQuad->setAnchorPoint(Vec2(0, 0));
    floorQuad->setScale(static_cast<float>(target) / size);
    floorQuad->setBlendFunc(BlendFunc::disable());

    std::vector<double> pieceTimes, floorTimes;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        RenderTexture* image = ItemTextureManager::getInstance()->getTextrue(
            column, row, n, picture, top, bottom, left, right);
        glFinish();
        const double pieceSeconds = secondsSince(start);
        state.SetIterationTime(pieceSeconds);
        pieceTimes.push_back(pieceSeconds);
        benchmark::DoNotOptimize(image);

        start = Clock::now();
        floorTarget->beginWithClear(0, 0, 0, 0);
        floorQuad->visit(renderer, Mat4::identity());
        floorTarget->end();
        glFinish();
        floorTimes.push_back(secondsSince(start));

        // The game frees the temporaries at the end of the frame; do it outside the timing.
        AutoreleasePool::getInstance()->clear();
    }
    const double pieceMedian = median(pieceTimes);
    const double floorMedian = median(floorTimes);
    state.counters["piece_ms"] = pieceMedian * 1e3;
    state.counters["floor_ms"] = floorMedian * 1e3;
    state.counters["ratio"] = floorMedian > 0 ? pieceMedian / floorMedian : 0.0;
    state.counters["pixels"] = static_cast<double>(target) * target;
}

}  // namespace

BENCHMARK(pieceImage)
    ->ArgsProduct({{512, 1024, 2048}, {3, 6, 9}})
    ->ArgNames({"picture", "n"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!bootOffscreen()) {
        std::fprintf(stderr, "pieceImageBench: cannot open an offscreen GL view\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AutoreleasePool::getInstance()->clear();
    Controller::getInstance()->shutdown();
    return 0;
}
