// The browsing screens: the time from making and pushing the package list and the package screen
// to their first drawn frame (GPU work finished), on the first visit (no picture in the texture
// cache) and on the second (the pictures cached), as ratios to one frame at 60 per second and to
// an empty frame measured beside them. The first visit is split into building the screen (which
// loads every picture it shows), the share of that spent decoding and uploading the pictures
// and the share spent on the screen's own art (both measured on their own beside it), and drawing
// the first frame; `later_frame_ms` is a frame of the screen once it is shown, the cost of
// drawing it at all.
// The figures: `first_visit_frames` (the first visit in frames of 16.7 ms, with `_min`/
// `_max`), `steady_vs_menu` (a later frame of the screen against a frame of the main menu
// measured beside it in every visit, median of the visits' ratios, with `_min`/`_max`), and
// `overdraw` and `menu_overdraw` (fragments drawn per pixel of the screen in a later frame, counted
// by the renderer's overdraw switch), and `draw_calls` and `menu_draw_calls` (draw calls of such a
// frame). Benchmarks: `packageList/list` (the shipped catalogue),
// `packageList/list_eight_packages` and `packageScreen/package`.
// Run: `screenBench` (each benchmark runs its own 15 visits and reports medians and spreads).

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <SDL_image.h>

#include "bench/BenchSupport.h"
#include "data/GameData.h"
#include "data/PackageDataManager.h"
#include "data/Thumbnails.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "screens/MainScene.h"
#include "screens/PackageListScene.h"
#include "screens/PackageScene.h"

using bench_support::Clock;
using bench_support::median;
using bench_support::secondsSince;
using engine::Controller;

namespace {

constexpr int kVisits = 15;
constexpr double kFrameSeconds = 1.0 / 60.0;
// The art of the browsing scene file and of the page dots, loaded on a first visit as well; the
// package screen adds its card and star.
const std::vector<std::string> kScreenArt = {"ui/browse.png", "ui/close.png",
                                             "ui/clock.png",  "fonts/puzzle.png",
                                             "img/Dot.png",   "img/Dot_selected.png"};

// The folder made by fullCatalogueContent ("" until then).
std::string madeContent;

// A content folder with the game's content and a full catalogue: eight packages of four pictures
// at easy, so that the two pages the list builds at once are full.
std::string fullCatalogueContent() {
    std::string& folder = madeContent;
    if (!folder.empty())
        return folder;
    char pattern[] = "/tmp/jigsaw-screenbench-XXXXXX";
    if (!mkdtemp(pattern))
        return "";
    folder = pattern;
    const std::string content = JIGSAW_CONTENT_DIR;
    if (DIR* dir = opendir(content.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != "package.json")
                symlink((content + "/" + name).c_str(), (folder + "/" + name).c_str());
        }
        closedir(dir);
    }
    const char* sets[] = {"meadow", "harbour", "forest", "nebula"};
    std::string packages;
    for (int p = 0; p < 8; ++p) {
        std::string images;
        for (int i = 0; i < 4; ++i) {
            images += std::string(i ? ", " : "") + "\"pictures/" + sets[(p + i) % 4] + "/" +
                      std::to_string((p / 4 + i) % 4 + 1) + ".jpg\"";
        }
        packages += std::string(p ? ", " : "") + "{\"name\": \"P" + std::to_string(p) +
                    "\", \"preview\": \"\", \"images\": [" + images + "]}";
    }
    std::ofstream(folder + "/package.json") << "{\"levels\": [[" << packages << "], [], []]}";
    return folder;
}

// Removes the folder made above (its links and the catalogue).
void removeContent(const std::string& folder) {
    if (folder.empty())
        return;
    std::system(("rm -rf '" + folder + "'").c_str());
}

// Seconds of one frame of whatever is on top.
double emptyFrame() {
    Controller* controller = Controller::getInstance();
    const Clock::time_point start = Clock::now();
    controller->runFrame(static_cast<float>(kFrameSeconds));
    engine::Renderer::finishGpuWork();
    return secondsSince(start);
}

double overdraw(unsigned* drawCalls = nullptr);

// Seconds from making and pushing a screen to the end of its first frame on the GPU; with
// `steadySeconds`, also the seconds of a later frame of the same screen.
double visit(const std::function<engine::Scene*()>& make, double* buildSeconds = nullptr,
             double* steadySeconds = nullptr, double* fragments = nullptr,
             unsigned* drawCalls = nullptr) {
    Controller* controller = Controller::getInstance();
    const Clock::time_point start = Clock::now();
    engine::Scene* scene = make();
    if (buildSeconds)
        *buildSeconds = secondsSince(start);
    controller->pushScene(scene);
    controller->runFrame(static_cast<float>(kFrameSeconds));
    engine::Renderer::finishGpuWork();
    const double seconds = secondsSince(start);
    if (steadySeconds) {
        std::vector<double> later;
        for (int i = 0; i < 3; ++i) later.push_back(emptyFrame());
        *steadySeconds = median(later);
    }
    if (fragments)
        *fragments = overdraw(drawCalls);
    controller->popScene();
    controller->runFrame(static_cast<float>(kFrameSeconds));
    engine::Renderer::finishGpuWork();
    return seconds;
}

