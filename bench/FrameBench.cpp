// One play frame of a scattered board of single-piece groups (81: the 9 x 9 of the hardest level;
// 900: a 30 x 30 board for headroom) on the game's 700 x 1000 board area, with the groups'
// shadows drawn and without, against a floor measured in the same run: a frame that shows the
// whole picture once as one quad over the same board area. Both go through the controller's
// whole main loop with the GPU work finished, interleaved frame by frame; medians.
// Counters: `frame_ms`, `floor_ms`, `ratio` (of the medians) and `draw_calls` of a board frame.
// Run: `frameBench --benchmark_repetitions=11 --benchmark_report_aggregates_only=true`.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchSupport.h"
#include "board/GroupEffects.h"
#include "board/Puzzle.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/Controller.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace bench_support;

namespace {

constexpr int kPictureSize = 1024;
constexpr const char* kPictureKey = "bench/frame-picture";
const Size kBoardArea(700, 1000);
const Vec2 kBoardCentre(360, 530);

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

// Seconds of one frame through the main loop, GPU work finished.
double timeFrame(Controller* controller) {
    const Clock::time_point start = Clock::now();
    controller->mainLoop(1.0f / 60.0f);
    glFinish();
    return secondsSince(start);
}

// Args: grid size, effects shown (0 or 1).
void boardFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    GroupEffects::setShown(state.range(1) != 0);
    Controller* controller = Controller::getInstance();
    Texture* picture = cachedPicture();
    if (!picture) {
        state.SkipWithError("cannot make the picture");
        return;
    }
    RefPtr<Scene> scene(Scene::create());
    Puzzle* board = Puzzle::create(kPictureKey, n, kBoardArea);
    if (!board->isBuilt()) {
        state.SkipWithError("the board could not be built");
        return;
    }
    board->setPosition(kBoardCentre);
    scene->addChild(board);
    // The floor: the whole picture once, over the board area.
    Sprite* whole = Sprite::createWithTexture(picture);
    whole->setPosition(kBoardCentre);
    whole->setScale(kBoardArea.width / kPictureSize, kBoardArea.height / kPictureSize);
    scene->addChild(whole);

    controller->reset();
    controller->runWithScene(scene.get());
    controller->mainLoop(1.0f / 60.0f);
    Renderer* renderer = controller->getRenderer();
    std::vector<double> frames, floors;
    unsigned drawCalls = 0;
    for (auto _ : state) {
        board->setVisible(true);
        whole->setVisible(false);
        renderer->resetDrawCallCount();
        const double seconds = timeFrame(controller);
        drawCalls = renderer->getDrawCallCount();
        state.SetIterationTime(seconds);
        frames.push_back(seconds);

        board->setVisible(false);
        whole->setVisible(true);
        floors.push_back(timeFrame(controller));
    }
    reportAgainstFloor(state, "frame_ms", frames, floors, kBoardArea.width * kBoardArea.height);
    state.counters["draw_calls"] = drawCalls;
    GroupEffects::setShown(true);
}

}  // namespace

BENCHMARK(boardFrame)
    ->ArgNames({"groups_side", "effects"})
    ->Args({9, 1})
    ->Args({9, 0})
    ->Args({30, 1})
    ->Args({30, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runHeadless(argc, argv, "frameBench");
}
