// Peak memory of a 9 x 9 board of a 2048 x 2048 picture, against its floor: the peak of the empty
// game (the engine started headless, one frame of an empty scene) plus the picture's pixels plus
// the board's piece images, four bytes a pixel each. Every run is a fresh process (this binary
// started again with `--child`) that reports its peak resident size (VmHWM); runs of the empty
// game and of the board alternate. The board run also reports its peak and resident size once
// the picture is loaded, before the board is made, which shows what loading the picture costs.
// Also the peak of a run that is handed a picture bomb (a PNG of a few dozen bytes whose header
// claims 16000 x 16000 pixels, 1 GB decoded), which must be refused before decoding: its peak
// against the empty game's.
// Prints the median of kRuns ratios with their spread, and the figures behind them.
// Run: `memoryBench` (writes its picture into $TMPDIR or /tmp).

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "bench/BenchSupport.h"
#include "board/Puzzle.h"
#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Headless.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr int kRuns = 11;
constexpr int kPictureSize = 2048;
constexpr int kGridSize = 9;

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS"); 0 when it cannot be read.
double statusBytes(const char* field) {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    double kilobytes = 0;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            kilobytes = std::atof(line + length + 1);
    }
    std::fclose(status);
    return kilobytes * 1024.0;
}

// A child run: start headless, show one frame of an empty scene or of the board, print the peaks
// and exit.
int runChild(bool withBoard, bool withBomb, const std::string& picturePath) {
    if (!startHeadless("memoryBench", kDesignSize))
        return 1;
    Files::getInstance()->setContentRoot(JIGSAW_CONTENT_DIR);
    setLogLevel(LogLevel::Warning);
    Controller* controller = Controller::getInstance();
    Scene* scene = Scene::create();
    double loadedPeak = 0, loadedResident = 0;
    if (withBomb && controller->getTextureCache()->getOrLoad(picturePath))
        return 1;  // the bomb must be refused
    if (withBoard) {
        if (!controller->getTextureCache()->getOrLoad(picturePath))
            return 1;
        loadedPeak = statusBytes("VmHWM");
        loadedResident = statusBytes("VmRSS");
        Puzzle* board = Puzzle::create(picturePath, kGridSize, Size(600, 600));
        if (!board->isBuilt())
            return 1;
        board->setPosition(Vec2(360, 640));
        scene->addChild(board);
    }
    controller->runWithScene(scene);
    controller->runFrame(1.0f / 60.0f);
    controller->runFrame(1.0f / 60.0f);
    std::printf("%.0f %.0f %.0f\n", statusBytes("VmHWM"), loadedPeak, loadedResident);
    std::fflush(stdout);
    controller->shutdown();
    return 0;
}

struct ChildPeaks {
    double peak = 0;            // the whole run
    double loadedPeak = 0;      // up to the loaded picture
    double loadedResident = 0;  // right after loading it
};

// Runs this binary as a child; its peaks, all 0 on failure.
ChildPeaks runChildOf(const char* self, const char* mode, const std::string& picturePath) {
    const std::string command =
        std::string("'") + self + "' --child " + mode + " '" + picturePath + "'";
    ChildPeaks peaks;
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        return peaks;
    if (std::fscanf(child, "%lf %lf %lf", &peaks.peak, &peaks.loadedPeak, &peaks.loadedResident) !=
        3) {
        peaks = ChildPeaks{};
    }
    if (pclose(child) != 0)
        peaks = ChildPeaks{};
    return peaks;
}

// Writes the start of a PNG whose header claims 16000 x 16000 RGBA pixels; false on failure.
bool writePictureBomb(const std::string& path) {
    static const uint8_t kBomb[] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0, 0,
                                    13,   'I',  'H', 'D', 'R',  0,    0,    0x3e, 0x80, 0, 0,
                                    0x3e, 0x80, 8,   6,   0,    0,    0,    0,    0,    0, 0};
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(kBomb, sizeof kBomb, 1, file) == 1;
    return std::fclose(file) == 0 && written;
}

// Writes an opaque noise picture as a PNG; false on failure.
bool writeNoisePicture(const std::string& path) {
    return savePixelsAsPng(bench_support::noisePixels(kPictureSize), kPictureSize, kPictureSize,
                           path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(std::strcmp(argv[2], "board") == 0, std::strcmp(argv[2], "bomb") == 0,
                        argv[3]);

    const char* tmp = std::getenv("TMPDIR");
    const std::string picturePath = std::string(tmp ? tmp : "/tmp") + "/jigsaw-memory-bench-" +
                                    std::to_string(getpid()) + ".png";
    const std::string bombPath = picturePath + ".bomb.png";
    if (!writeNoisePicture(picturePath) || !writePictureBomb(bombPath)) {
        std::fprintf(stderr, "memoryBench: cannot write %s\n", picturePath.c_str());
        return 1;
    }
    const double cell = static_cast<double>(kPictureSize) / kGridSize;
    const double image = static_cast<double>(static_cast<int>(cell + cell));
    const double pictureBytes = 4.0 * kPictureSize * kPictureSize;
    const double imageBytes = 4.0 * image * image * kGridSize * kGridSize;

    std::vector<double> empties, boards, loadedPeaks, loadedResidents, ratios, bombRatios;
    for (int run = 0; run < kRuns; ++run) {
        const double empty = runChildOf(argv[0], "empty", picturePath).peak;
        const ChildPeaks board = runChildOf(argv[0], "board", picturePath);
        const double bomb = runChildOf(argv[0], "bomb", bombPath).peak;
        if (empty <= 0 || board.peak <= 0 || bomb <= 0) {
            std::fprintf(stderr, "memoryBench: a child run failed\n");
            std::remove(picturePath.c_str());
            std::remove(bombPath.c_str());
            return 1;
        }
        empties.push_back(empty);
        boards.push_back(board.peak);
        loadedPeaks.push_back(board.loadedPeak);
        loadedResidents.push_back(board.loadedResident);
        ratios.push_back(board.peak / (empty + pictureBytes + imageBytes));
        bombRatios.push_back(bomb / empty);
    }
    std::remove(picturePath.c_str());
    std::remove(bombPath.c_str());
    constexpr double kMiB = 1024.0 * 1024.0;
    std::printf("9 x 9 of a %d picture, %d runs\n", kPictureSize, kRuns);
    std::printf("empty game peak   %8.1f MiB (median)\n", bench_support::median(empties) / kMiB);
    std::printf("picture           %8.1f MiB\n", pictureBytes / kMiB);
    std::printf("piece images      %8.1f MiB\n", imageBytes / kMiB);
    std::printf("picture loaded    %8.1f MiB peak, %.1f MiB resident after (medians)\n",
                bench_support::median(loadedPeaks) / kMiB,
                bench_support::median(loadedResidents) / kMiB);
    std::printf("board peak        %8.1f MiB (median)\n", bench_support::median(boards) / kMiB);
    std::printf("ratio             %8.3f (min %.3f, max %.3f)\n", bench_support::median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    std::printf("picture bomb      %8.3f of the empty game's peak (min %.3f, max %.3f), refused\n",
                bench_support::median(bombRatios),
                *std::min_element(bombRatios.begin(), bombRatios.end()),
                *std::max_element(bombRatios.begin(), bombRatios.end()));
    return 0;
}
