// Puzzle: generation (groups, index, pairing rule, order of the random draws, pictures that
// cannot be used, piece images sharing one texture) and the play loop (pick, drag and clamp,
// snap tolerance, merges on a drop, depths, completion and stars, clock, cancel, two fingers).

#include "board/Puzzle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/render/FramebufferBinds.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "tests/board/BoardFixture.h"

using namespace engine;

namespace {

// The image a piece shows (its only render-texture child).
const RenderTexture* imageOf(const PuzzleItem* item) {
    for (const Node* child : item->getChildren()) {
        if (auto image = dynamic_cast<const RenderTexture*>(child))
            return image;
    }
    return nullptr;
}

// Board points 250 apart, so that no two pieces lie near any place next to each other.
Vec2 spreadSpot(int k) {
    return Vec2(-250.0f + 250.0f * (k % 3), 250.0f - 250.0f * (k / 3));
}

struct Report {
    int gridSize;
    float seconds;
    int stars;
};

}  // namespace

class PuzzleTest : public BoardFixture {
protected:
    // A board of 100 x 100 pieces, spread out so that nothing joins by accident.
    Puzzle* makeSpreadBoard(int n) {
        Puzzle* board = makeBoard(writePicture(100 * n, 100 * n), n);
        for (int k = 0; k < n * n; ++k) placeItem(board->getPuzzleItem(k), spreadSpot(k));
        return board;
    }
};

// ---- generation -----------------------------------------------------------------------------

// (The picture is not square: the pieces are cut from its centred 170 x 170 square.)
TEST_F(PuzzleTest, FreshBoardHoldsOneGroupPerPieceInsideTheBoard) {
    const std::string picture = writePicture(250, 170);
    const Size boardSize(600, 400);
    for (int n : {1, 2, 3, 5, 9}) {
        SCOPED_TRACE(testing::Message() << n << " x " << n);
        Puzzle* board = makeBoard(picture, n, boardSize);
        ASSERT_TRUE(board->isBuilt());
        EXPECT_EQ(board->getGridSize(), n);
        EXPECT_EQ(board->getContentSize(), boardSize);
        EXPECT_TRUE(board->getPicture()->isNearestFiltering());
        EXPECT_EQ(board->getTouchedContainer(), nullptr);
        const RefVector<PuzzleContainer>& groups = board->getContainers();
        ASSERT_EQ(groups.size(), static_cast<size_t>(n * n));
        EXPECT_EQ(board->getChildrenCount(), groups.size());
        for (int k = 0; k < n * n; ++k) {
            const PuzzleContainer* group = groups.at(k);
            ASSERT_EQ(group->getPuzzleItems().size(), 1u);
            PuzzleItem* item = group->getPuzzleItems().at(0);
            // Row-major, the index matching the list, the piece at its group's origin.
            EXPECT_EQ(board->getPuzzleItem(k), item);
            EXPECT_EQ(item->getRow(), k / n);
            EXPECT_EQ(item->getColumn(), k % n);
            EXPECT_EQ(item->getPuzzleContainer(), group);
            EXPECT_EQ(item->getPosition(), Vec2(0, 0));
            EXPECT_FLOAT_EQ(item->getItemWidth(), 170.0f / n);
            EXPECT_FLOAT_EQ(item->getItemHeight(), 170.0f / n);
            EXPECT_EQ(group->getParent(), board);
            EXPECT_EQ(group->getDrawOrder(), 0);
            EXPECT_FALSE(group->beMerged());
            EXPECT_GE(group->getPositionX(), -300.0f);
            EXPECT_LE(group->getPositionX(), 300.0f);
            EXPECT_GE(group->getPositionY(), -200.0f);
            EXPECT_LE(group->getPositionY(), 200.0f);
        }
        EXPECT_EQ(board->getPuzzleItem(-1), nullptr);
        EXPECT_EQ(board->getPuzzleItem(n * n), nullptr);
        board->removeFromParent();
    }
}

