// One play frame of a 9 x 9 board (81 groups of one piece, the largest board of the game) and of a
// 30 x 30 board (900 groups, the stress case) against a floor frame measured in the same run: one
// textured quad over the same area of the screen as the board's pieces (the box around all their
// quads), of the same texture and blend. Both frames go through the controller's whole main loop
// with the GPU work finished, interleaved frame by frame (the board and the quad share one scene
// and take turns being shown).
//
// Three frames per board (`frame`): 0 settled (nothing moves), 1 the top group held and dragged a
// little every frame, 2 a bottom group nudged before every measured frame, so that the settled
// groups' picture must be rendered again in it (the frame before, in which the nudged group
// counts as changed and everything is drawn directly, is not measured). Each with the settled
// groups' picture (`cache:1`) and without it (`cache:0`, every group drawn directly, as before
// the picture existed).
//
// Counters: the medians of the wall time (`frame_ms`, `floor_ms`, `ratio`) and of the CPU time of
// all the process's threads, the GL driver's rasteriser threads included (`frame_cpu_ms`,
// `floor_cpu_ms`, `cpu_ratio`), which a loaded machine disturbs far less; the spread of each
// ratio over eleven equal slices of the run (`ratio_min`/`ratio_max`, `cpu_ratio_min`/
// `cpu_ratio_max`); `pixels` the piece images fill (overlaps counted) against `floor_pixels`; the
// board's `draw_calls` per frame and `picture_renders` (renders of the settled groups' picture
// per measured frame).
// Each board runs with its effects (`effects:1`: shadows, lift, snap highlight) and without.
// Run: `frameBench --benchmark_min_time=5`.
//
// `boardPick`: the frame of a pick from the bottom of the 9 x 9 and the 30 x 30 board (`n`), with
// its effects, against the same floor; counters the medians as above, `pick_ratio` (with
// `_min`/`_max` over eleven slices), `pick_cpu_ratio`, and `picture_renders` and `picture_mends`
// per pick.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "board/GroupEffects.h"
#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "board/SettledGroupsCache.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace bench_support;

