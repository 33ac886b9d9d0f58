// PuzzleItem: the diamond hit test, what a new piece holds, the side tests that must not run on
// the picture's border, and the image drawn only where the piece lies.

#include "board/PuzzleItem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "engine/input/Touch.h"
#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "tests/board/BoardFixture.h"

using namespace engine;

namespace {

Touch* touchAt(Vec2 worldPoint) {
    Touch* touch = makeAutoreleased<Touch>(0);
    touch->start(worldPoint);
    return touch;
}

struct HitCase {
    Vec2 point;
    bool hit;
};

// w = h = 100: the diamond's corners are (0, 100), (100, 0), (0, -100), (-100, 0).
const HitCase kHitTable[] = {
    {{0, 0}, true},      {{99, 0}, true},     {{0, -99}, true},
    {{-100, 0}, true},  // the left corner: the crossing rule counts one edge
    {{50, 50}, false},  // the cell's corner lies on the diamond's border
    {{100, 0}, false},   {{0, 100}, false},   {{0, -100}, false},
    {{-50, -50}, true},  {{-51, -50}, false}, {{49.5f, 49.5f}, true},
    {{120, 120}, false},
};

}  // namespace

class PuzzleItemTest : public BoardFixture {};

TEST_F(PuzzleItemTest, HitTestIsTheEvenOddDiamond) {
    Texture* picture = testing_support::makeSolidTexture(100, 100, {200, 0, 0, 255});
    PuzzleItem* item = PuzzleItem::create(0, 0, 100, 100, picture, {}, {}, {}, {}, 1);
    for (const HitCase& c : kHitTable) {
        SCOPED_TRACE(testing::Message() << "(" << c.point.x << ", " << c.point.y << ")");
        EXPECT_EQ(item->containsLocalPoint(c.point), c.hit);
        EXPECT_EQ(item->isTouched(touchAt(c.point)), c.hit);
    }
}

TEST_F(PuzzleItemTest, HitTestConvertsThroughTheGroupAndTheBoard) {
    Puzzle* board = makeBoard(writePicture(200, 200), 2);
    PuzzleItem* item = board->getPuzzleItem(3);
    placeItem(item, Vec2(40, -30));
    const Vec2 origin = kBoardCentre + Vec2(40, -30);
    ASSERT_EQ(worldOf(item), origin);
    for (const HitCase& c : kHitTable) {
        SCOPED_TRACE(testing::Message() << "(" << c.point.x << ", " << c.point.y << ")");
        EXPECT_EQ(item->isTouched(touchAt(origin + c.point)), c.hit);
    }
}