TEST_F(PuzzleTest, PieceImagesShareAPageSoTheBoardIsOneDrawCall) {
    Puzzle* board = makeBoard(writePicture(1200, 1200), 12);
    ASSERT_TRUE(board->isBuilt());
    Texture* page = nullptr;
    for (int k = 0; k < 144; ++k) {
        const RenderTexture* image = imageOf(board->getPuzzleItem(k));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getPixelWidth(), 200);
        if (!page)
            page = image->getTexture();
        EXPECT_EQ(image->getTexture(), page);
    }
    // Lifting a group above the others keeps the order of one texture: still one call.
    dragItem(board->getPuzzleItem(77), Vec2(30, 0));
    Renderer* renderer = Controller::getInstance()->getRenderer();
    RenderTexture* target = RenderTexture::create(720, 1280);
    renderer->resetDrawCallCount();
    target->beginWithClear(0, 0, 0, 0);
    board->visit(renderer, Mat4::identity());
    target->end();
    EXPECT_EQ(renderer->getDrawCallCount(), 1u);
}

TEST_F(PuzzleTest, CreationSwitchesFramebuffersAsOftenWhateverTheGridSize) {
    // All piece images of these boards fit one atlas page, so each board costs the same binds
    // and draw calls, from 4 pieces to 225.
    const std::string picture = writePicture(480, 480);
    Renderer* renderer = Controller::getInstance()->getRenderer();
    std::vector<unsigned> binds, draws;
    // The first board of the process reads the mask back once; the boards after it do not.
    makeBoard(picture, 3)->removeFromParent();
    for (int n : {2, 6, 15}) {
        SCOPED_TRACE(testing::Message() << n << " x " << n);
        resetFramebufferBindCount();
        renderer->resetDrawCallCount();
        Puzzle* board = makeBoard(picture, n);
        binds.push_back(getFramebufferBindCount());
        draws.push_back(renderer->getDrawCallCount());
        ASSERT_TRUE(board->isBuilt());
        // The images are drawn: the middle of every piece's cell shows the picture.
        for (int k : {0, n * n / 2, n * n - 1}) {
            const RenderTexture* image = imageOf(board->getPuzzleItem(k));
            ASSERT_NE(image, nullptr);
            const testing_support::Pixels pixels = testing_support::readPixels(image);
            EXPECT_EQ(pixels.at(pixels.width / 2, pixels.height / 2).a, 255) << "piece " << k;
        }
        board->removeFromParent();
    }
    EXPECT_GT(binds.front(), 0u);
    EXPECT_GT(draws.front(), 0u);
    EXPECT_EQ(binds[1], binds[0]);
    EXPECT_EQ(binds[2], binds[0]);
    EXPECT_EQ(draws[1], draws[0]);
    EXPECT_EQ(draws[2], draws[0]);
}

TEST_F(PuzzleTest, PairingRuleHoldsOnEveryInnerSide) {
    const std::string picture = writePicture(240, 240);
    Texture* mask = Controller::getInstance()->getTextureCache()->getOrLoad("alpha.png");
    ASSERT_NE(mask, nullptr);
    const int n = 6;
    int kindsSeen[5] = {};
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        setRandomSeed(seed);
        Puzzle* board = makeBoard(picture, n);
        for (int row = 0; row < n; ++row) {
            for (int column = 0; column < n; ++column) {
                const PuzzleItem* item = board->getPuzzleItem(gridIndex(row, column, n));
                const Edge sides[4] = {item->topEdge(), item->bottomEdge(), item->leftEdge(),
                                       item->rightEdge()};
                const bool border[4] = {isTopBorder(row), isBottomBorder(row, n),
                                        isLeftBorder(column), isRightBorder(column, n)};
                for (int s = 0; s < 4; ++s) {
                    ++kindsSeen[sides[s].kind];
                    EXPECT_EQ(sides[s].kind == kEdgeFlat, border[s]) << row << ", " << column;
                    EXPECT_EQ(sides[s].mask, border[s] ? nullptr : mask) << row << ", " << column;
                }
                if (!border[1]) {
                    const Edge below =
                        board->getPuzzleItem(gridIndex(row + 1, column, n))->topEdge();
                    EXPECT_TRUE(sides[1].kind == kEdgeKeepTransparent ||
                                sides[1].kind == kEdgeMirroredKeepOpaque);
                    EXPECT_EQ(below.kind, partnerKind(sides[1].kind));
                }
                if (!border[3]) {
                    const Edge next =
                        board->getPuzzleItem(gridIndex(row, column + 1, n))->leftEdge();
                    EXPECT_TRUE(sides[3].kind == kEdgeKeepTransparent ||
                                sides[3].kind == kEdgeMirroredKeepOpaque);
                    EXPECT_EQ(next.kind, partnerKind(sides[3].kind));
                }
            }
        }
        board->removeFromParent();
    }
    // Both coins came up on this many sides.
    for (int kind = 0; kind < 5; ++kind) EXPECT_GT(kindsSeen[kind], 0) << "kind " << kind;
}

