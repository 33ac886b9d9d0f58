/*
 * Times benchmark work beside a fill of known size and reports the quotient, so that the speed of
 * the machine largely cancels out. A benchmark can build a FillFloor before its loop and call
 * `measure` next to each timed run; the two lists of seconds then go to `reportAgainstFloor`,
 * which pairs them by index. Textures and floors need the engine's renderer, so `runHeadless`
 * starts the engine before it runs the benchmarks and shuts it down after them.
 */
#include "bench/BenchSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "app/GameApplication.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Headless.h"

using namespace engine;

namespace bench_support {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // An even count gives the upper of the two middle values, not their mean: {1, 2, 3, 4} yields
    // 3.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::vector<uint8_t> noisePixels(int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    uint32_t state = 12345;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // The unsigned product wraps modulo 2^32, and the fixed seed repeats the same picture in
        // each run. The lowest byte is left out because the low bits of such a generator repeat
        // after short cycles.
        state = state * 1664525u + 1013904223u;
        rgba[i] = static_cast<uint8_t>(state >> 24);
        rgba[i + 1] = static_cast<uint8_t>(state >> 16);
        rgba[i + 2] = static_cast<uint8_t>(state >> 8);
        rgba[i + 3] = 255;
    }
    return rgba;
}

Texture* makeNoisePicture(int size) {
    return Texture::createWithRGBA(noisePixels(size).data(), size, size);
}

FillFloor::FillFloor(Texture* picture, int sideIn)
    : side(sideIn),
      target(RenderTexture::create(sideIn, sideIn)),
      quad(Sprite::createWithTexture(picture)) {
    quad->setAnchorPoint(Vec2(0, 0));
    // A 1024-pixel picture and a side of 2043 give a scale of about 1.995, so the quad covers the
    // target exactly from its corner.
    quad->setScale(static_cast<float>(side) / picture->getPixelWidth(),
                   static_cast<float>(side) / picture->getPixelHeight());
    quad->setBlendFunc(BlendFunc::replace());
}

FillFloor::FillFloor(int sideIn)
    : side(sideIn),
      target(RenderTexture::create(sideIn, sideIn)),
      quad(Sprite::createWithTexture(Controller::getInstance()->getRenderer()->getWhiteTexture())) {
    quad->setAnchorPoint(Vec2(0, 0));
    quad->setScale(static_cast<float>(side), static_cast<float>(side));
    quad->setBlendFunc(BlendFunc::replace());
    quad->setColor(RgbColor{90, 140, 200});
}

double FillFloor::measure() {
    Renderer* renderer = Controller::getInstance()->getRenderer();
    const Clock::time_point start = Clock::now();
    target->beginWithClear(0, 0, 0, 0);
    quad->visit(renderer, Mat4::identity());
    target->end();
    // Must stay inside the timed span: GL may only have queued the fill by now.
    Renderer::finishGpuWork();
    return secondsSince(start);
}

void reportAgainstFloor(benchmark::State& state, const char* name, const std::vector<double>& times,
                        const std::vector<double>& floors, double pixels) {
    state.counters[name] = median(times) * 1e3;
    state.counters["floor_ms"] = median(floors) * 1e3;
    std::vector<double> ratios;
    // Ratios are taken run by run before the median. Times {2, 4, 9} over floors {1, 4, 3} give
    // {2, 1, 3}, so 2, where the quotient of the medians would be 4/3.
    for (size_t i = 0; i < times.size() && i < floors.size(); ++i) {
        if (floors[i] > 0)
            ratios.push_back(times[i] / floors[i]);
    }
    reportRatios(state, ratios);
    state.counters["pixels"] = pixels;
}

void reportRatios(benchmark::State& state, const std::vector<double>& ratios) {
    // With no ratios the counters stay unset, and the dereferences below need at least one
    // element.
    if (ratios.empty())
        return;
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}

int runHeadless(int argc, char** argv, const char* name) {
    if (!startHeadless(name, kDesignSize)) {
        std::fprintf(stderr, "%s: cannot open an offscreen GL view\n", name);
        return 1;
    }
    Files::getInstance()->setContentRoot(JIGSAW_CONTENT_DIR);
    setLogLevel(LogLevel::Warning);
    // Takes the flags it knows out of `argv`, so whatever is left for the next check is
    // unrecognised.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Autoreleased objects go first, while the controller is still up.
    AutoreleasePool::getInstance()->clear();
    Controller::getInstance()->shutdown();
    return 0;
}

}  // namespace bench_support
