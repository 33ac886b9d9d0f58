// Boards of 1 x 1 to 12 x 12, played a little and destroyed, let go of every piece, group and
// picture reference (LeakSanitizer checks the rest in the sanitizer build).

#include <gtest/gtest.h>

#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/platform/Controller.h"
#include "engine/render/TextureCache.h"
#include "tests/board/BoardFixture.h"

using namespace engine;

class PuzzleMemoryTest : public BoardFixture {};

TEST_F(PuzzleMemoryTest, DestroyedBoardsReleaseEveryPieceGroupAndPicture) {
    const std::string path = writePicture(360, 360);
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(testing::Message() << n << " x " << n);
        RefVector<PuzzleItem> items;
        RefVector<PuzzleContainer> groups;
        RefPtr<Texture> picture;
        RefPtr<Puzzle> board(makeBoard(path, n));
        stepFrames(1);
        for (int k = 0; k < n * n; ++k) items.pushBack(board->getPuzzleItem(k));
        for (PuzzleContainer* group : board->getContainers()) groups.pushBack(group);
        picture = board->getPicture();

        if (n > 1) {
            // Join pieces 0 and 1 by a drop, so that a merged group is dropped as well.
            PuzzleItem* second = board->getPuzzleItem(1);
            second->getPuzzleContainer()->setDrawOrder(5);
            placeItem(second, board->getPuzzleItem(0)->getPosition() +
                                  board->getPuzzleItem(0)->getPuzzleContainer()->getPosition() +
                                  Vec2(second->getItemWidth(), 0));
            tap(worldOf(second));
            ASSERT_LT(board->getContainers().size(), static_cast<size_t>(n * n));
        }

        board->removeFromParent();
        stepFrames(1);
        AutoreleasePool::getInstance()->clear();
        EXPECT_EQ(board->getReferenceCount(), 1u) << "only this test holds the board";
        board.reset();

        for (PuzzleContainer* group : groups) ASSERT_EQ(group->getReferenceCount(), 1u);
        // The groups let go of their pieces when they go.
        groups.clear();
        for (PuzzleItem* item : items) ASSERT_EQ(item->getReferenceCount(), 1u);
        for (PuzzleItem* item : items) ASSERT_EQ(item->getParent(), nullptr);
        // The texture cache and this test.
        EXPECT_EQ(picture->getReferenceCount(), 2u);
    }
}