TEST_F(PuzzleTest, RandomDrawsComeBottomCoinRightCoinYThenX) {
    const std::string picture = writePicture(300, 300);
    const int n = 4;
    const Size boardSize(500, 700);
    setRandomSeed(77);
    Puzzle* board = makeBoard(picture, n, boardSize);
    setRandomSeed(77);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            SCOPED_TRACE(testing::Message() << "row " << i << " column " << j);
            const PuzzleItem* item = board->getPuzzleItem(i * n + j);
            if (i != n - 1) {
                const int bottomCoin = randomInt(0, 1);
                EXPECT_EQ(item->bottomEdge().kind, bottomCoin == 0 ? 1 : 4);
            }
            if (j != n - 1) {
                const int rightCoin = randomInt(0, 1);
                EXPECT_EQ(item->rightEdge().kind, rightCoin == 0 ? 1 : 4);
            }
            const float y = randomFloat(-350, 350);
            const float x = randomFloat(-250, 250);
            EXPECT_EQ(item->getPuzzleContainer()->getPosition(), Vec2(x, y));
        }
    }
}

TEST_F(PuzzleTest, BoardWithoutAUsablePictureIsEmptyTakesNoTouchAndReportsNothing) {
    const std::string notAPicture = dataDir.write("notes.png", "plain text");
    const std::string tiny = writePicture(5, 5);
    struct Case {
        const char* what;
        std::string path;
        int gridSize;
    };
    const Case cases[] = {
        {"missing file", dataDir.path() + "missing.png", 3},
        {"not a picture", notAPicture, 3},
        {"no grid", tiny, 0},
        {"negative grid", tiny, -2},
        {"grid finer than the pixels", tiny, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boardWarnings.clear();
        int reports = 0;
        Puzzle* board = makeBoard(c.path, c.gridSize);
        board->setTimeUpdate([&](float) { ++reports; });
        board->setOnGameDone([&](int, float, int) { ++reports; });
        EXPECT_FALSE(board->isBuilt());
        EXPECT_EQ(boardWarnings.size(), 1u);
        EXPECT_TRUE(board->getContainers().empty());
        EXPECT_EQ(board->getChildrenCount(), 0u);
        EXPECT_EQ(board->getPuzzleItem(0), nullptr);
        EXPECT_FALSE(board->isTouchEnabled());
        stepFrames(2);
        tap(kBoardCentre);
        EXPECT_EQ(reports, 0);
        board->removeFromParent();
    }
    // A later board on a good picture is unaffected.
    EXPECT_TRUE(makeBoard(tiny, 5)->isBuilt());
}

// ---- picking, dragging, clamping --------------------------------------------------------------

namespace {

// Whether a piece image (read back) is drawn at `local`, in its piece's coordinates.
bool drawnAt(const testing_support::Pixels& image, Vec2 local) {
    const int x = static_cast<int>(std::floor(local.x + image.width / 2.0f));
    const int y = static_cast<int>(std::floor(local.y + image.height / 2.0f));
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return false;
    return image.at(x, y).a > 127;
}

}  // namespace

// What the board counts as a piece's drawn part (worked out from its sides and the mask, without
// reading pixels back) is what its image shows, up to the image's 2-pixel rim and its smoothed
// edge: on a grid of points over every piece of a board, they differ only within 3 pixels of the
// image's outline.
TEST_F(PuzzleTest, DrawnPartOfAPieceIsWhatItsImageShows) {
    Puzzle* board = makeBoard(writePicture(300, 240), 3);
    stepFrames(1);
    std::shared_ptr<const AlphaCopy> mask =
        Controller::getInstance()->getTextureCache()->getAlphaCopy("alpha.png");
    ASSERT_NE(mask, nullptr);
    int drawn = 0, agreeing = 0, compared = 0;
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        const PuzzleItem* item = board->getPuzzleItem(k);
        const testing_support::Pixels image = testing_support::readPixels(imageOf(item));
        for (float y = -item->getItemHeight(); y < item->getItemHeight(); y += 3.0f) {
            for (float x = -item->getItemWidth(); x < item->getItemWidth(); x += 3.0f) {
                const Vec2 p(x + 0.5f, y + 0.5f);
                const bool shown = drawnAt(image, p);
                const bool counted = item->isOpaqueAt(p, *mask);
                drawn += counted ? 1 : 0;
                ++compared;
                if (shown == counted) {
                    ++agreeing;
                    continue;
                }
                bool nearOutline = false;
                for (int dy = -3; dy <= 3 && !nearOutline; ++dy)
                    for (int dx = -3; dx <= 3 && !nearOutline; ++dx)
                        nearOutline = drawnAt(image, p + Vec2(dx, dy)) != shown;
                EXPECT_TRUE(nearOutline)
                    << "at " << p.x << " " << p.y << ": image " << (shown ? "drawn" : "clear");
            }
        }
    }
    // Both tell apart: about a quarter to a half of the image is the piece.
    EXPECT_GT(drawn, compared / 5);
    EXPECT_LT(drawn, compared / 2);
    EXPECT_GT(agreeing, compared * 9 / 10);
}

