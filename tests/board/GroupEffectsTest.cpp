// The look of the groups: shadows under every group, a larger one while held, a pulse on a snap;
// all of it in the board's draw calls, and none of it changing what a drag, a snap or the
// completion does.

#include "board/GroupEffects.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"
#include "engine/base/Random.h"
#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "tests/board/BoardFixture.h"

using namespace engine;
using testing_support::Pixels;

namespace {

// Grey under the board in the pictures taken here, so that darkening and brightening both show.
constexpr float kTableGrey = 0.5f;

// The sum of a pixel's colour channels.
int brightness(RgbaColor c) {
    return c.r + c.g + c.b;
}

}  // namespace

class GroupEffectsTest : public BoardFixture {
protected:
    void TearDown() override {
        GroupEffects::setShown(true);
        BoardFixture::TearDown();
    }

    // The board drawn over an opaque grey, one pixel per design unit (world coordinates), and
    // the draw calls that took.
    Pixels picture(Puzzle* board, unsigned* drawCalls = nullptr) {
        Renderer* renderer = Controller::getInstance()->getRenderer();
        RenderTexture* target = RenderTexture::create(720, 1280);
        target->beginWithClear(kTableGrey, kTableGrey, kTableGrey, 1.0f);
        renderer->resetDrawCallCount();
        board->visit(renderer, Mat4::identity());
        target->end();
        if (drawCalls)
            *drawCalls = renderer->getDrawCallCount();
        return testing_support::readPixels(target);
    }

    static RgbaColor at(const Pixels& pixels, Vec2 world) {
        return pixels.at(static_cast<int>(world.x), static_cast<int>(world.y));
    }

    // Presses on `item`, moves by `delta` in four steps with a frame after each, and lets go
    // unless `cancel`, in which case the touch is cancelled.
    void dragWithFrames(const PuzzleItem* item, Vec2 delta, bool cancel = false) {
        const Vec2 from = worldOf(item);
        touchBegin(from);
        stepFrames(1);
        for (int k = 1; k <= 4; ++k) {
            touchMove(from + delta * (k / 4.0f));
            stepFrames(1);
        }
        if (cancel) {
            touchCancel();
        } else {
            touchEnd(from + delta);
        }
        stepFrames(2);
    }
};

// With shadows, lift and highlight all drawn, the board stays one draw call for its one atlas
// page; a board on several pages costs no more calls with the effects than without.
TEST_F(GroupEffectsTest, EffectsAddNoDrawCall) {
    Puzzle* board = makeBoard(writePicture(1200, 1200), 12);
    ASSERT_TRUE(board->isBuilt());
    unsigned calls = 0;
    picture(board, &calls);
    EXPECT_EQ(calls, 1u) << "resting";

    // A group held: its larger shadow is drawn above the others.
    const Vec2 press = worldOf(board->getPuzzleItem(77));
    touchBegin(press);
    touchMove(press + Vec2(30, 0));
    stepFrames(10);
    ASSERT_NE(board->getTouchedContainer(), nullptr);
    ASSERT_GT(board->getTouchedContainer()->getEffects().getLift(), 0.0f);
    picture(board, &calls);
    EXPECT_EQ(calls, 1u) << "held";
    touchEnd(press + Vec2(30, 0));

    // A snap in progress: the rim and the brightening of the joined group.
    PuzzleItem* left = board->getPuzzleItem(0);
    PuzzleItem* right = board->getPuzzleItem(1);
    placeItem(left, Vec2(-200, 200));
    placeItem(right, Vec2(0, 0));
    right->getPuzzleContainer()->setDrawOrder(2);  // on top of whatever lies there
    dragItem(right, Vec2(-200 + left->getItemWidth(), 200) + Vec2(5, 5));
    ASSERT_EQ(right->getPuzzleContainer(), left->getPuzzleContainer());
    ASSERT_GT(left->getPuzzleContainer()->getEffects().getHighlight(), 0.0f);
    picture(board, &calls);
    EXPECT_EQ(calls, 1u) << "snap highlight";
    board->removeFromParent();

    // 2100 x 2100 piece images: one to a page, so four pages.
    Controller::getInstance()->getTextureCache()->addTexture(
        "large", testing_support::makeSolidTexture(2100, 2100, RgbaColor{90, 140, 60, 255}));
    Puzzle* paged = makeBoard("large", 2);
    ASSERT_TRUE(paged->isBuilt());
    unsigned withEffects = 0, withoutEffects = 0;
    picture(paged, &withEffects);
    GroupEffects::setShown(false);
    picture(paged, &withoutEffects);
    EXPECT_GE(withoutEffects, 4u);
    EXPECT_EQ(withEffects, withoutEffects);
}