namespace {

constexpr int kSlices = 11;
constexpr float kFrameSeconds = 1.0f / 60.0f;

// The sprite quads under a node in world units (one unit per pixel headless): the pixels they
// draw added up (only their drawn polygon, where they have one), the box around them, and the
// texture and blend of the last one.
struct SpriteCover {
    double pixels = 0.0;
    Rect box;
    Texture* texture = nullptr;
    BlendFunc blend;
};

void addSpriteCover(const Node* node, const Mat4& parentTransform, SpriteCover& cover) {
    if (!node->isVisible())
        return;
    const Mat4 transform = parentTransform * node->getNodeToParentTransform();
    // A render texture draws its picture through a sprite of its own.
    if (auto* picture = dynamic_cast<const RenderTexture*>(node))
        addSpriteCover(picture->getSprite(), transform, cover);
    if (auto* sprite = dynamic_cast<const Sprite*>(node); sprite && sprite->getTexture()) {
        const Size size = sprite->getContentSize();
        const Rect quad = transform.transformRect(Rect(0, 0, size.width, size.height));
        double drawn = static_cast<double>(quad.size.width) * quad.size.height;
        const std::vector<Vec2>& polygon = sprite->getDrawnPolygon();
        if (polygon.size() >= 3 && size.width > 0 && size.height > 0) {
            // The share of the rectangle the polygon covers (shoelace area).
            double area = 0.0;
            for (size_t k = 0; k < polygon.size(); ++k) {
                const Vec2 a = polygon[k];
                const Vec2 b = polygon[(k + 1) % polygon.size()];
                area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
            }
            drawn *= std::abs(area) / 2.0 / (static_cast<double>(size.width) * size.height);
        }
        cover.pixels += drawn;
        if (!cover.texture) {
            cover.box = quad;
        } else {
            const float minX = std::min(cover.box.getMinX(), quad.getMinX());
            const float minY = std::min(cover.box.getMinY(), quad.getMinY());
            const float maxX = std::max(cover.box.getMaxX(), quad.getMaxX());
            const float maxY = std::max(cover.box.getMaxY(), quad.getMaxY());
            cover.box = Rect(minX, minY, maxX - minX, maxY - minY);
        }
        cover.texture = sprite->getTexture();
        cover.blend = sprite->getBlendFunc();
    }
    for (const Node* child : node->getChildren()) addSpriteCover(child, transform, cover);
}

struct FrameTime {
    double wall = 0.0;
    double cpu = 0.0;
};

// One frame of `scene`, which the frame before has already put on the screen.
FrameTime timeFrame(Controller* controller) {
    const Clock::time_point start = Clock::now();
    const double cpuStart = processCpuSeconds();
    controller->runFrame(kFrameSeconds);
    Renderer::finishGpuWork();
    return {secondsSince(start), processCpuSeconds() - cpuStart};
}

// Sets `<name>` to the ratio of the medians of `times` and `floors`, and its spread over slices.
void reportRatio(benchmark::State& state, const std::string& name, const std::vector<double>& times,
                 const std::vector<double>& floors) {
    const double floorMedian = median(floors);
    state.counters[name] = floorMedian > 0 ? median(times) / floorMedian : 0.0;
    const size_t slice = times.size() / kSlices;
    if (slice == 0)
        return;
    std::vector<double> ratios;
    for (int s = 0; s < kSlices; ++s) {
        const auto from = static_cast<std::ptrdiff_t>(s * slice);
        const auto to = static_cast<std::ptrdiff_t>((s + 1) * slice);
        const double f = median({floors.begin() + from, floors.begin() + to});
        ratios.push_back(f > 0 ? median({times.begin() + from, times.begin() + to}) / f : 0.0);
    }
    state.counters[name + "_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters[name + "_max"] = *std::max_element(ratios.begin(), ratios.end());
}

// The wall and CPU times of the measured frames and of the floor frames beside them.
struct FrameSamples {
    std::vector<double> frameWall, floorWall, frameCpu, floorCpu;

    void add(const FrameTime& frame, const FrameTime& floor) {
        frameWall.push_back(frame.wall);
        frameCpu.push_back(frame.cpu);
        floorWall.push_back(floor.wall);
        floorCpu.push_back(floor.cpu);
    }
    size_t count() const { return frameWall.size(); }

    // Sets `frame_ms`, `floor_ms`, `frame_cpu_ms` and `floor_cpu_ms` (medians), and
    // `<ratioName>` and `<cpuRatioName>` with their spread.
    void report(benchmark::State& state, const std::string& ratioName,
                const std::string& cpuRatioName) const {
        state.counters["frame_ms"] = median(frameWall) * 1e3;
        state.counters["floor_ms"] = median(floorWall) * 1e3;
        state.counters["frame_cpu_ms"] = median(frameCpu) * 1e3;
        state.counters["floor_cpu_ms"] = median(floorCpu) * 1e3;
        reportRatio(state, ratioName, frameWall, floorWall);
        reportRatio(state, cpuRatioName, frameCpu, floorCpu);
    }
};

// What happens on the board before each measured frame.
enum class FrameKind { Settled = 0, Dragged = 1, Rerendered = 2 };

// A board of `n` x `n` on a scene of its own, and the floor's quad beside it (hidden).
struct BoardScene {
    RefPtr<Scene> scene;
    Puzzle* board = nullptr;
    Sprite* quad = nullptr;
    SpriteCover cover;
    Rect area;
};

// Starts from a reset controller, builds the board of `n` x `n` and the floor's quad, shows their
// scene, lets `prepare` (when given) change the board before it is first drawn, and runs the
// frames in which the board settles. False (the benchmark skipped) when the board is not built.
bool setUpBoardScene(benchmark::State& state, int n, BoardScene& made,
                     const std::function<void(Puzzle*)>& prepare = {}) {
    Controller* controller = Controller::getInstance();
    controller->reset();
    made.scene = Scene::create();
    made.board = Puzzle::create("pictures/meadow/1.jpg", n, Size(700, 1000));
    if (!made.board->isBuilt()) {
        state.SkipWithError("the board could not be built");
        return false;
    }
    made.board->setPosition(360, 530);
    made.scene->addChild(made.board);

    addSpriteCover(made.board, Mat4::identity(), made.cover);
    if (!made.cover.texture) {
        state.SkipWithError("the board shows no sprite");
        return false;
    }
    const Size screen = Controller::getInstance()->getDesignSize();
    made.area = made.cover.box.intersection(Rect(0, 0, screen.width, screen.height));
    made.quad = Sprite::createWithTexture(made.cover.texture);
    made.quad->setBlendFunc(made.cover.blend);
    made.quad->setAnchorPoint(Vec2(0, 0));
    made.quad->setPosition(made.area.origin);
    const Size texture = made.cover.texture->getContentSize();
    made.quad->setScale(made.area.size.width / texture.width,
                        made.area.size.height / texture.height);
    made.quad->setVisible(false);
    made.scene->addChild(made.quad);

    controller->replaceScene(made.scene.get());
    if (prepare)
        prepare(made.board);
    for (int k = 0; k < 30; ++k) controller->runFrame(kFrameSeconds);
    Renderer::finishGpuWork();
    return true;
}

// The floor frame: the board hidden, the quad shown.
FrameTime timeFloor(Controller* controller, BoardScene& made) {
    made.board->setVisible(false);
    made.quad->setVisible(true);
    const FrameTime floor = timeFrame(controller);
    made.board->setVisible(true);
    made.quad->setVisible(false);
    return floor;
}

// Args: grid size, effects shown (0 or 1), the frame (FrameKind), the settled groups' picture
// used (0 or 1).
void boardFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    GroupEffects::setShown(state.range(1) != 0);
    const auto kind = static_cast<FrameKind>(state.range(2));
    SettledGroupsCache::setEnabled(state.range(3) != 0);
    Controller* controller = Controller::getInstance();

    // The top group held for the dragged frames, the bottom one nudged for the re-rendered ones.
    PuzzleContainer* top = nullptr;
    Node* bottom = nullptr;
    BoardScene made;
    const bool shown = setUpBoardScene(state, n, made, [&](Puzzle* board) {
        board->sortAllChildren();
        top = dynamic_cast<PuzzleContainer*>(board->getChildren().back());
        bottom = board->getChildren().at(0);
        if (kind == FrameKind::Dragged && top) {
            top->setDrawOrder(2);
            top->getEffects().setHeld(true);
        }
    });
    if (!shown)
        return;
    Puzzle* board = made.board;

    FrameSamples samples;
    Renderer* renderer = controller->getRenderer();
    unsigned drawCalls = 0;
    unsigned pictureRenders = 0;
    float step = 1.0f;
    for (auto _ : state) {
        step = -step;
        if (kind == FrameKind::Dragged && top) {
            top->setPosition(top->getPosition() + Vec2(3.0f * step, 0.0f));
        } else if (kind == FrameKind::Rerendered) {
            bottom->setPosition(bottom->getPosition() + Vec2(step, 0.0f));
            controller->runFrame(kFrameSeconds);
            Renderer::finishGpuWork();
        }
        const SettledGroupsCache& cache = board->getSettledGroupsCache();
        const unsigned rendersBefore = cache.getRenderCount() + cache.getMendCount();
        renderer->resetDrawCallCount();
        const FrameTime frame = timeFrame(controller);
        drawCalls = renderer->getDrawCallCount();
        pictureRenders += cache.getRenderCount() + cache.getMendCount() - rendersBefore;
        state.SetIterationTime(frame.wall);
        samples.add(frame, timeFloor(controller, made));
    }

    samples.report(state, "ratio", "cpu_ratio");
    state.counters["pixels"] = made.cover.pixels;
    state.counters["floor_pixels"] =
        static_cast<double>(made.area.size.width) * made.area.size.height;
    state.counters["draw_calls"] = drawCalls;
    state.counters["picture_renders"] =
        samples.count() == 0 ? 0.0 : static_cast<double>(pictureRenders) / samples.count();
    controller->reset();
    GroupEffects::setShown(true);
    SettledGroupsCache::setEnabled(true);
}

// The frame of a pick from the bottom of the stack, as a touch makes it (the group held and put
// on top), against the settled frame's floor. Between picks (not measured) the group is dropped
// on top where it was and settles, so that every pick takes the group now at the bottom.
// Arg: grid size.
void boardPick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Controller* controller = Controller::getInstance();
    BoardScene made;
    if (!setUpBoardScene(state, n, made))
        return;
    Puzzle* board = made.board;