// A touch area reaches about half a piece beyond what is drawn. A press on a piece where it is
// drawn takes it, although a group drawn above it reaches over it with its touch area; a press
// just beside a piece, where nothing is drawn, still goes by the touch area.
TEST_F(PuzzleTest, PressOnADrawnPieceTakesItAndBesideAnyPieceTheTouchAreaDecides) {
    Puzzle* board = makeSpreadBoard(3);
    PuzzleItem* lower = board->getPuzzleItem(0);
    PuzzleItem* upper = board->getPuzzleItem(8);
    placeItem(upper, Vec2(0, 0));
    placeItem(lower, Vec2(-90, 0));
    stepFrames(1);
    const testing_support::Pixels lowerImage = testing_support::readPixels(imageOf(lower));
    const testing_support::Pixels upperImage = testing_support::readPixels(imageOf(upper));
    const Vec2 toLower(90, 0);
    // Leftwards from the upper piece's side, away from the middle where a tab may lie: the first
    // point where only the lower piece is drawn, inside the upper piece's touch area. Above the
    // upper piece, beside its top side: a point where nothing is drawn that only its touch area
    // holds.
    std::optional<Vec2> onLower, besideUpper;
    for (float x = -50; x > -100 && !onLower; x -= 1.0f) {
        const Vec2 p(x, 30.0f);
        if (upper->containsLocalPoint(p) && !drawnAt(upperImage, p) &&
            drawnAt(lowerImage, p + toLower))
            onLower = p;
    }
    for (float y = 55; y < 80 && !besideUpper; y += 1.0f) {
        for (float x = -40; x < -20 && !besideUpper; x += 1.0f) {
            const Vec2 p(x, y);
            if (upper->containsLocalPoint(p) && !lower->containsLocalPoint(p + toLower) &&
                !drawnAt(upperImage, p))
                besideUpper = p;
        }
    }
    ASSERT_TRUE(onLower.has_value());
    ASSERT_TRUE(besideUpper.has_value());
    const Vec2 upperAt = worldOf(upper);

    EXPECT_EQ(board->groupAt(upperAt + *onLower), lower->getPuzzleContainer());
    touchBegin(upperAt + *onLower);
    EXPECT_EQ(board->getTouchedContainer(), lower->getPuzzleContainer());
    touchEnd(upperAt + *onLower);

    // The lower group is drawn above now; beside the upper piece its touch area still decides.
    EXPECT_EQ(depthOf(lower), 1);
    EXPECT_EQ(board->groupAt(upperAt + *besideUpper), upper->getPuzzleContainer());
    touchBegin(upperAt + *besideUpper);
    EXPECT_EQ(board->getTouchedContainer(), upper->getPuzzleContainer());
    touchEnd(upperAt + *besideUpper);
    EXPECT_EQ(mergeSounds, 0);
}

