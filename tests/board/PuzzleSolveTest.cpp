// A whole 9 x 9 board solved by injected drags, group by group onto a true neighbour, as a player
// would: one completion report, at the last drop, with the grid size and the stars.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"
#include "data/PackageDataManager.h"
#include "engine/input/Touch.h"
#include "tests/board/BoardFixture.h"
#include "tests/support/SnapMoves.h"

using namespace engine;

namespace {

struct Report {
    int gridSize;
    float seconds;
    int stars;
};

// A drop that puts one piece of some group exactly at its place next to a true neighbour of
// another group, with the group's origin staying on the board.
std::optional<testing_support::SnapMove> findMove(Puzzle* board) {
    for (const testing_support::SnapMove& move : testing_support::findSnapMoves(board)) {
        if (move.keepsOriginOnBoard)
            return move;
    }
    return std::nullopt;
}

}  // namespace

class PuzzleSolveTest : public BoardFixture {};

TEST_F(PuzzleSolveTest, WholeNineByNineBoardSolvedByDragsReportsOnce) {
    const int n = 9;
    Puzzle* board = makeBoard(writePicture(270, 270), n, Size(600, 900));
    ASSERT_TRUE(board->isBuilt());
    std::vector<Report> reports;
    board->setOnGameDone([&](int gridSize, float seconds, int stars) {
        reports.push_back({gridSize, seconds, stars});
    });

    int drops = 0;
    while (board->getContainers().size() > 1) {
        ASSERT_LT(drops, n * n) << "every drop joins at least two groups";
        const std::optional<testing_support::SnapMove> move = findMove(board);
        ASSERT_TRUE(move) << "no drop found with " << board->getContainers().size() << " groups";
        const size_t before = board->getContainers().size();
        drag(move->grab, move->grab + move->delta);
        ++drops;
        ASSERT_LT(board->getContainers().size(), before) << "drop " << drops << " joined nothing";
        if (board->getContainers().size() > 1) {
            ASSERT_TRUE(reports.empty()) << "reported before the last drop";
        }
        stepFrames(1, 0.5f);
    }

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].gridSize, n);
    EXPECT_FLOAT_EQ(reports[0].seconds, 0.5f * (drops - 1));
    const std::vector<int>& limits = PackageDataManager::getInstance()->getStarTime(n);
    EXPECT_EQ(reports[0].stars, starsForTime(reports[0].seconds, limits));
    EXPECT_GE(reports[0].stars, 1);
    EXPECT_LE(reports[0].stars, 3);
    EXPECT_EQ(mergeSounds, n * n - 1);

    // One group holding every piece, each exactly where the picture puts it.
    const PuzzleContainer* whole = board->getContainers().at(0);
    EXPECT_EQ(whole->getPuzzleItems().size(), static_cast<size_t>(n * n));
    EXPECT_EQ(whole->getChildrenCount(), static_cast<size_t>(n * n));
    const Vec2 corner = board->getPuzzleItem(0)->getPosition();
    for (int k = 0; k < n * n; ++k) {
        const PuzzleItem* item = board->getPuzzleItem(k);
        EXPECT_EQ(item->getPuzzleContainer(), whole);
        const Vec2 offset = item->getPosition() - corner;
        EXPECT_NEAR(offset.x, 30.0f * (k % n), 1e-3) << k;
        EXPECT_NEAR(offset.y, -30.0f * (k / n), 1e-3) << k;
    }
}
