// The settled groups drawn from one picture: the screen looks as with every group drawn
// directly, through drags, picks, merges and programmatic moves, and the picture is rendered
// again only when the settled groups change.

#include "board/SettledGroupsCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "board/GroupEffects.h"
#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"
#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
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

// While the top group is dragged it is drawn directly over the picture of the others, which is
// not rendered again frame after frame.
TEST_F(SettledGroupsCacheTest, DraggingTheTopGroupKeepsThePicture) {
    board->sortAllChildren();
    auto* top = dynamic_cast<PuzzleContainer*>(board->getChildren().back());
    ASSERT_NE(top, nullptr);
    const PuzzleItem* item = top->getPuzzleItems().at(0);
    ASSERT_EQ(board->groupAt(worldOf(item)), top);
    const Vec2 from = worldOf(item);
    pickUp(item);
    ASSERT_EQ(board->getTouchedContainer(), top);
    const unsigned before = renders();
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        touchMove(from + Vec2(-12.0f, 9.0f) * static_cast<float>(k));
        const Difference difference = cachedAgainstDirect();
        EXPECT_EQ(difference.beyond, 0) << "largest " << difference.largest;
        EXPECT_EQ(cachedGroups(), board->getContainers().size() - 1);
    }
    EXPECT_EQ(renders(), before);
    touchEnd(from + Vec2(-48.0f, 36.0f));
}

// A group dropped without joining another settles on top of the picture, which takes it by
// drawing it over what it has, not by being rendered anew.
TEST_F(SettledGroupsCacheTest, DropWithoutMergeIsDrawnOverThePicture) {
    board->sortAllChildren();
    auto* top = dynamic_cast<PuzzleContainer*>(board->getChildren().back());
    ASSERT_NE(top, nullptr);
    const PuzzleItem* item = top->getPuzzleItems().at(0);
    const Vec2 from = worldOf(item);
    const size_t groups = board->getContainers().size();
    pickUp(item);
    const unsigned rendersAfterPick = renders();
    const unsigned appendsBefore = board->getSettledGroupsCache().getAppendCount();
    touchMove(from + Vec2(6.0f, -4.0f));
    stepFrames(2);
    touchEnd(from + Vec2(6.0f, -4.0f));
    stepFrames(30);
    ASSERT_EQ(board->getContainers().size(), groups) << "the drop joined a group";
    EXPECT_EQ(renders(), rendersAfterPick);
    EXPECT_EQ(board->getSettledGroupsCache().getAppendCount(), appendsBefore + 1);
    EXPECT_EQ(cachedGroups(), groups);
    const Difference difference = cachedAgainstDirect();
    EXPECT_EQ(difference.beyond, 0) << "largest " << difference.largest;
}

// A group picked from the middle of the stack leaves the picture: it is rendered again at once
// without it, and the held group is drawn on top.
TEST_F(SettledGroupsCacheTest, PickFromTheMiddleRendersThePictureWithoutIt) {
    board->sortAllChildren();
    const RefVector<Node>& groups = board->getChildren();
    PuzzleContainer* picked = nullptr;
    for (size_t i = groups.size() / 2; i < groups.size() && !picked; ++i) {
        auto* group = dynamic_cast<PuzzleContainer*>(groups.at(i));
        if (group && board->groupAt(worldOf(group->getPuzzleItems().at(0))) == group)
            picked = group;
    }
    ASSERT_NE(picked, nullptr) << "no group in the upper half is uncovered";
    ASSERT_NE(picked, groups.back());
    const unsigned before = renders();
    touchBegin(worldOf(picked->getPuzzleItems().at(0)));
    const Difference difference = cachedAgainstDirect();
    EXPECT_EQ(difference.beyond, 0) << "largest " << difference.largest;
    EXPECT_EQ(board->getTouchedContainer(), picked);
    EXPECT_EQ(renders(), before + 1);
    EXPECT_EQ(cachedGroups(), board->getContainers().size() - 1);
    touchCancel();
}