TEST_F(PuzzleTest, TopmostOfOverlappingGroupsIsPickedAndTheLastDraggedStaysAbove) {
    Puzzle* board = makeSpreadBoard(3);
    PuzzleItem* first = board->getPuzzleItem(0);
    PuzzleItem* last = board->getPuzzleItem(8);
    placeItem(first, Vec2(-125, -125));
    placeItem(last, Vec2(-65, -125));
    const Vec2 overlap = kBoardCentre + Vec2(-90, -125);

    // Equal depths: the group added later is on top. Asking which group a press would take (as
    // a hovering mouse does) gives the same answer and changes nothing.
    EXPECT_EQ(board->groupAt(overlap), last->getPuzzleContainer());
    EXPECT_EQ(board->groupAt(kBoardCentre + Vec2(-190, -190)), nullptr);
    EXPECT_EQ(depthOf(last), 0);
    touchBegin(overlap);
    EXPECT_EQ(board->getTouchedContainer(), last->getPuzzleContainer());
    EXPECT_EQ(depthOf(last), 2);
    touchEnd(overlap);
    EXPECT_EQ(depthOf(last), 1);
    EXPECT_EQ(depthOf(first), 0);
    EXPECT_EQ(board->getTouchedContainer(), nullptr);

    // The lower group is dragged where it shows, and from then on it is drawn above.
    const Vec2 firstOnly = worldOf(first) + Vec2(-60, 0);
    drag(firstOnly, firstOnly + Vec2(10, 0));
    EXPECT_EQ(depthOf(first), 1);
    EXPECT_EQ(depthOf(last), 0);
    EXPECT_EQ(board->groupAt(overlap), first->getPuzzleContainer());
    touchBegin(overlap);
    EXPECT_EQ(board->getTouchedContainer(), first->getPuzzleContainer());
    touchEnd(overlap);
    EXPECT_EQ(mergeSounds, 0);
}

TEST_F(PuzzleTest, DragClampsTheGroupOriginToTheBoard) {
    Puzzle* board = makeSpreadBoard(2);
    PuzzleItem* item = board->getPuzzleItem(0);
    placeItem(item, Vec2(-100, 40));
    // One move far out to the left: only x stops, at -W/2.
    const Vec2 from = worldOf(item);
    touchBegin(from);
    touchMove(from + Vec2(-1000, 0));
    EXPECT_EQ(item->getPuzzleContainer()->getPosition(), Vec2(-300, 40));
    // Moving back starts from the clamped place, not from the finger.
    touchMove(from + Vec2(-990, 0));
    EXPECT_EQ(item->getPuzzleContainer()->getPosition(), Vec2(-290, 40));
    touchMove(from + Vec2(5000, 5000));
    EXPECT_EQ(item->getPuzzleContainer()->getPosition(), Vec2(300, 300));
    touchMove(from + Vec2(-5000, -5000));
    EXPECT_EQ(item->getPuzzleContainer()->getPosition(), Vec2(-300, -300));
    touchEnd(from + Vec2(-5000, -5000));
    // The piece hangs over the board's corner.
    EXPECT_EQ(worldOf(item), kBoardCentre + Vec2(-300, -300));
}

TEST_F(PuzzleTest, TouchOnEmptySpaceIsNotTakenAndReachesWhatLiesBelow) {
    Node* below = Node::create();
    below->setContentSize(Size(720, 1280));
    scene->addChild(below);
    int belowBegan = 0;
    auto* listener = TouchListener::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        ++belowBegan;
        return true;
    };
    Controller::getInstance()->getEventDispatcher()->addListenerForNode(listener, below);
    Puzzle* board = makeSpreadBoard(2);
    const Vec2 empty = kBoardCentre + Vec2(0, -250);
    const Vec2 before = board->getPuzzleItem(0)->getPuzzleContainer()->getPosition();

    drag(empty, empty + Vec2(80, 80));
    EXPECT_EQ(belowBegan, 1);
    EXPECT_EQ(board->getTouchedContainer(), nullptr);
    EXPECT_EQ(board->getPuzzleItem(0)->getPuzzleContainer()->getPosition(), before);

    // A touch on a piece is taken by the board and does not reach below.
    tap(worldOf(board->getPuzzleItem(3)));
    EXPECT_EQ(belowBegan, 1);
}

// ---- snapping ---------------------------------------------------------------------------------