// A resting group casts a short shadow down and to the right; held, a longer and softer one
// that reaches further; dropped, it settles back. With effects off there is no shadow at all.
TEST_F(GroupEffectsTest, ShadowFallsDownRightAndGrowsWhileTheGroupIsHeld) {
    // One piece of 100 x 100 with flat sides: an opaque square around its origin.
    Puzzle* board = makeBoard(writePicture(100, 100), 1);
    ASSERT_TRUE(board->isBuilt());
    PuzzleItem* item = board->getPuzzleItem(0);
    placeItem(item, Vec2(0, 0));
    const Vec2 centre = worldOf(item);
    // Just beyond the lower right corner, and well beyond it.
    const Vec2 near = centre + Vec2(53, -53);
    const Vec2 far = centre + Vec2(58, -60);
    const Vec2 aboveLeft = centre + Vec2(-56, 56);
    const int grey = brightness(at(picture(board), centre + Vec2(200, 200)));

    Pixels resting = picture(board);
    EXPECT_LT(brightness(at(resting, near)), grey - 30);
    EXPECT_EQ(brightness(at(resting, far)), grey);
    EXPECT_EQ(brightness(at(resting, aboveLeft)), grey);

    touchBegin(centre);
    stepFrames(30);
    const GroupEffects& effects = item->getPuzzleContainer()->getEffects();
    EXPECT_TRUE(effects.isHeld());
    EXPECT_FLOAT_EQ(effects.getLift(), 1.0f);
    Pixels lifted = picture(board);
    EXPECT_LT(brightness(at(lifted, far)), grey - 30);
    EXPECT_EQ(brightness(at(lifted, aboveLeft)), grey);
    // The group itself has not moved or grown.
    EXPECT_EQ(worldOf(item), centre);
    EXPECT_EQ(item->getPuzzleContainer()->getScale(), 1.0f);

    touchEnd(centre);
    stepFrames(30);
    EXPECT_FALSE(effects.isHeld());
    EXPECT_FLOAT_EQ(effects.getLift(), 0.0f);
    EXPECT_EQ(brightness(at(picture(board), far)), grey);

    // A cancelled touch leaves the group selected, but no longer held: it settles too.
    touchBegin(centre);
    stepFrames(30);
    touchCancel();
    EXPECT_EQ(board->getTouchedContainer(), item->getPuzzleContainer());
    stepFrames(30);
    EXPECT_FLOAT_EQ(effects.getLift(), 0.0f);

    GroupEffects::setShown(false);
    EXPECT_EQ(brightness(at(picture(board), near)), grey);
}

// The group a snap joins brightens at once, with a bright rim around it, and is back to its
// own look after a quarter of a second.
TEST_F(GroupEffectsTest, SnapHighlightsTheJoinedGroupForAQuarterSecond) {
    // Pieces of 100 x 100; the lower two out of the way.
    Puzzle* board = makeBoard(writePicture(200, 200), 2);
    ASSERT_TRUE(board->isBuilt());
    PuzzleItem* left = board->getPuzzleItem(0);
    PuzzleItem* right = board->getPuzzleItem(1);
    placeItem(left, Vec2(-150, 100));
    placeItem(right, Vec2(150, -100));
    placeItem(board->getPuzzleItem(2), Vec2(-200, -220));
    placeItem(board->getPuzzleItem(3), Vec2(200, 220));
    const Vec2 inside = worldOf(left) + Vec2(-20, 10);
    // Just outside the pair's left side (the picture and its 2-unit rim end 52 units from the
    // centre), where no shadow falls.
    const Vec2 beyondLeft = worldOf(left) + Vec2(-53.5f, 10);
    const Pixels before = picture(board);

    dragItem(right, worldOf(left) + Vec2(100, 0) - worldOf(right) + Vec2(6, -4));
    ASSERT_EQ(right->getPuzzleContainer(), left->getPuzzleContainer());
    EXPECT_EQ(mergeSounds, 1);
    const GroupEffects& effects = left->getPuzzleContainer()->getEffects();
    EXPECT_FLOAT_EQ(effects.getHighlight(), 1.0f);
    const Pixels flash = picture(board);
    EXPECT_GT(brightness(at(flash, inside)), brightness(at(before, inside)) + 30);
    EXPECT_GT(brightness(at(flash, beyondLeft)), brightness(at(before, beyondLeft)) + 30);

    stepFrames(6);  // a tenth of a second: fading, not gone
    EXPECT_GT(effects.getHighlight(), 0.0f);
    EXPECT_LT(effects.getHighlight(), 1.0f);
    stepFrames(10);  // past a quarter of a second
    EXPECT_EQ(effects.getHighlight(), 0.0f);
    const Pixels after = picture(board);
    EXPECT_EQ(at(after, inside), at(before, inside));
    EXPECT_EQ(at(after, beyondLeft), at(before, beyondLeft));
}

