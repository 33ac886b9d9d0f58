// One play frame of a 9 x 9 board (81 groups of one piece, the worst case of the game) against an
// empty frame, both through the controller's whole main loop with the GPU work finished.
// Run: `frameBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true`.

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "board/Puzzle.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/Controller.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

using namespace engine;
using bench_support::runHeadless;

namespace {

void runFrames(benchmark::State& state, Scene* scene) {
    Controller* controller = Controller::getInstance();
    controller->reset();
    controller->runWithScene(scene);
    controller->mainLoop(1.0f / 60.0f);
    controller->getRenderer()->resetDrawCallCount();
    unsigned frames = 0;
    for (auto _ : state) {
        controller->mainLoop(1.0f / 60.0f);
        glFinish();
        ++frames;
    }
    state.counters["draw_calls"] =
        static_cast<double>(controller->getRenderer()->getDrawCallCount()) / (frames ? frames : 1);
}

void emptyFrame(benchmark::State& state) {
    RefPtr<Scene> scene(Scene::create());
    runFrames(state, scene.get());
}

void boardFrame81Groups(benchmark::State& state) {
    RefPtr<Scene> scene(Scene::create());
    Puzzle* board = Puzzle::create("pictures/meadow/1.jpg", 9, Size(700, 1000));
    if (!board->isBuilt()) {
        state.SkipWithError("the board could not be built");
        return;
    }
    board->setPosition(360, 530);
    scene->addChild(board);
    runFrames(state, scene.get());
}

}  // namespace

BENCHMARK(emptyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(boardFrame81Groups)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runHeadless(argc, argv, "frameBench");
}