TEST_F(PuzzleItemTest, NewPieceHoldsItsCellSidesAndOneCentredImage) {
    Texture* picture = testing_support::makeSolidTexture(250, 170, {0, 90, 0, 255});
    Texture* mask = Controller::getInstance()->getTextureCache()->getOrLoad("alpha.png");
    ASSERT_NE(mask, nullptr);
    const Edge top{kEdgeKeepOpaque, mask}, bottom{kEdgeMirroredKeepOpaque, mask};
    const Edge left{kEdgeMirroredKeepTransparent, mask}, right{kEdgeKeepTransparent, mask};
    const float w = 250.0f / 3.0f, h = 170.0f / 3.0f;
    PuzzleItem* item = PuzzleItem::create(1, 1, w, h, picture, top, bottom, left, right, 3);

    EXPECT_EQ(item->getColumn(), 1);
    EXPECT_EQ(item->getRow(), 1);
    EXPECT_FLOAT_EQ(item->getItemWidth(), w);
    EXPECT_FLOAT_EQ(item->getItemHeight(), h);
    EXPECT_EQ(item->topEdge().kind, kEdgeKeepOpaque);
    EXPECT_EQ(item->bottomEdge().kind, kEdgeMirroredKeepOpaque);
    EXPECT_EQ(item->leftEdge().kind, kEdgeMirroredKeepTransparent);
    EXPECT_EQ(item->rightEdge().kind, kEdgeKeepTransparent);
    EXPECT_EQ(item->bottomEdge().mask, mask);
    EXPECT_EQ(item->getPuzzleContainer(), nullptr);

    ASSERT_EQ(item->getChildrenCount(), 1u);
    auto* image = dynamic_cast<RenderTexture*>(item->getChildren().at(0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPosition(), Vec2(0, 0));
    EXPECT_EQ(image->getPixelWidth(), static_cast<int>(2 * w));
    EXPECT_EQ(image->getPixelHeight(), static_cast<int>(2 * h));
}

// In a 3 x 3 board the index arithmetic of a border side would wrap into the next or previous
// row; those pieces lie exactly where a true neighbour would, and still nothing joins.
TEST_F(PuzzleItemTest, BorderSidesAreNeverTested) {
    Puzzle* board = makeBoard(writePicture(300, 300), 3);
    for (int i = 0; i < 9; ++i) placeItem(board->getPuzzleItem(i), Vec2(-250.0f + 60 * i, 250));
    struct Case {
        const char* side;
        int piece;
        int wrapped;  // the index the side's arithmetic gives
        Vec2 offset;
    };
    const Case cases[] = {
        {"right of the last column", 2, 3, {100, 0}},
        {"left of the first column", 3, 2, {-100, 0}},
        {"top of row 0", 1, -2, {0, 100}},
        {"bottom of the last row", 7, 10, {0, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        PuzzleItem* item = board->getPuzzleItem(c.piece);
        if (PuzzleItem* wrapped = board->getPuzzleItem(c.wrapped)) {
            placeItem(item, Vec2(0, -200));
            placeItem(wrapped, Vec2(0, -200) + c.offset);
        }
        item->splitTop(board, 3);
        item->splitBottom(board, 3);
        item->splitLeft(board, 3);
        item->splitRight(board, 3);
        item->getPuzzleContainer()->split(board, 3);
        EXPECT_EQ(item->getPuzzleContainer()->getPuzzleItems().size(), 1u);
        if (PuzzleItem* wrapped = board->getPuzzleItem(c.wrapped))
            placeItem(wrapped, Vec2(250, 0));
    }
    EXPECT_EQ(mergeSounds, 0);
}

namespace {

// The board drawn over an opaque grey, one pixel per design unit, and the draw calls it took.
testing_support::Pixels drawBoard(Puzzle* board, unsigned* drawCalls) {
    Renderer* renderer = Controller::getInstance()->getRenderer();
    RenderTexture* target = RenderTexture::create(720, 1280);
    target->beginWithClear(0.5f, 0.5f, 0.5f, 1.0f);
    renderer->resetDrawCallCount();
    board->visit(renderer, Mat4::identity());
    target->end();
    *drawCalls = renderer->getDrawCallCount();
    return testing_support::readPixels(target);
}

// The pixels of `a` and `b` that differ by more than two levels in a channel, and how many
// pixels of `a` are not the grey under the board. An outline and a square are cut into other
// triangles, so a piece lying at a fraction of a pixel gets texture coordinates that round a
// little differently, and the filtered colour of a pixel can move by two levels; a part of a
// piece that the outline left out would differ by far more.
struct Comparison {
    int differing = 0;
    int drawn = 0;
};

Comparison compare(const testing_support::Pixels& a, const testing_support::Pixels& b) {
    Comparison result;
    for (size_t k = 0; k < a.rgba.size(); k += 4) {
        bool differs = false, grey = true;
        for (size_t c = 0; c < 4; ++c) {
            differs = differs || std::abs(a.rgba[k + c] - b.rgba[k + c]) > 2;
            grey = grey && std::abs(a.rgba[k + c] - (c == 3 ? 255 : 128)) <= 1;
        }
        result.differing += differs;
        result.drawn += !grey;
    }
    return result;
}

// Twice the area of a polygon (shoelace).
float doubleArea(const std::vector<Vec2>& polygon) {
    float sum = 0.0f;
    for (size_t k = 0; k < polygon.size(); ++k) {
        const Vec2 a = polygon[k];
        const Vec2 b = polygon[(k + 1) % polygon.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

}  // namespace

// Each piece image is drawn only over the octagon where the piece lies; the board looks exactly
// as with the whole squares drawn, scattered and solved, in the same single draw call.
TEST_F(PuzzleItemTest, ImagesDrawnOverTheirOutlineLookAsTheWholeSquares) {
    constexpr int kGrid = 9;
    Puzzle* board = makeBoard(writePicture(900, 900), kGrid);
    ASSERT_TRUE(board->isBuilt());
    std::vector<PuzzleItem*> items;
    for (int k = 0; k < kGrid * kGrid; ++k) items.push_back(board->getPuzzleItem(k));

    // The outline is the octagon, counter-clockwise, well under the square's area.
    for (PuzzleItem* item : items) {
        ASSERT_NE(item->getImage(), nullptr);
        const RenderTexture* image = item->getImage();
        const std::vector<Vec2>& outline = image->getSprite()->getDrawnPolygon();
        ASSERT_EQ(outline.size(), 8u);
        const float square = static_cast<float>(image->getPixelWidth() * image->getPixelHeight());
        EXPECT_GT(doubleArea(outline) / 2.0f, 0.5f * square);
        EXPECT_LT(doubleArea(outline) / 2.0f, 0.6f * square);
    }

    const Vec2 cell(items[0]->getItemWidth(), items[0]->getItemHeight());
    const Vec2 firstCell = Vec2(-cell.x, cell.y) * ((kGrid - 1) / 2.0f);
    const char* layouts[] = {"scattered", "solved"};
    for (const char* layout : layouts) {
        SCOPED_TRACE(layout);
        if (std::string(layout) == "solved") {
            for (PuzzleItem* item : items) {
                placeItem(item, firstCell + Vec2(cell.x * static_cast<float>(item->getColumn()),
                                                 -cell.y * static_cast<float>(item->getRow())));
            }
        }
        for (PuzzleItem* item : items) {
            Sprite* sprite = item->getImage()->getSprite();
            sprite->setDrawnPolygon(
                imageOutline(sprite->getContentSize().width, sprite->getContentSize().height));
        }
        unsigned outlineCalls = 0, squareCalls = 0;
        const testing_support::Pixels outlined = drawBoard(board, &outlineCalls);
        for (PuzzleItem* item : items) item->getImage()->getSprite()->setDrawnPolygon({});
        const testing_support::Pixels squares = drawBoard(board, &squareCalls);
        EXPECT_EQ(outlineCalls, 1u);
        EXPECT_EQ(squareCalls, 1u);
        const Comparison comparison = compare(outlined, squares);
        EXPECT_EQ(comparison.differing, 0);
        // The board covers at least a third of its 600 x 600 area.
        EXPECT_GT(comparison.drawn, 120000);
    }
}
