// The settled groups drawn from one picture: the screen looks as with every group drawn
// directly, through drags, picks, merges and programmatic moves, and the picture is rendered
// again only when the settled groups change.

#include "board/SettledGroupsCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "board/GroupEffects.h"
#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"
#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "tests/board/BoardFixture.h"

using namespace engine;

namespace {

// The screen as the last frame left it, rows bottom first.
std::vector<uint8_t> screenPixels() {
    const Renderer::Target& screen = Controller::getInstance()->getRenderer()->getScreenTarget();
    return readFramebufferPixels(0, screen.originX, screen.originY, screen.pixelWidth,
                                 screen.pixelHeight);
}

// How two pictures of the screen differ: the largest difference of a channel, and the number of
// pixels that differ by more than `tolerance` in some channel.
struct Difference {
    int largest = 0;
    int beyond = 0;
};

Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance) {
    Difference result;
    for (size_t k = 0; k + 3 < std::min(a.size(), b.size()); k += 4) {
        int pixel = 0;
        for (size_t c = 0; c < 3; ++c) pixel = std::max(pixel, std::abs(a[k + c] - b[k + c]));
        result.largest = std::max(result.largest, pixel);
        result.beyond += pixel > tolerance;
    }
    return result;
}

}  // namespace

class SettledGroupsCacheTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        board = makeBoard(writePicture(900, 900), 9);
        ASSERT_TRUE(board->isBuilt());
        stepFrames(3);
    }
    void TearDown() override {
        SettledGroupsCache::setEnabled(true);
        BoardFixture::TearDown();
    }

    unsigned renders() const { return board->getSettledGroupsCache().getRenderCount(); }
    size_t cachedGroups() const { return board->getSettledGroupsCache().getCachedCount(); }

    // One frame drawn with the cache, then the same frame drawn directly (nothing moves between
    // them: no time passes), and the difference of the two screens.
    Difference cachedAgainstDirect() {
        stepFrames(1, 0.0f);
        const std::vector<uint8_t> cached = screenPixels();
        SettledGroupsCache::setEnabled(false);
        stepFrames(1, 0.0f);
        const std::vector<uint8_t> direct = screenPixels();
        SettledGroupsCache::setEnabled(true);
        return compare(cached, direct, 2);
    }

    // Presses on `item` and takes frames until its group is fully lifted.
    void pickUp(const PuzzleItem* item) {
        touchBegin(worldOf(item));
        stepFrames(12);
    }

    Puzzle* board = nullptr;
};

// Resting: every group comes from the picture, which was rendered once, and the screen is the
// one drawn directly; that screen shows the board (it is not the empty table).
TEST_F(SettledGroupsCacheTest, SettledBoardLooksAsDrawnDirectly) {
    SettledGroupsCache::setEnabled(false);
    stepFrames(1, 0.0f);
    const std::vector<uint8_t> direct = screenPixels();
    board->setVisible(false);
    stepFrames(1, 0.0f);
    const std::vector<uint8_t> empty = screenPixels();
    board->setVisible(true);
    EXPECT_GT(compare(direct, empty, 2).beyond, 100000);
    SettledGroupsCache::setEnabled(true);

    stepFrames(2);
    const unsigned before = renders();
    EXPECT_GE(before, 1u);
    EXPECT_EQ(cachedGroups(), board->getContainers().size());
    const Difference difference = cachedAgainstDirect();
    EXPECT_EQ(difference.beyond, 0) << "largest " << difference.largest;
    stepFrames(5);
    EXPECT_EQ(renders(), before) << "nothing moved, nothing rendered";
}
