// Board generation (`Puzzle::create`: n x n piece images, groups, scatter) for 3 x 3, 9 x 9,
// 15 x 15 and 30 x 30 boards of a 1024 x 1024 picture and 9 x 9 of a 2048 x 2048 one, against a
// fill floor measured in the same run: the pixels of all the board's piece images filled once into
// one render texture by a single textured quad. Both are timed with the GPU work finished
// (finishGpuWork), interleaved run by run; counters are medians, `ratio` the median of the per-run
// ratios with `ratio_min` and `ratio_max`, `binds` and `draws` the framebuffer binds and draw
// calls of one creation, `cpu_ms` the CPU time of all threads (the rasteriser's too) it took,
// which a loaded machine inflates less than the wall time, and `thread_cpu_ms` the CPU time of the
// calling thread alone: the part of a creation that no rasteriser thread can share (gathering
// the meshes, the driver's vertex work and binning of both passes, the pieces).
// Also drops (touch start with the pick, one move, touch end with the snap tests and the depth
// walk) on 9 x 9 and 30 x 30 boards whose pieces all sit in groups of their own: each run times
// kDropsPerRun drops through the engine's touch dispatch (`drop_us`) and handed to the board
// directly (`board_us`); `ratio` is dispatch against board, run by run.
// `boardCreate` also measures a second floor beside each creation, a plain GL fill of the same
// pixels (the target cleared and one quad of a solid colour written over it, no picture sampled):
// `raw_fill_ms` and `ratio_raw_fill` (the median of the per-run ratios, with `_min` and `_max`).
// Run: `boardBench` (every case runs kRuns times).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Window.h"
#include "engine/render/FramebufferBinds.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

using namespace engine;
using namespace bench_support;

namespace {

constexpr int kRuns = 15;
constexpr int kDropsPerRun = 32;
constexpr int kDropPictureSize = 1024;

// The cache key of the noise picture of `size` pixels.
std::string pictureKey(int size) {
    return "bench/board-picture-" + std::to_string(size);
}

// An opaque picture with detail everywhere, kept in the texture cache under pictureKey(size).
Texture* cachedPicture(int size) {
    TextureCache* cache = Controller::getInstance()->getTextureCache();
    if (Texture* found = cache->findTexture(pictureKey(size)))
        return found;
    Texture* picture = makeNoisePicture(size);
    if (picture)
        cache->addTexture(pictureKey(size), picture);
    return picture;
}

// CPU seconds of all the process's threads (the rasteriser's included) so far.
double processCpuSeconds() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// CPU seconds of the calling thread so far.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Args: picture size, grid size. Iteration time is the board's creation; the floors ride along.
void boardCreate(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    RefPtr<Texture> picture = cachedPicture(size);
    if (!picture || !Controller::getInstance()->getTextureCache()->getOrLoad("alpha.png")) {
        state.SkipWithError("cannot make the picture or load alpha.png");
        return;
    }
    // Every piece image is trunc(2 x cell) square; the floor fills as many pixels at once.
    const int image = static_cast<int>(2.0f * size / n);
    FillFloor floor(picture.get(), image * n);
    FillFloor rawFill(image * n);
    Renderer* renderer = Controller::getInstance()->getRenderer();

    std::vector<double> boardTimes, floorTimes, cpuTimes, threadTimes, rawTimes, rawRatios;
    unsigned binds = 0, draws = 0;
    for (auto _ : state) {
        resetFramebufferBindCount();
        renderer->resetDrawCallCount();
        const double cpuStart = processCpuSeconds();
        const double threadStart = threadCpuSeconds();
        Clock::time_point start = Clock::now();
        RefPtr<Puzzle> board = Puzzle::create(pictureKey(size), n, Size(600, 600));
        Renderer::finishGpuWork();
        threadTimes.push_back(threadCpuSeconds() - threadStart);
        cpuTimes.push_back(processCpuSeconds() - cpuStart);
        binds = getFramebufferBindCount();
        draws = renderer->getDrawCallCount();
        const double boardSeconds = secondsSince(start);
        state.SetIterationTime(boardSeconds);
        boardTimes.push_back(boardSeconds);
        if (!board->isBuilt()) {
            state.SkipWithError("the board was not built");
            break;
        }

        floorTimes.push_back(floor.measure());
        rawTimes.push_back(rawFill.measure());
        rawRatios.push_back(rawTimes.back() > 0 ? boardSeconds / rawTimes.back() : 0.0);

        // The board goes with its screen; free it outside the timing.
        board.reset();
        AutoreleasePool::getInstance()->clear();
    }
    reportAgainstFloor(state, "create_ms", boardTimes, floorTimes, floor.pixels());
    state.counters["cpu_ms"] = median(cpuTimes) * 1e3;
    state.counters["thread_cpu_ms"] = median(threadTimes) * 1e3;
    if (!rawRatios.empty()) {
        state.counters["raw_fill_ms"] = median(rawTimes) * 1e3;
        state.counters["ratio_raw_fill"] = median(rawRatios);
        state.counters["ratio_raw_fill_min"] =
            *std::min_element(rawRatios.begin(), rawRatios.end());
        state.counters["ratio_raw_fill_max"] =
            *std::max_element(rawRatios.begin(), rawRatios.end());
    }
    state.counters["binds"] = binds;
    state.counters["draws"] = draws;
}

// Arg: grid size. One drop of a single-piece group, picked on the running scene's board, among
// n x n groups of one that lie two cells apart, so that no snap test joins anything.
void boardDrop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Controller* controller = Controller::getInstance();
    if (!cachedPicture(kDropPictureSize)) {
        state.SkipWithError("cannot make the picture");
        return;
    }
    const float cell = static_cast<float>(kDropPictureSize) / n;
    const float spacing = 2.0f * cell;
    const float span = spacing * n;
    Scene* scene = Scene::create();
    Puzzle* board =
        Puzzle::create(pictureKey(kDropPictureSize), n, Size(span + spacing, span + spacing));
    board->setPosition(Vec2(360, 640));
    scene->addChild(board);
    controller->runWithScene(scene);
    controller->runFrame(1.0f / 60.0f);
    const float middle = (n - 1) / 2.0f;
    std::vector<Vec2> places(static_cast<size_t>(n) * n);
    for (int k = 0; k < n * n; ++k) {
        PuzzleItem* item = board->getPuzzleItem(k);
        places[k] =
            Vec2(spacing * (item->getColumn() - middle), -spacing * (item->getRow() - middle));
        item->getPuzzleContainer()->setPosition(places[k]);
    }