// The same drags on the same board, once with effects and once without, give the same groups,
// positions, depths, sounds and completion report; only the pictures differ.
TEST_F(GroupEffectsTest, DragSnapAndCompletionAreTheSameWithAndWithoutEffects) {
    const std::string file = writePicture(300, 300);
    struct Run {
        std::vector<std::string> states;
        Pixels duringSnap;
    };
    auto play = [&](bool shown) {
        GroupEffects::setShown(shown);
        setRandomSeed(7);
        mergeSounds = 0;
        Run run;
        Puzzle* board = makeBoard(file, 3);
        std::ostringstream report;
        board->setOnGameDone([&](int n, float seconds, int stars) {
            report << " done " << n << " " << seconds << " " << stars;
        });
        auto record = [&] {
            std::ostringstream state;
            const RefVector<PuzzleContainer>& groups = board->getContainers();
            state << groups.size() << " groups, " << mergeSounds << " sounds;";
            for (int k = 0; k < 9; ++k) {
                const PuzzleItem* item = board->getPuzzleItem(k);
                size_t group = 0;
                while (group < groups.size() && groups.at(group) != item->getPuzzleContainer())
                    ++group;
                const Vec2 at = worldOf(item);
                state << " " << k << "@" << at.x << "," << at.y << " g" << group << " z"
                      << depthOf(item);
            }
            state << report.str();
            run.states.push_back(state.str());
        };

        // Piece 0 at its place in the middle, the others on a ring around it.
        const Vec2 spots[9] = {{-100, 100}, {-250, 250},  {0, 250},  {250, 250}, {-250, 0},
                               {250, 0},    {-250, -250}, {0, -250}, {250, -250}};
        for (int k = 0; k < 9; ++k) placeItem(board->getPuzzleItem(k), spots[k]);
        auto home = [&](int k) { return Vec2(-100 + 100 * (k % 3), 100 - 100 * (k / 3)); };
        auto toHome = [&](int k, Vec2 miss) {
            const PuzzleItem* item = board->getPuzzleItem(k);
            return home(k) + miss - (worldOf(item) - kBoardCentre);
        };
        record();
        dragWithFrames(board->getPuzzleItem(1), toHome(1, Vec2(10, -8)));  // snaps
        run.duringSnap = picture(board);
        record();
        dragWithFrames(board->getPuzzleItem(2), toHome(2, Vec2(30, 0)));  // too far: stays
        record();
        dragWithFrames(board->getPuzzleItem(2), toHome(2, Vec2(-3, 2)));  // snaps
        record();
        dragWithFrames(board->getPuzzleItem(3), toHome(3, Vec2(0, 0)), true);  // cancelled
        record();
        for (int k = 3; k < 9; ++k) {
            dragWithFrames(board->getPuzzleItem(k), toHome(k, Vec2(5, 5)));
            record();
        }
        board->removeFromParent();
        return run;
    };

    const Run with = play(true);
    const Run without = play(false);
    ASSERT_EQ(with.states.size(), without.states.size());
    for (size_t k = 0; k < with.states.size(); ++k) EXPECT_EQ(with.states[k], without.states[k]);
    // The run got where it should: one group, eight merge sounds, one report.
    EXPECT_NE(with.states.back().find("1 groups, 8 sounds;"), std::string::npos)
        << with.states.back();
    EXPECT_NE(with.states.back().find(" done 3 "), std::string::npos) << with.states.back();
    // And the effects were really drawn in the first run.
    EXPECT_NE(with.duringSnap.rgba, without.duringSnap.rgba);
}
