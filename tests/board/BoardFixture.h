#pragma once
// Shared set-up of the board tests: the offscreen engine with a running scene that holds the
// board in its middle, fresh catalogue and records store (music on), a count of merge sounds, the
// board's log lines, and pictures written as real PNG files into the test's folder.

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDir.h"

namespace engine {
class Scene;
}  // namespace engine

class Puzzle;
class PuzzleContainer;
class PuzzleItem;

class BoardFixture : public testing_support::EngineTest {
protected:
    // Where the board's origin sits on the screen (the middle of the design area).
    static constexpr engine::Vec2 kBoardCentre{360.0f, 640.0f};

    void SetUp() override;
    void TearDown() override;

    // A `width` x `height` PNG with a different colour in every pixel row and column, written
    // into the test's folder; returns its absolute path.
    std::string writePicture(int width, int height);
    // A board of `gridSize` cut from `picture`, added to the running scene at kBoardCentre.
    Puzzle* makeBoard(const std::string& picture, int gridSize,
                      engine::Size boardSize = {600.0f, 600.0f});
    // Replaces the catalogue's star limits: every grid size gets `limits`.
    void useStarLimits(const std::vector<int>& limits);

    // The world point of a piece's origin.
    static engine::Vec2 worldOf(const PuzzleItem* item);
    // Puts the group of `item` where `item`'s origin lands at `boardPoint` in board space.
    static void placeItem(PuzzleItem* item, engine::Vec2 boardPoint);
    // Presses on the centre of `item`, moves by `delta` in `steps` and releases.
    void dragItem(const PuzzleItem* item, engine::Vec2 delta, int steps = 4);
    // The depth (local z order) of `item`'s group.
    static int depthOf(const PuzzleItem* item);

    engine::Scene* scene = nullptr;
    int mergeSounds = 0;
    std::vector<std::string> boardWarnings;

private:
    testing_support::TempDir content;
    bool ownContent = false;
};