// Fragments drawn per pixel of the screen in one frame of whatever is on top, and that frame's
// draw calls.
double overdraw(unsigned* drawCalls) {
    Controller* controller = Controller::getInstance();
    engine::Renderer::setOverdrawCounting(true);
    controller->getRenderer()->resetDrawCallCount();
    controller->runFrame(static_cast<float>(kFrameSeconds));
    if (drawCalls)
        *drawCalls = controller->getRenderer()->getDrawCallCount();
    engine::Renderer::finishGpuWork();
    engine::Renderer::setOverdrawCounting(false);
    const engine::Renderer::Target& screen = controller->getRenderer()->getScreenTarget();
    const std::vector<uint8_t> pixels = engine::readFramebufferPixels(
        0, screen.originX, screen.originY, screen.pixelWidth, screen.pixelHeight);
    double sum = 0;
    for (size_t k = 0; k < pixels.size(); k += 4) sum += pixels[k];
    return pixels.empty() ? 0.0 : sum / static_cast<double>(pixels.size() / 4);
}

// A later frame of the main menu (the median of three), and its overdraw.
double menuFrame(double* fragments = nullptr, unsigned* drawCalls = nullptr) {
    Controller* controller = Controller::getInstance();
    controller->pushScene(MainScene::create());
    for (int i = 0; i < 2; ++i) emptyFrame();
    std::vector<double> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(emptyFrame());
    if (fragments)
        *fragments = overdraw(drawCalls);
    controller->popScene();
    emptyFrame();
    return median(frames);
}

// The pictures a screen shows, decoded and uploaded on their own: the share of a first visit
// that picture loading takes.
double loadPictures(const std::vector<std::string>& pictures) {
    engine::TextureCache* cache = Controller::getInstance()->getTextureCache();
    const Clock::time_point start = Clock::now();
    for (const std::string& picture : pictures) cache->getOrLoad(picture);
    engine::Renderer::finishGpuWork();
    const double seconds = secondsSince(start);
    for (const std::string& picture : pictures) cache->removeTextureForKey(picture);
    return seconds;
}

// The pictures decoded from their files alone, without making textures of them: the part of
// loading that the file format costs.
double decodePictures(const std::vector<std::string>& pictures) {
    std::vector<std::vector<uint8_t>> files;
    for (const std::string& picture : pictures) {
        if (auto data = engine::Files::getInstance()->readBytes(picture))
            files.push_back(std::move(*data));
    }
    const Clock::time_point start = Clock::now();
    for (const std::vector<uint8_t>& file : files) {
        SDL_RWops* stream = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
        if (SDL_Surface* surface = stream ? IMG_Load_RW(stream, 1) : nullptr)
            SDL_FreeSurface(surface);
    }
    return secondsSince(start);
}

void setCounters(benchmark::State& state, const char* name, std::vector<double> seconds,
                 const std::vector<double>& floors) {
    std::vector<double> frames;
    std::vector<double> ratios;
    for (size_t i = 0; i < seconds.size(); ++i) {
        frames.push_back(seconds[i] / kFrameSeconds);
        ratios.push_back(seconds[i] / floors[i]);
    }
    const std::string prefix(name);
    state.counters[prefix + "_frames"] = median(frames);
    state.counters[prefix + "_frames_min"] = *std::min_element(frames.begin(), frames.end());
    state.counters[prefix + "_frames_max"] = *std::max_element(frames.begin(), frames.end());
    state.counters[prefix + "_vs_empty"] = median(ratios);
}

