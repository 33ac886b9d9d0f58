// Board creation timed the same way on the desktop (offscreen) and in the browser (the page's
// canvas), so that the two builds can be set side by side on one machine: a shipped picture cut
// 9 x 9 by `Puzzle::create`, then one pixel read back (a read waits for all the drawing before it,
// in the browser's GPU process too, where a finish may return sooner), kRuns times after one
// warm-up; one line with the median and the spread. bench/web_figures.py runs both and prints their
// ratio. Run: `boardTiming` on the desktop; in the browser, the bench page with
// ?program=board_timing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/GameApplication.h"
#include "board/Puzzle.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Headless.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"

namespace {

constexpr int kRuns = 11;
constexpr int kGrid = 9;
constexpr const char* kPicture = "pictures/meadow/1.jpg";

bool openWindow() {
#if defined(__EMSCRIPTEN__)
    engine::Files::getInstance()->setContentRoot("/content");
    engine::WindowConfig config;
    config.designSize = kDesignSize;
    engine::Window::setConfig(config);
    engine::Window* window = engine::Window::create("board timing");
    if (!window)
        return false;
    window->setDesignSize(kDesignSize.width, kDesignSize.height);
    engine::Controller::getInstance()->setWindow(window);
    return true;
#else
    engine::Files::getInstance()->setContentRoot(JIGSAW_CONTENT_DIR);
    return engine::startHeadless("board timing", kDesignSize);
#endif
}

}  // namespace

int main() {
    engine::setLogLevel(engine::LogLevel::Warning);
    if (!openWindow()) {
        std::fprintf(stderr, "boardTiming: no GL window\n");
        return 1;
    }
    engine::TextureCache* textures = engine::Controller::getInstance()->getTextureCache();
    if (!textures->getOrLoad(kPicture) || !textures->getOrLoad("alpha.png")) {
        std::fprintf(stderr, "boardTiming: cannot load %s or alpha.png\n", kPicture);
        return 1;
    }
    engine::RefPtr<engine::RenderTexture> probe = engine::RenderTexture::create(1, 1);
    std::vector<double> times;
    for (int run = 0; run <= kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        engine::RefPtr<Puzzle> board = Puzzle::create(kPicture, kGrid, engine::Size(600, 600));
        engine::Renderer::finishGpuWork();
        probe->beginWithClear(0, 0, 0, 1);
        probe->end();
        (void)probe->readPixels();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (!board || !board->isBuilt()) {
            std::fprintf(stderr, "boardTiming: the board was not built\n");
            return 1;
        }
        if (run > 0)  // the first one warms the caches up
            times.push_back(ms);
        board.reset();
        engine::AutoreleasePool::getInstance()->clear();
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "boardTiming: %d x %d board creation: median %.2f ms (min %.2f, max %.2f) over %d "
        "runs\n",
        kGrid, kGrid, times[times.size() / 2], times.front(), times.back(), kRuns);
    return 0;
}