TEST_F(PuzzleTest, DropJoinsCloserThan25UnitsToTheTruePlace) {
    struct Case {
        const char* what;
        Vec2 offset;  // from the dropped piece's true place left of its neighbour
        bool joins;
    };
    const Case cases[] = {
        {"24 to the right", {24, 0}, true},
        {"25 to the right", {25, 0}, false},
        {"origins (124, 0) apart", {-24, 0}, true},
        {"origins (125, 0) apart", {-25, 0}, false},
        {"24 below", {0, -24}, true},
        {"25 above", {0, 25}, false},
        {"exactly 25 aslant", {15, 20}, false},
        {"23.6 aslant", {-14, 19}, true},
        {"exactly in place", {0, 0}, true},
    };
    const std::string picture = writePicture(200, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mergeSounds = 0;
        Puzzle* board = makeBoard(picture, 2);
        PuzzleItem* dropped = board->getPuzzleItem(0);
        PuzzleItem* neighbour = board->getPuzzleItem(1);
        placeItem(dropped, Vec2(-200, -200));
        placeItem(neighbour, Vec2(100, 0));
        placeItem(board->getPuzzleItem(2), Vec2(-250, 250));
        placeItem(board->getPuzzleItem(3), Vec2(250, -250));
        PuzzleContainer* neighbourGroup = neighbour->getPuzzleContainer();

        dragItem(dropped, Vec2(200, 200) + c.offset);

        if (c.joins) {
            EXPECT_EQ(board->getContainers().size(), 3u);
            EXPECT_EQ(dropped->getPuzzleContainer(), neighbourGroup);
            EXPECT_EQ(neighbourGroup->getPosition(), Vec2(100, 0));
            EXPECT_EQ(worldOf(neighbour) - worldOf(dropped), Vec2(100, 0));
            EXPECT_EQ(mergeSounds, 1);
        } else {
            EXPECT_EQ(board->getContainers().size(), 4u);
            EXPECT_NE(dropped->getPuzzleContainer(), neighbourGroup);
            EXPECT_EQ(worldOf(dropped), kBoardCentre + c.offset);
            EXPECT_EQ(depthOf(dropped), 1);
            EXPECT_EQ(mergeSounds, 0);
        }
        board->removeFromParent();
    }
}

TEST_F(PuzzleTest, DropOnTwoGroupsJoinsThreeAndTheGroupFoundLastStays) {
    Puzzle* board = makeSpreadBoard(3);
    PuzzleItem* left = board->getPuzzleItem(3);
    PuzzleItem* middle = board->getPuzzleItem(4);
    PuzzleItem* right = board->getPuzzleItem(5);
    placeItem(left, Vec2(-100, 0));
    placeItem(right, Vec2(102, 0));  // 2 units out of line with the left one
    PuzzleContainer* rightGroup = right->getPuzzleContainer();

    dragItem(middle, Vec2(0, 0) - middle->getPuzzleContainer()->getPosition());

    // The left side is tested before the right: the middle joins the left group, and that group
    // then joins the right one, which keeps its place.
    EXPECT_EQ(mergeSounds, 2);
    EXPECT_EQ(board->getContainers().size(), 7u);
    EXPECT_EQ(rightGroup->getPosition(), Vec2(102, 0));
    const RefVector<PuzzleItem>& items = rightGroup->getPuzzleItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items.at(0), right);
    EXPECT_EQ(items.at(1), left);
    EXPECT_EQ(items.at(2), middle);
    EXPECT_EQ(rightGroup->getChildrenCount(), 3u);
    EXPECT_EQ(worldOf(right), kBoardCentre + Vec2(102, 0));
    EXPECT_EQ(worldOf(middle), kBoardCentre + Vec2(2, 0));
    EXPECT_EQ(worldOf(left), kBoardCentre + Vec2(-98, 0));
    for (const PuzzleContainer* group : board->getContainers()) {
        EXPECT_FALSE(group->beMerged());
        EXPECT_EQ(group->getDrawOrder(), 0);
    }
}

TEST_F(PuzzleTest, PiecesOfOneGroupNeverJoinAgain) {
    Puzzle* board = makeSpreadBoard(2);
    PuzzleItem* a = board->getPuzzleItem(0);
    PuzzleItem* b = board->getPuzzleItem(1);
    dragItem(a, spreadSpot(1) - Vec2(100, 0) - spreadSpot(0));
    ASSERT_EQ(a->getPuzzleContainer(), b->getPuzzleContainer());
    ASSERT_EQ(mergeSounds, 1);

    // However its pieces lie inside the group and however it is dropped.
    a->setPosition(b->getPosition() - Vec2(97, 3));
    dragItem(b, Vec2(-30, -40));
    a->getPuzzleContainer()->split(board, 2);
    a->splitRight(board, 2);
    b->splitLeft(board, 2);
    EXPECT_EQ(mergeSounds, 1);
    EXPECT_EQ(board->getContainers().size(), 3u);
    EXPECT_EQ(a->getPuzzleContainer()->getPuzzleItems().size(), 2u);
}