    const SettledGroupsCache& cache = board->getSettledGroupsCache();
    FrameSamples samples;
    unsigned renders = 0;
    unsigned mends = 0;
    PuzzleContainer* lastDropped = nullptr;
    for (auto _ : state) {
        board->sortAllChildren();
        auto* picked = dynamic_cast<PuzzleContainer*>(board->getChildren().at(0));
        if (!picked) {
            state.SkipWithError("the board's bottom child is not a group");
            return;
        }
        picked->setDrawOrder(2);
        picked->getEffects().setHeld(true);
        const unsigned rendersBefore = cache.getRenderCount();
        const unsigned mendsBefore = cache.getMendCount();
        const FrameTime frame = timeFrame(controller);
        renders += cache.getRenderCount() - rendersBefore;
        mends += cache.getMendCount() - mendsBefore;
        state.SetIterationTime(frame.wall);
        samples.add(frame, timeFloor(controller, made));

        // The drop, as the board makes it, and the frames of its settling.
        picked->getEffects().setHeld(false);
        if (lastDropped)
            lastDropped->setDrawOrder(0);
        picked->setDrawOrder(1);
        lastDropped = picked;
        for (int k = 0; k < 16; ++k) controller->runFrame(kFrameSeconds);
        Renderer::finishGpuWork();
    }
    samples.report(state, "pick_ratio", "pick_cpu_ratio");
    const double picks = samples.count() == 0 ? 1.0 : static_cast<double>(samples.count());
    state.counters["picture_renders"] = renders / picks;
    state.counters["picture_mends"] = mends / picks;
    controller->reset();
}

}  // namespace

// Every board, effects, frame and picture setting.
void boardFrameCases(benchmark::internal::Benchmark* bench) {
    for (int n : {9, 30}) {
        for (int effects : {1, 0}) {
            for (int frame : {0, 1, 2}) {
                for (int cache : {1, 0}) bench->Args({n, effects, frame, cache});
            }
        }
    }
}

BENCHMARK(boardFrame)
    ->ArgNames({"groups_side", "effects", "frame", "cache"})
    ->Apply(boardFrameCases)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(boardPick)->ArgNames({"n"})->Arg(9)->Arg(30)->Iterations(110)->UseManualTime()->Unit(
    benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runHeadless(argc, argv, "frameBench");
}