// A drop that joins two groups: the screen matches during the snap highlight and once the
// joined group has settled into the picture.
TEST_F(SettledGroupsCacheTest, MergeLooksAsDrawnDirectlyThroughItsHighlight) {
    PuzzleItem* left = board->getPuzzleItem(0);
    PuzzleItem* right = board->getPuzzleItem(1);
    placeItem(left, Vec2(-200, 200));
    placeItem(right, Vec2(0, 0));
    right->getPuzzleContainer()->setDrawOrder(2);  // on top of whatever lies there
    stepFrames(2);
    const size_t groupsBefore = board->getContainers().size();
    dragItem(right, Vec2(-200 + left->getItemWidth(), 200) + Vec2(5, 5));
    ASSERT_EQ(right->getPuzzleContainer(), left->getPuzzleContainer());
    ASSERT_EQ(board->getContainers().size(), groupsBefore - 1);
    ASSERT_GT(left->getPuzzleContainer()->getEffects().getHighlight(), 0.0f);
    Difference difference = cachedAgainstDirect();
    EXPECT_EQ(difference.beyond, 0) << "highlight, largest " << difference.largest;

    stepFrames(30);
    ASSERT_EQ(left->getPuzzleContainer()->getEffects().getHighlight(), 0.0f);
    difference = cachedAgainstDirect();
    EXPECT_EQ(difference.beyond, 0) << "settled, largest " << difference.largest;
    EXPECT_EQ(cachedGroups(), board->getContainers().size());
}

// A group moved by code at the bottom of the stack shows where it now is: in the frame of the
// move (drawn directly, being changed) and in the next (the picture rendered again).
TEST_F(SettledGroupsCacheTest, GroupMovedUnderTheOthersIsNotShownStale) {
    stepFrames(1, 0.0f);
    ASSERT_EQ(cachedGroups(), board->getContainers().size());
    const std::vector<uint8_t> unmoved = screenPixels();
    const unsigned before = renders();
    board->sortAllChildren();
    Node* bottom = board->getChildren().at(0);
    bottom->setPosition(bottom->getPosition() + Vec2(40.0f, -30.0f));

    Difference difference = cachedAgainstDirect();
    EXPECT_EQ(difference.beyond, 0) << "frame of the move, largest " << difference.largest;
    difference = cachedAgainstDirect();
    EXPECT_EQ(difference.beyond, 0) << "frame after, largest " << difference.largest;
    EXPECT_EQ(renders(), before + 1);
    EXPECT_EQ(cachedGroups(), board->getContainers().size());
    EXPECT_GT(compare(screenPixels(), unmoved, 2).beyond, 0) << "the move shows";
}

// The board moved, or its effects switched off: the frame of the change is drawn directly, the
// next one from a picture made anew; both look as drawn directly.
TEST_F(SettledGroupsCacheTest, BoardMovedOrEffectsSwitchedMakesThePictureAnew) {
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"board moved", [this] { board->setPosition(board->getPosition() + Vec2(17, -11)); }},
        {"effects off", [] { GroupEffects::setShown(false); }},
        {"effects on", [] { GroupEffects::setShown(true); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        stepFrames(1, 0.0f);
        ASSERT_EQ(cachedGroups(), board->getContainers().size());
        const unsigned before = renders();
        change.apply();
        Difference difference = cachedAgainstDirect();
        EXPECT_EQ(difference.beyond, 0) << "frame of the change, largest " << difference.largest;
        EXPECT_EQ(cachedGroups(), 0u);
        difference = cachedAgainstDirect();
        EXPECT_EQ(difference.beyond, 0) << "frame after, largest " << difference.largest;
        EXPECT_EQ(renders(), before + 1);
        EXPECT_EQ(cachedGroups(), board->getContainers().size());
    }
}

// Leaving the scene frees the picture; back on the scene, it is rendered again.
TEST_F(SettledGroupsCacheTest, LeavingTheSceneFreesThePicture) {
    RefPtr<Puzzle> keep(board);
    const unsigned before = renders();
    board->removeFromParent();
    stepFrames(1);
    scene->addChild(board);
    stepFrames(2);
    EXPECT_EQ(renders(), before + 1);
    const Difference difference = cachedAgainstDirect();
    EXPECT_EQ(difference.beyond, 0) << "largest " << difference.largest;
}