    Window* window = controller->getWindow();
    RefPtr<Touch> touch(makeAutoreleased<Touch>(1));
    std::vector<double> dropMedians, boardMedians, ratios;
    int k = 0;
    for (auto _ : state) {
        std::vector<double> dropTimes, boardTimes;
        for (int drop = 0; drop < kDropsPerRun; ++drop) {
            // Pieces in an order that jumps about the board, so picks walk different distances;
            // each drop takes the next piece, so neither way finds its group on top because the
            // other way has just lifted it.
            k = (k + 37) % (n * n);
            PuzzleItem* item = board->getPuzzleItem(k);
            Vec2 at = item->convertToWorldSpace(Vec2(0, 0));
            Clock::time_point start = Clock::now();
            window->handleTouchBegan(0, at);
            window->handleTouchMoved(0, at + Vec2(1, 0));
            window->handleTouchEnded(0, at + Vec2(1, 0));
            dropTimes.push_back(secondsSince(start));
            item->getPuzzleContainer()->setPosition(places[k]);

            // A drop handed to the board directly, without the engine's touch dispatch.
            k = (k + 37) % (n * n);
            item = board->getPuzzleItem(k);
            at = item->convertToWorldSpace(Vec2(0, 0));
            touch->start(at);
            start = Clock::now();
            board->onTouchBegan(touch, nullptr);
            touch->moveTo(at + Vec2(1, 0));
            board->onTouchMoved(touch, nullptr);
            board->onTouchEnded(touch, nullptr);
            boardTimes.push_back(secondsSince(start));
            item->getPuzzleContainer()->setPosition(places[k]);
        }
        dropMedians.push_back(median(dropTimes));
        boardMedians.push_back(median(boardTimes));
        ratios.push_back(dropMedians.back() / boardMedians.back());
        state.SetIterationTime(dropMedians.back());
    }
    if (board->getContainers().size() != static_cast<size_t>(n) * n)
        state.SkipWithError("a drop joined groups: the layout is wrong");
    state.counters["drop_us"] = median(dropMedians) * 1e6;
    state.counters["board_us"] = median(boardMedians) * 1e6;
    reportRatios(state, ratios);
    state.counters["groups"] = static_cast<double>(board->getContainers().size());
    controller->reset();
}

}  // namespace

BENCHMARK(boardCreate)
    ->Args({1024, 3})
    ->Args({1024, 9})
    ->Args({1024, 15})
    ->Args({1024, 30})
    ->Args({2048, 9})
    ->ArgNames({"picture", "n"})
    ->Iterations(kRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(boardDrop)->Arg(9)->Arg(30)->ArgName("n")->Iterations(kRuns)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return runHeadless(argc, argv, "boardBench");
}
