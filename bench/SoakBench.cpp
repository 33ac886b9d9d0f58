// Memory over a long session: in one process, 100 boards are made (grid sizes 2 to 9 in turn, on
// a few of the shipped pictures), solved by injected drags group by group onto a true neighbour
// (or, where the board holds a large group back at its edge, put at their places through the
// groups' positions) and destroyed, draining the autorelease pool each round. The resident size
// (/proc/self/statm) is taken after rounds 10, 20, ... 100. By round 10 every picture has been
// loaded and cached, so that is the floor: `ratio` is the resident size after round 100 against
// it, and `slope_kib` the least-squares growth per round over the ten samples.
// Run: `soakBench` (one run is the whole soak; no repetitions needed).

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/input/Touch.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Window.h"
#include "engine/scene/Scene.h"
#include "tests/support/SnapMoves.h"

using namespace engine;

namespace {

constexpr int kRounds = 100;
constexpr int kSampleEvery = 10;
const char* const kPictures[] = {"pictures/beach/1.jpg", "pictures/city/2.jpg",
                                 "pictures/forest/3.jpg", "pictures/meadow/4.jpg"};

// Resident size in bytes from /proc/self/statm; 0 when it cannot be read.
double residentBytes() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    long size = 0, resident = 0;
    const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
    std::fclose(statm);
    return read == 2 ? static_cast<double>(resident) * sysconf(_SC_PAGESIZE) : 0;
}

// Solves the board by drags through the window, as a player would; false when it gets stuck. A
// drop that joins nothing has moved its group, so the drops are found again after each one.
bool solveByDrags(Puzzle* board) {
    Controller* controller = Controller::getInstance();
    Window* window = controller->getWindow();
    size_t next = 0;
    for (int attempts = 0; board->getContainers().size() > 1; ++attempts) {
        const std::vector<testing_support::SnapMove> moves = testing_support::findSnapMoves(board);
        if (next >= moves.size() || attempts > 1000)
            return false;
        const testing_support::SnapMove& move = moves[next];
        const size_t before = board->getContainers().size();
        window->handleTouchBegan(0, move.grab);
        for (int step = 1; step <= 4; ++step)
            window->handleTouchMoved(0, move.grab + move.delta * (step / 4.0f));
        window->handleTouchEnded(0, move.grab + move.delta);
        controller->runFrame(1.0f / 60.0f);
        next = board->getContainers().size() < before ? 0 : next + 1;
    }
    return true;
}

// Puts every group where its pieces lie as in the picture, beside the group of piece 0, through
// the groups' positions: for the drops the board holds back at its edge (large pieces).
void placeAtSolvedPlaces(Puzzle* board) {
    const PuzzleItem* first = board->getPuzzleItem(0);
    const Vec2 corner = first->getPuzzleContainer()->getPosition() + first->getPosition();
    for (PuzzleContainer* group : board->getContainers()) {
        const PuzzleItem* item = group->getPuzzleItems().at(0);
        const Vec2 place = corner + Vec2(item->getColumn() * item->getItemWidth(),
                                         -item->getRow() * item->getItemHeight());
        group->setPosition(place - item->getPosition());
    }
}

void soak(benchmark::State& state) {
    Controller* controller = Controller::getInstance();
    std::vector<double> samples;
    bool solved = true;
    int placedRounds = 0;
    for (auto _ : state) {
        Scene* scene = Scene::create();
        controller->runWithScene(scene);
        controller->runFrame(1.0f / 60.0f);
        for (int round = 1; round <= kRounds && solved; ++round) {
            const int gridSize = 2 + (round - 1) % 8;
            const char* picture = kPictures[(round - 1) % 4];
            Puzzle* board = Puzzle::create(picture, gridSize, Size(600, 600));
            if (!board->isBuilt()) {
                state.SkipWithError("a board could not be built");
                return;
            }
            board->setPosition(Vec2(360, 640));
            scene->addChild(board);
            controller->runFrame(1.0f / 60.0f);
            if (!solveByDrags(board)) {
                placeAtSolvedPlaces(board);
                ++placedRounds;
            }
            board->removeFromParent();
            controller->runFrame(1.0f / 60.0f);
            AutoreleasePool::getInstance()->clear();
            if (round % kSampleEvery == 0) {
                samples.push_back(residentBytes());
                std::printf("round %3d: resident %.1f MiB\n", round, samples.back() / (1 << 20));
            }
        }
    }
    if (!solved || samples.size() != kRounds / kSampleEvery) {
        state.SkipWithError("a board could not be solved");
        return;
    }
    // Least-squares slope of resident size against the round.
    double meanX = 0, meanY = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        meanX += kSampleEvery * (i + 1.0);
        meanY += samples[i];
    }
    meanX /= samples.size();
    meanY /= samples.size();
    double covariance = 0, variance = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double x = kSampleEvery * (i + 1.0) - meanX;
        covariance += x * (samples[i] - meanY);
        variance += x * x;
    }
    state.counters["round10_mib"] = samples.front() / (1 << 20);
    state.counters["round100_mib"] = samples.back() / (1 << 20);
    state.counters["ratio"] = samples.back() / samples.front();
    state.counters["placed_rounds"] = placedRounds;
    state.counters["slope_kib"] = covariance / variance / 1024.0;
}
BENCHMARK(soak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_support::runHeadless(argc, argv, "soakBench");
}