TEST_F(PuzzleTest, CancelLeavesTheGroupWhereItWasDraggedWithoutASnap) {
    Puzzle* board = makeSpreadBoard(2);
    PuzzleItem* a = board->getPuzzleItem(0);
    const Vec2 from = worldOf(a);
    const Vec2 truePlace = kBoardCentre + spreadSpot(1) - Vec2(100, 0);
    touchBegin(from);
    touchMove(truePlace);
    touchCancel();
    EXPECT_EQ(worldOf(a), truePlace);
    EXPECT_EQ(depthOf(a), 2);
    EXPECT_EQ(board->getContainers().size(), 4u);
    EXPECT_EQ(mergeSounds, 0);

    // The next touch start clears the selection; its end resets the depths.
    tap(worldOf(board->getPuzzleItem(3)));
    EXPECT_EQ(board->getTouchedContainer(), nullptr);
    EXPECT_EQ(depthOf(a), 0);
    EXPECT_EQ(depthOf(board->getPuzzleItem(3)), 1);
}

TEST_F(PuzzleTest, SecondFingerTakesOverTheSelectionAndTheFirstLiftEndsTheDrag) {
    Puzzle* board = makeSpreadBoard(2);
    PuzzleItem* a = board->getPuzzleItem(0);
    PuzzleItem* b = board->getPuzzleItem(3);
    const Vec2 aFrom = worldOf(a), bFrom = worldOf(b);
    touchBegin(aFrom, 0);
    touchBegin(bFrom, 1);
    EXPECT_EQ(board->getTouchedContainer(), b->getPuzzleContainer());
    // Both fingers move the selected group.
    touchMove(aFrom + Vec2(10, 0), 0);
    touchMove(bFrom + Vec2(0, 10), 1);
    EXPECT_EQ(worldOf(b), bFrom + Vec2(10, 10));
    EXPECT_EQ(worldOf(a), aFrom);
    touchEnd(bFrom + Vec2(0, 10), 1);
    EXPECT_EQ(board->getTouchedContainer(), nullptr);
    touchMove(aFrom + Vec2(50, 0), 0);
    touchEnd(aFrom + Vec2(50, 0), 0);
    EXPECT_EQ(worldOf(b), bFrom + Vec2(10, 10));
    EXPECT_EQ(worldOf(a), aFrom);
}

// ---- completion and clock -------------------------------------------------------------------

TEST_F(PuzzleTest, CompletionGivesStarsAgainstTheTwoLimits) {
    useStarLimits({60, 120});
    const std::string picture = writePicture(100, 100);
    struct Case {
        float seconds;
        int stars;
    };
    for (const Case& c : {Case{59.9f, 3}, Case{60.0f, 2}, Case{119.9f, 2}, Case{120.0f, 1}}) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s");
        std::vector<Report> reports;
        Puzzle* board = makeBoard(picture, 1);
        board->setOnGameDone([&](int n, float seconds, int stars) {
            reports.push_back({n, seconds, stars});
        });
        stepFrames(1, c.seconds);
        ASSERT_EQ(board->getElapsedTime(), c.seconds);
        // A board of one piece is whole: every drop of it reports.
        tap(worldOf(board->getPuzzleItem(0)));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].gridSize, 1);
        EXPECT_EQ(reports[0].seconds, c.seconds);
        EXPECT_EQ(reports[0].stars, c.stars);
        tap(worldOf(board->getPuzzleItem(0)));
        EXPECT_EQ(reports.size(), 2u);
        board->removeFromParent();
    }
}

TEST_F(PuzzleTest, CompletionWithoutACallbackIsSilent) {
    Puzzle* board = makeBoard(writePicture(100, 100), 1);
    tap(worldOf(board->getPuzzleItem(0)));
    EXPECT_EQ(board->getContainers().size(), 1u);
    EXPECT_EQ(mergeSounds, 0);
}

