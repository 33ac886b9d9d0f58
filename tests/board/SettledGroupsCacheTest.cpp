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

// A group picked from under others (the bottom of the stack, the middle) leaves the picture,
// which is mended where the group lay, not rendered again: the screen is the one drawn directly,
// and the picture is the one rendered whole, to the bit.
TEST_F(SettledGroupsCacheTest, PickFromUnderOthersMendsThePicture) {
    for (const bool fromBottom : {true, false}) {
        SCOPED_TRACE(fromBottom ? "bottom" : "middle");
        board->sortAllChildren();
        const RefVector<Node>& groups = board->getChildren();
        PuzzleContainer* picked = nullptr;
        for (size_t i = fromBottom ? 0 : groups.size() / 2; i < groups.size() && !picked; ++i) {
            auto* group = dynamic_cast<PuzzleContainer*>(groups.at(i));
            if (group && board->groupAt(worldOf(group->getPuzzleItems().at(0))) == group)
                picked = group;
        }
        ASSERT_NE(picked, nullptr) << "no group is uncovered";
        ASSERT_NE(picked, groups.back());
        stepFrames(1, 0.0f);
        const std::vector<uint8_t> unpicked = screenPixels();
        const unsigned rendersBefore = renders();
        const unsigned mendsBefore = board->getSettledGroupsCache().getMendCount();
        touchBegin(worldOf(picked->getPuzzleItems().at(0)));
        stepFrames(1, 0.0f);
        const std::vector<uint8_t> mended = screenPixels();
        EXPECT_GT(compare(mended, unpicked, 2).beyond, 0) << "the pick shows";
        EXPECT_EQ(board->getTouchedContainer(), picked);
        EXPECT_EQ(renders(), rendersBefore);
        EXPECT_EQ(board->getSettledGroupsCache().getMendCount(), mendsBefore + 1);
        EXPECT_EQ(cachedGroups(), board->getContainers().size() - 1);
        const Difference difference = cachedAgainstDirect();
        EXPECT_EQ(difference.beyond, 0) << "largest " << difference.largest;

        // The board moved away and back: the picture is rendered whole, there and here.
        const Vec2 at = board->getPosition();
        board->setPosition(at + Vec2(1.0f, 0.0f));
        stepFrames(2, 0.0f);
        board->setPosition(at);
        stepFrames(2, 0.0f);
        EXPECT_EQ(renders(), rendersBefore + 2);
        const Difference whole = compare(screenPixels(), mended, 0);
        EXPECT_EQ(whole.beyond, 0) << "largest " << whole.largest;
        touchEnd(worldOf(picked->getPuzzleItems().at(0)));
        stepFrames(30);
    }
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

// A group joined in the middle of the stack: through its highlight it shows through a hole in the
// picture, which holds every other group; settled, it is mended into the picture. Neither renders
// the picture whole.
TEST_F(SettledGroupsCacheTest, MergeInTheMiddleShowsThroughAHoleAndIsMendedIn) {
    PuzzleItem* left = board->getPuzzleItem(0);
    PuzzleItem* right = board->getPuzzleItem(1);
    PuzzleItem* over = board->getPuzzleItem(40);
    placeItem(left, Vec2(-200, 200));
    placeItem(right, Vec2(0, 0));
    // A group lying over the left piece keeps it in the middle of the stack.
    placeItem(over, Vec2(-200 + left->getItemWidth() * 0.3f, 200 - left->getItemHeight() * 0.3f));
    right->getPuzzleContainer()->setDrawOrder(2);
    over->getPuzzleContainer()->setDrawOrder(1);
    stepFrames(3);
    const unsigned rendersBefore = renders();
    const unsigned mendsBefore = board->getSettledGroupsCache().getMendCount();
    dragItem(right, Vec2(-200 + left->getItemWidth(), 200) + Vec2(5, 5));
    ASSERT_EQ(right->getPuzzleContainer(), left->getPuzzleContainer());
    ASSERT_GT(left->getPuzzleContainer()->getEffects().getHighlight(), 0.0f);
    board->sortAllChildren();
    ASSERT_LT(board->getChildren().indexOf(left->getPuzzleContainer()),
              board->getChildren().indexOf(over->getPuzzleContainer()));
    Difference difference = cachedAgainstDirect();
    EXPECT_EQ(difference.beyond, 0) << "highlight, largest " << difference.largest;
    EXPECT_EQ(cachedGroups(), board->getContainers().size() - 1);

    stepFrames(30);
    difference = cachedAgainstDirect();
    EXPECT_EQ(difference.beyond, 0) << "settled, largest " << difference.largest;
    EXPECT_EQ(cachedGroups(), board->getContainers().size());
    EXPECT_EQ(renders(), rendersBefore);
    EXPECT_GT(board->getSettledGroupsCache().getMendCount(), mendsBefore);
}

// A group moved by code at the bottom of the stack shows where it now is: in the frame of the
// move (drawn directly through a hole, being changed, the picture mended without it) and in the
// next (mended with it).
TEST_F(SettledGroupsCacheTest, GroupMovedUnderTheOthersIsNotShownStale) {
    stepFrames(1, 0.0f);
    ASSERT_EQ(cachedGroups(), board->getContainers().size());
    const std::vector<uint8_t> unmoved = screenPixels();
    const unsigned before = renders();
    const unsigned mendsBefore = board->getSettledGroupsCache().getMendCount();
    board->sortAllChildren();
    Node* bottom = board->getChildren().at(0);
    bottom->setPosition(bottom->getPosition() + Vec2(40.0f, -30.0f));

    Difference difference = cachedAgainstDirect();
    EXPECT_EQ(difference.beyond, 0) << "frame of the move, largest " << difference.largest;
    difference = cachedAgainstDirect();
    EXPECT_EQ(difference.beyond, 0) << "frame after, largest " << difference.largest;
    EXPECT_EQ(renders(), before);
    EXPECT_EQ(board->getSettledGroupsCache().getMendCount(), mendsBefore + 2);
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
