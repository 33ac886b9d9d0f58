// Peak memory of a 9 x 9 board of a 2048 x 2048 picture, against its floor: the peak of the empty
// game (the engine started headless, one frame of an empty scene) plus the picture's pixels plus
// the board's piece images, four bytes a pixel each. Every run is a fresh process (this binary
// started again with `--child`), whose peak resident size the kernel reports when it exits;
// runs of the empty game and of the board alternate. Prints the median of kRuns ratios with
// their spread, and the figures behind them.
// Run: `memoryBench` (writes its picture into $TMPDIR or /tmp).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "board/Puzzle.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Headless.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr int kRuns = 11;
constexpr int kPictureSize = 2048;
constexpr int kGridSize = 9;

// A child run: start headless, show one frame of an empty scene or of the board, exit.
int runChild(bool withBoard, const std::string& picturePath) {
    if (!startHeadless("memoryBench"))
        return 1;
    FileUtils::getInstance()->setContentRoot(JIGSAW_CONTENT_DIR);
    setLogLevel(LogLevel::Warning);
    Controller* controller = Controller::getInstance();
    Scene* scene = Scene::create();
    if (withBoard) {
        Puzzle* board = Puzzle::create(picturePath, kGridSize, Size(600, 600));
        if (!board->isBuilt())
            return 1;
        board->setPosition(Vec2(360, 640));
        scene->addChild(board);
    }
    controller->runWithScene(scene);
    controller->mainLoop(1.0f / 60.0f);
    controller->mainLoop(1.0f / 60.0f);
    controller->shutdown();
    return 0;
}

// Starts this binary as a child and returns its peak resident size in bytes; 0 on failure.
double childPeak(const char* self, const char* mode, const std::string& picturePath) {
    const pid_t pid = fork();
    if (pid < 0)
        return 0;
    if (pid == 0) {
        execl(self, self, "--child", mode, picturePath.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    return static_cast<double>(usage.ru_maxrss) * 1024.0;  // kilobytes on Linux
}

// Writes an opaque noise picture as a PNG; false on failure.
bool writeNoisePicture(const std::string& path) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kPictureSize) * kPictureSize * 4);
    uint32_t state = 12345;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        state = state * 1664525u + 1013904223u;
        rgba[i] = static_cast<uint8_t>(state >> 24);
        rgba[i + 1] = static_cast<uint8_t>(state >> 16);
        rgba[i + 2] = static_cast<uint8_t>(state >> 8);
        rgba[i + 3] = 255;
    }
    return savePixelsAsPng(rgba, kPictureSize, kPictureSize, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(std::strcmp(argv[2], "board") == 0, argv[3]);

    const char* tmp = std::getenv("TMPDIR");
    const std::string picturePath = std::string(tmp ? tmp : "/tmp") + "/jigsaw-memory-bench-" +
                                    std::to_string(getpid()) + ".png";
    if (!writeNoisePicture(picturePath)) {
        std::fprintf(stderr, "memoryBench: cannot write %s\n", picturePath.c_str());
        return 1;
    }
    const double cell = static_cast<double>(kPictureSize) / kGridSize;
    const double image = static_cast<double>(static_cast<int>(cell + cell));
    const double pictureBytes = 4.0 * kPictureSize * kPictureSize;
    const double imageBytes = 4.0 * image * image * kGridSize * kGridSize;

    std::vector<double> empties, boards, ratios;
    for (int run = 0; run < kRuns; ++run) {
        const double empty = childPeak(argv[0], "empty", picturePath);
        const double board = childPeak(argv[0], "board", picturePath);
        if (empty <= 0 || board <= 0) {
            std::fprintf(stderr, "memoryBench: a child run failed\n");
            std::remove(picturePath.c_str());
            return 1;
        }
        empties.push_back(empty);
        boards.push_back(board);
        ratios.push_back(board / (empty + pictureBytes + imageBytes));
    }
    std::remove(picturePath.c_str());
    constexpr double kMiB = 1024.0 * 1024.0;
    std::printf("9 x 9 of a %d picture, %d runs\n", kPictureSize, kRuns);
    std::printf("empty game peak   %8.1f MiB (median)\n", bench_support::median(empties) / kMiB);
    std::printf("picture           %8.1f MiB\n", pictureBytes / kMiB);
    std::printf("piece images      %8.1f MiB\n", imageBytes / kMiB);
    std::printf("board peak        %8.1f MiB (median)\n", bench_support::median(boards) / kMiB);
    std::printf("ratio             %8.3f (min %.3f, max %.3f)\n", bench_support::median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