TEST_F(PuzzleTest, StarsFallBackOnShortLimitLists) {
    struct Case {
        std::vector<int> limits;
        float seconds;
        int stars;
    };
    const Case cases[] = {
        {{}, 0.0f, 1},
        {{60}, 59.0f, 3},
        {{60}, 61.0f, 1},
        {{60, 120}, 0.0f, 3},
        {{60, 120}, 60.0f, 2},
        {{60, 120, 1}, 500.0f, 1},
        {{60, 120, 9999}, 130.0f, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(starsForTime(c.seconds, c.limits), c.stars)
            << c.limits.size() << " limits, " << c.seconds << " s";
    }
}

TEST_F(PuzzleTest, ClockIsReportedEveryFrameFromTheStart) {
    Puzzle* board = makeSpreadBoard(2);
    std::vector<float> times;
    board->setTimeUpdate([&](float seconds) { times.push_back(seconds); });
    stepFrames(3, 0.25f);
    EXPECT_EQ(times, (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(board->getElapsedTime(), 0.75f);
    // Replacing the callback keeps the clock.
    std::vector<float> later;
    board->setTimeUpdate([&](float seconds) { later.push_back(seconds); });
    stepFrames(1, 0.25f);
    EXPECT_EQ(later, std::vector<float>{1.0f});
    EXPECT_EQ(times.size(), 3u);
}

// A mask without transparency cuts every side straight: the board says so once, naming the file,
// and the game's own mask gives no such line.
TEST_F(PuzzleTest, OpaqueMaskIsReportedOnceAndTheGameMaskNotAtAll) {
    std::vector<std::string> maskLines;
    const int hook = addLogHook([&maskLines](LogLevel level, const std::string&,
                                             const std::string& text) {
        if (level >= LogLevel::Warning && text.find("no transparent pixels") != std::string::npos)
            maskLines.push_back(text);
    });
    TextureCache* cache = Controller::getInstance()->getTextureCache();
    const std::string picture = writePicture(300, 300);

    ASSERT_NE(cache->getOrLoad("alpha.png"), nullptr);
    makeBoard(picture, 3)->removeFromParent();
    stepFrames(1);
    EXPECT_TRUE(maskLines.empty());

    cache->addTexture("alpha.png",
                      testing_support::makeSolidTexture(16, 16, RgbaColor{255, 255, 255, 255}));
    makeBoard(picture, 3)->removeFromParent();
    makeBoard(picture, 4);
    stepFrames(1);
    removeLogHook(hook);
    ASSERT_EQ(maskLines.size(), 1u);
    EXPECT_NE(maskLines[0].find("\"alpha.png\""), std::string::npos) << maskLines[0];
    cache->removeTextureForKey("alpha.png");
}

// A mask that cannot shape a joint (too thin, too far from square, missing) is named once with
// what is wrong, and the board is still built, every side cut straight; the game's own mask
// (the control) shapes the inner sides and says nothing.
TEST_F(PuzzleTest, AMaskOfTheWrongShapeGivesStraightCutsAndOneLine) {
    std::vector<std::string> maskLines;
    const int hook =
        addLogHook([&maskLines](LogLevel level, const std::string& tag, const std::string& text) {
            if (level >= LogLevel::Warning && tag == "board" &&
                text.find("the mask") != std::string::npos)
                maskLines.push_back(text);
        });
    TextureCache* cache = Controller::getInstance()->getTextureCache();
    const std::string picture = writePicture(300, 300);
    struct Case {
        const char* name;
        int w, h;  // 0: no mask at all
        const char* line;
    };
    const Case cases[] = {
        {"the game's mask", -1, -1, nullptr},
        {"7 x 3", 7, 3, "is 7 x 3 pixels; the cut needs a square picture"},
        {"4096 x 64", 4096, 64, "is 4096 x 64 pixels"},
        {"missing", 0, 0, "cannot be loaded; the pieces are cut straight"},
    };
    const std::string contentRoot = Files::getInstance()->getContentRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maskLines.clear();
        cache->removeTextureForKey("alpha.png");
        if (c.w > 0) {
            cache->addTexture("alpha.png", testing_support::makeSolidTexture(
                                               c.w, c.h, RgbaColor{255, 255, 255, 128}));
        } else if (c.w == 0) {
            // The content folder's mask is out of reach for this case.
            Files::getInstance()->setContentRoot(dataDir.path());
        }
        for (int board = 0; board < 2; ++board) {
            Puzzle* made = makeBoard(picture, 3);
            ASSERT_TRUE(made->isBuilt());
            const PuzzleItem* middle = made->getPuzzleItem(4);
            const bool straight = middle->topEdge().kind == kEdgeFlat &&
                                  middle->bottomEdge().kind == kEdgeFlat &&
                                  middle->leftEdge().kind == kEdgeFlat;
            EXPECT_EQ(straight, c.line != nullptr);
            made->removeFromParent();
            stepFrames(1);
        }
        Files::getInstance()->setContentRoot(contentRoot);
        ASSERT_EQ(maskLines.size(), c.line ? 1u : 0u);
        if (c.line) {
            EXPECT_NE(maskLines[0].find(c.line), std::string::npos) << maskLines[0];
        }
    }
    removeLogHook(hook);
    cache->removeTextureForKey("alpha.png");
}
