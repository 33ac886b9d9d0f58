// One play frame of a scattered board of single-piece groups (81: the 9 x 9 of the hardest level;
// 900: a 30 x 30 board for headroom) on the game's 700 x 1000 board area, with the groups'
// shadows drawn, against a floor measured in the same run: a frame that shows the whole picture
// once as one quad over the same board area. The same board without its shadows rides along, so
// that what the shadows cost is a ratio of frames drawn side by side too. All go through the
// controller's whole main loop with the GPU work finished, interleaved frame by frame.
// Counters: `frame_ms`, `floor_ms` and `plain_ms` (medians), `ratio` (frame to floor, median of
// the per-frame ratios, with `ratio_min` and `ratio_max`), `shadow_cost` (frame to plain frame,
// median of the per-frame ratios) and `draw_calls` of a frame with shadows.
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

// Arg: grid size.
void boardFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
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
    std::vector<double> frames, floors, plains, costs;
    unsigned drawCalls = 0;
    for (auto _ : state) {
        board->setVisible(true);
        whole->setVisible(false);
        GroupEffects::setShown(true);
        renderer->resetDrawCallCount();
        const double seconds = timeFrame(controller);
        drawCalls = renderer->getDrawCallCount();
        state.SetIterationTime(seconds);
        frames.push_back(seconds);

        GroupEffects::setShown(false);
        plains.push_back(timeFrame(controller));
        costs.push_back(seconds / plains.back());

        board->setVisible(false);
        whole->setVisible(true);
        floors.push_back(timeFrame(controller));
    }
    GroupEffects::setShown(true);
    reportAgainstFloor(state, "frame_ms", frames, floors, kBoardArea.width * kBoardArea.height);
    state.counters["plain_ms"] = median(plains) * 1e3;
    state.counters["shadow_cost"] = median(costs);
    state.counters["draw_calls"] = drawCalls;
}

}  // namespace

BENCHMARK(boardFrame)
    ->ArgName("groups_side")
    ->Arg(9)
    ->Arg(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runHeadless(argc, argv, "frameBench");
}
