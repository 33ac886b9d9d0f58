// Board generation (`Puzzle::create`: n x n piece images, groups, scatter) for n = 2 .. 9, 20 and
// 30 on a 1024 x 1024 picture, against a fill floor measured in the same run: the pixels of all
// the board's piece images filled once into one render texture by a single textured quad. Both
// are timed with the GPU work finished (finishGpuWork), interleaved iteration by iteration,
// medians. Also one drop (touch start with the pick, one move, touch end with the snap tests and
// the depth walk) on 9 x 9 and 30 x 30 boards whose pieces all sit in groups of their own, through
// the engine's touch dispatch (`drop_us`) and handed to the board directly (`board_us`). Run:
// `boardBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true`.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchSupport.h"
#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/platform/Controller.h"
#include "engine/platform/View.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

using namespace engine;
using namespace bench_support;

namespace {

constexpr int kPictureSize = 1024;
constexpr const char* kPictureKey = "bench/board-picture";

// An opaque picture with detail everywhere, kept in the texture cache under kPictureKey.
Texture* cachedPicture() {
    TextureCache* cache = Controller::getInstance()->getTextureCache();
    if (Texture* found = cache->findTexture(kPictureKey))
        return found;
    Texture* picture = makeNoisePicture(kPictureSize);
    if (picture)
        cache->addTexture(kPictureKey, picture);
    return picture;
}

// Arg: grid size. Iteration time is the board's creation; the floor rides along.
void boardCreate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RefPtr<Texture> picture = cachedPicture();
    if (!picture || !Controller::getInstance()->getTextureCache()->getOrLoad("alpha.png")) {
        state.SkipWithError("cannot make the picture or load alpha.png");
        return;
    }
    // Every piece image is trunc(2 x cell) square; the floor fills as many pixels at once.
    const int image = static_cast<int>(2.0f * kPictureSize / n);
    FillFloor floor(picture.get(), image * n);

    std::vector<double> boardTimes, floorTimes;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        RefPtr<Puzzle> board = Puzzle::create(kPictureKey, n, Size(600, 600));
        Renderer::finishGpuWork();
        const double boardSeconds = secondsSince(start);
        state.SetIterationTime(boardSeconds);
        boardTimes.push_back(boardSeconds);
        if (!board->isBuilt()) {
            state.SkipWithError("the board was not built");
            break;
        }

        floorTimes.push_back(floor.measure());

        // The board goes with its screen; free it outside the timing.
        board.reset();
        AutoreleasePool::getInstance()->clear();
    }
    reportAgainstFloor(state, "create_ms", boardTimes, floorTimes, floor.pixels());
}

// Arg: grid size. One drop of a single-piece group, picked on the running scene's board, among
// n x n groups of one that lie two cells apart, so that no snap test joins anything.
void boardDrop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Controller* controller = Controller::getInstance();
    if (!cachedPicture()) {
        state.SkipWithError("cannot make the picture");
        return;
    }
    const float cell = static_cast<float>(kPictureSize) / n;
    const float spacing = 2.0f * cell;
    const float span = spacing * n;
    Scene* scene = Scene::create();
    Puzzle* board = Puzzle::create(kPictureKey, n, Size(span + spacing, span + spacing));
    board->setPosition(Vec2(360, 640));
    scene->addChild(board);
    controller->runWithScene(scene);
    controller->mainLoop(1.0f / 60.0f);
    const float middle = (n - 1) / 2.0f;
    std::vector<Vec2> places(static_cast<size_t>(n) * n);
    for (int k = 0; k < n * n; ++k) {
        PuzzleItem* item = board->getPuzzleItem(k);
        places[k] =
            Vec2(spacing * (item->getColumn() - middle), -spacing * (item->getRow() - middle));
        item->getPuzzleContainer()->setPosition(places[k]);
    }

    View* view = controller->getView();
    RefPtr<Touch> touch(makeAutoreleased<Touch>(1));
    std::vector<double> dropTimes, boardTimes;
    int k = 0;
    for (auto _ : state) {
        // Pieces in an order that jumps about the board, so picks walk different distances.
        k = (k + 37) % (n * n);
        PuzzleItem* item = board->getPuzzleItem(k);
        const Vec2 at = item->convertToWorldSpace(Vec2(0, 0));
        Clock::time_point start = Clock::now();
        view->handleTouchBegan(0, at);
        view->handleTouchMoved(0, at + Vec2(1, 0));
        view->handleTouchEnded(0, at + Vec2(1, 0));
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        dropTimes.push_back(seconds);
        item->getPuzzleContainer()->setPosition(places[k]);

        // The same drop handed to the board directly, without the engine's touch dispatch.
        touch->start(at);
        start = Clock::now();
        board->onTouchBegan(touch, nullptr);
        touch->moveTo(at + Vec2(1, 0));
        board->onTouchMoved(touch, nullptr);
        board->onTouchEnded(touch, nullptr);
        boardTimes.push_back(secondsSince(start));
        item->getPuzzleContainer()->setPosition(places[k]);
    }
    if (board->getContainers().size() != static_cast<size_t>(n) * n)
        state.SkipWithError("a drop joined groups: the layout is wrong");
    state.counters["drop_us"] = median(dropTimes) * 1e6;
    state.counters["board_us"] = median(boardTimes) * 1e6;
    state.counters["groups"] = static_cast<double>(board->getContainers().size());
    controller->reset();
}

}  // namespace

BENCHMARK(boardCreate)
    ->DenseRange(2, 9)
    ->Arg(20)
    ->Arg(30)
    ->ArgName("n")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(boardDrop)->Arg(9)->Arg(30)->ArgName("n")->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return runHeadless(argc, argv, "boardBench");
}