// Visits the screen made by `make` kVisits times, each first visit with an empty texture cache,
// each second one right after it; `pictures` are the pictures the screen loads, `art` the rest.
void measureScreen(benchmark::State& state, const std::function<engine::Scene*()>& make,
                   const std::vector<std::string>& pictures, const std::vector<std::string>& art) {
    Controller* controller = Controller::getInstance();
    engine::TextureCache* cache = controller->getTextureCache();
    std::vector<double> first, second, floors, builds, draws, secondBuilds, decodes, fileDecodes,
        arts, steady, menus, steadyVsMenu, fragments, menuFragments, calls, menuCalls;
    for (auto _ : state) {
        for (int v = 0; v < kVisits; ++v) {
            // Nothing cached: the first visit loads the pictures and the screen's art.
            cache->removeAllTextures();
            floors.push_back(emptyFrame());
            decodes.push_back(loadPictures(pictures));
            fileDecodes.push_back(decodePictures(pictures));
            arts.push_back(loadPictures(art));
            double build = 0;
            first.push_back(visit(make, &build));
            builds.push_back(build);
            draws.push_back(first.back() - build);
            double secondBuild = 0, steadyFrame = 0, drawn = 0, menuDrawn = 0;
            unsigned drawCalls = 0, menuDrawCalls = 0;
            second.push_back(visit(make, &secondBuild, &steadyFrame, &drawn, &drawCalls));
            calls.push_back(drawCalls);
            secondBuilds.push_back(secondBuild);
            steady.push_back(steadyFrame);
            fragments.push_back(drawn);
            menus.push_back(menuFrame(&menuDrawn, &menuDrawCalls));
            menuCalls.push_back(menuDrawCalls);
            menuFragments.push_back(menuDrawn);
            steadyVsMenu.push_back(steadyFrame / menus.back());
            engine::AutoreleasePool::getInstance()->clear();
        }
    }
    setCounters(state, "first", first, floors);
    setCounters(state, "second", second, floors);
    state.counters["first_build_ms"] = median(builds) * 1000;
    state.counters["first_decode_ms"] = median(decodes) * 1000;
    state.counters["first_draw_ms"] = median(draws) * 1000;
    state.counters["first_file_decode_ms"] = median(fileDecodes) * 1000;
    state.counters["first_art_ms"] = median(arts) * 1000;
    state.counters["second_build_ms"] = median(secondBuilds) * 1000;
    state.counters["later_frame_ms"] = median(steady) * 1000;
    state.counters["empty_frame_ms"] = median(floors) * 1000;
    state.counters["pictures"] = static_cast<double>(pictures.size());
    state.counters["first_visit_frames"] = state.counters["first_frames"];
    state.counters["first_visit_frames_min"] = state.counters["first_frames_min"];
    state.counters["first_visit_frames_max"] = state.counters["first_frames_max"];
    state.counters["menu_frame_ms"] = median(menus) * 1000;
    state.counters["steady_vs_menu"] = median(steadyVsMenu);
    state.counters["steady_vs_menu_min"] =
        *std::min_element(steadyVsMenu.begin(), steadyVsMenu.end());
    state.counters["steady_vs_menu_max"] =
        *std::max_element(steadyVsMenu.begin(), steadyVsMenu.end());
    state.counters["overdraw"] = median(fragments);
    state.counters["menu_overdraw"] = median(menuFragments);
    state.counters["draw_calls"] = median(calls);
    state.counters["menu_draw_calls"] = median(menuCalls);
}

// The pictures the package list of `level` loads at once: up to three of each package on its
// first two pages (the small copies the cells show).
std::vector<std::string> listPictures(GameLevel level) {
    PackageDataManager* catalogue = PackageDataManager::getInstance();
    std::vector<std::string> pictures;
    for (int p = 0; p < catalogue->getPackageCount(level) && p < 8; ++p) {
        const Package& package = catalogue->getPackage(level, p);
        for (size_t i = 0; i < package.images.size() && i < 3; ++i) {
            const std::string shown = cellPicture(package.images[i]);
            if (std::find(pictures.begin(), pictures.end(), shown) == pictures.end())
                pictures.push_back(shown);
        }
    }
    return pictures;
}

void useContent(const std::string& folder) {
    engine::Files::getInstance()->setContentRoot(folder);
    PackageDataManager::resetInstance();
    GameData::resetInstance();
}

void packageList(benchmark::State& state, bool full) {
    useContent(full ? fullCatalogueContent() : JIGSAW_CONTENT_DIR);
    Controller::getInstance()->reset();
    Controller::getInstance()->runWithScene(engine::Scene::create());
    measureScreen(
        state, [] { return PackageListScene::create(kGameLevelEasy); },
        listPictures(kGameLevelEasy), kScreenArt);
}

void packageScreen(benchmark::State& state, bool) {
    useContent(JIGSAW_CONTENT_DIR);
    Controller::getInstance()->reset();
    Controller::getInstance()->runWithScene(engine::Scene::create());
    const Package package = PackageDataManager::getInstance()->getPackage(kGameLevelEasy, 0);
    std::vector<std::string> pictures;
    for (size_t i = 0; i < package.images.size() && i < 8; ++i)
        pictures.push_back(cellPicture(package.images[i]));
    std::vector<std::string> art = kScreenArt;
    art.push_back("img/white.png");
    art.push_back("img/star.png");
    measureScreen(
        state, [package] { return PackageScene::create(package, kGameLevelEasy); }, pictures, art);
}

}  // namespace

BENCHMARK_CAPTURE(packageList, list, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(packageList, list_eight_packages, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(packageScreen, package, false)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const int status = bench_support::runHeadless(argc, argv, "screenBench");
    removeContent(madeContent);
    return status;
}
