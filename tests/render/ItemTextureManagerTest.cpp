// ItemTextureManager: sizes of the piece images, failures, and the main promise: the pieces of a
// cut, drawn at their cell centres as the board draws them, give back the picture with no hole
// and no doubled pixel anywhere but along the joints.

#include "render/ItemTextureManager.h"

#include "render/PieceImageBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/RenderTextureAtlas.h"
#include "engine/scene/Sprite.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// ---- a synthetic mask, readable on the CPU
// -------------------------------------------------------

// A mask as alpha values, rows top first.
struct MaskPicture {
    int size = 0;
    std::vector<uint8_t> alpha;
    Texture* texture = nullptr;

    bool opaqueAt(float u, float v) const {
        int x = std::clamp(static_cast<int>(std::floor(u * size)), 0, size - 1);
        int y = std::clamp(static_cast<int>(std::floor(v * size)), 0, size - 1);
        return alpha[static_cast<size_t>(y) * size + x] >= 128;
    }
};

// Hard-edged: opaque above the main diagonal, plus a round knob across its middle reaching into
// the lower-left triangle; sampled nearest, so every texel is fully opaque or transparent.
MaskPicture makeKnobMask() {
    MaskPicture mask;
    mask.size = 64;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < mask.size; ++y) {
        for (int x = 0; x < mask.size; ++x) {
            const float dx = x + 0.5f - 26.0f, dy = y + 0.5f - 38.0f;
            const bool opaque = x > y || dx * dx + dy * dy < 11.0f * 11.0f;
            mask.alpha.push_back(opaque ? 255 : 0);
            rgba.insert(rgba.end(), {255, 255, 255, mask.alpha.back()});
        }
    }
    mask.texture = testing_support::makeTexture(mask.size, mask.size, rgba);
    mask.texture->setNearestFiltering();
    return mask;
}

// The game's own mask, read back through a render texture.
MaskPicture loadContentMask() {
    MaskPicture mask;
    mask.texture = Controller::getInstance()->getTextureCache()->getOrLoad("alpha.png");
    if (!mask.texture)
        return mask;
    const int size = mask.texture->getPixelWidth();
    Sprite* sprite = Sprite::createWithTexture(mask.texture);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setBlendFunc(BlendFunc::replace());
    RenderTexture* target = RenderTexture::create(size, size);
    target->beginWithClear(0, 0, 0, 0);
    sprite->visit(Controller::getInstance()->getRenderer(), Mat4::identity());
    target->end();
    const testing_support::Pixels pixels = testing_support::readPixels(target);
    mask.size = size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) mask.alpha.push_back(pixels.at(x, size - 1 - y).a);
    }
    return mask;
}

// ---- a cut with random edges
// ---------------------------------------------------------------------

struct Cut {
    int gridSize = 0;
    // Indexed by grid index; top, bottom, left, right as the pieces hold them.
    std::vector<Edge> top, bottom, left, right;
};

Cut makeCut(int n, Texture* mask, unsigned seed) {
    std::mt19937 random(seed);
    Cut cut;
    cut.gridSize = n;
    cut.top.resize(n * n);
    cut.bottom.resize(n * n);
    cut.left.resize(n * n);
    cut.right.resize(n * n);
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const int i = gridIndex(row, column, n);
            const Edge above = row > 0 ? cut.bottom[gridIndex(row - 1, column, n)] : Edge{};
            const Edge before = column > 0 ? cut.right[gridIndex(row, column - 1, n)] : Edge{};
            const PieceSides sides = cutPieceSides(row, column, n, above, before, mask, [&random] {
                return static_cast<int>(random() % 2);
            });
            cut.top[i] = sides.top;
            cut.bottom[i] = sides.bottom;
            cut.left[i] = sides.left;
            cut.right[i] = sides.right;
        }
    }
    return cut;
}

// Which piece should show the picture pixel (x, y) (rows from the top): the cell's own piece,
// unless the pixel lies in the inner triangle of a cut side whose mask gives it to the neighbour.
// Mask coordinates follow the layout of the mask nodes: unturned on left and right sides, turned a
// quarter clockwise on top and bottom sides, mirrored across the diagonal for kinds 3 and 4.
int ownerOf(const Cut& cut, const MaskPicture& mask, float W, float H, int x, int y) {
    const int n = cut.gridSize;
    const float cw = W / n, ch = H / n;
    const float px = x + 0.5f, py = y + 0.5f;
    const int column = std::clamp(static_cast<int>(px / cw), 0, n - 1);
    const int row = std::clamp(static_cast<int>(py / ch), 0, n - 1);
    const int self = gridIndex(row, column, n);
    const float cx = (column + 0.5f) * cw, cy = (row + 0.5f) * ch;
    const float dx = (px - cx) / (cw / 2), dyUp = (cy - py) / (ch / 2);

    const Edge* edge;
    float midX, midY;
    int neighbour;
    bool vertical;
    if (std::abs(dx) >= std::abs(dyUp)) {
        vertical = true;
        midY = cy;
        if (dx > 0) {
            edge = &cut.right[self], midX = cx + cw / 2, neighbour = self + 1;
        } else {
            edge = &cut.left[self], midX = cx - cw / 2, neighbour = self - 1;
        }
    } else {
        vertical = false;
        midX = cx;
        if (dyUp > 0) {
            edge = &cut.top[self], midY = cy - ch / 2, neighbour = self - n;
        } else {
            edge = &cut.bottom[self], midY = cy + ch / 2, neighbour = self + n;
        }
    }
    if (!edge->mask)
        return self;
    const float a = (px - midX) / (cw / 2), b = (midY - py) / (ch / 2);
    float u = vertical ? 0.5f + 0.5f * a - 0.5f * b : 0.5f - 0.5f * a - 0.5f * b;
    float v = vertical ? 0.5f - 0.5f * a - 0.5f * b : 0.5f - 0.5f * a + 0.5f * b;
    if (edge->kind == 3 || edge->kind == 4)
        std::swap(u, v);
    const bool keepsOpaque = edge->kind == 0 || edge->kind == 4;
    return mask.opaqueAt(u, v) == keepsOpaque ? self : neighbour;
}

// ---- the picture and the board
// -------------------------------------------------------------------

constexpr uint8_t kRed = 100;

// Constant red (so a doubled pixel shows in an additive composite) and smooth green and blue
// ramps (so a misplaced or mirrored piece shows, while sub-pixel shifts stay within a level).
RgbaColor pictureAt(int W, int H, int x, int y) {
    return RgbaColor{kRed, static_cast<uint8_t>(20 + 100 * x / (W - 1)),
                     static_cast<uint8_t>(20 + 100 * y / (H - 1)), 255};
}

Texture* makeRampPicture(int W, int H) {
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(W) * H * 4);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            RgbaColor c = pictureAt(W, H, x, y);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return testing_support::makeTexture(W, H, rgba);
}

// A picture with detail in every texel (a hash of its place), sampled nearest as the board samples
// its picture: one texel taken for its neighbour shows.
Texture* makeDetailedPicture(int W, int H) {
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(W) * H * 4);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            uint32_t hash =
                static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
            hash = (hash ^ (hash >> 13)) * 0x5bd1e995u;
            rgba.insert(rgba.end(), {static_cast<uint8_t>(hash), static_cast<uint8_t>(hash >> 8),
                                     static_cast<uint8_t>(hash >> 16), 255});
        }
    }
    Texture* picture = testing_support::makeTexture(W, H, rgba);
    picture->setNearestFiltering();
    return picture;
}

// Draws every piece image centred on its cell centre into a W x H target with `blend`.
testing_support::Pixels composeBoard(const std::vector<RenderTexture*>& pieces, int W, int H, int n,
                                     BlendFunc blend) {
    Renderer* renderer = Controller::getInstance()->getRenderer();
    RenderTexture* board = RenderTexture::create(W, H);
    board->beginWithClear(0, 0, 0, 0);
    const float cw = static_cast<float>(W) / n, ch = static_cast<float>(H) / n;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            RenderTexture* piece = pieces[gridIndex(row, column, n)];
            piece->getSprite()->setBlendFunc(blend);
            piece->setPosition((column + 0.5f) * cw, H - (row + 0.5f) * ch);
            piece->visit(renderer, Mat4::identity());
        }
    }
    board->end();
    return testing_support::readPixels(board);
}

struct BoardCase {
    int width, height, gridSize;
    unsigned seed;
    // When positive, the images go into an atlas whose pages are sized for this many of them
    // (fewer than the pieces spreads them over several pages).
    int atlasExpected = 0;
    // Whether the images are made together, as a board makes them, or one call each.
    bool batched = false;
};

// The images of every piece of `cut`, in grid order: one getTextrue call each, or all in one
// batch as a board makes them.
std::vector<RenderTexture*> makePieceImages(const Cut& cut, Texture* picture,
                                            RenderTextureAtlas* atlas, bool batched) {
    const int n = cut.gridSize;
    std::vector<RenderTexture*> pieces;
    // Batched, the second half of the images is asked for later, made while the shapes are
    // drawn.
    std::vector<std::pair<size_t, size_t>> later;  // (index in pieces, number in the batch)
    PieceImageBatch batch(picture, n, atlas);
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const int i = gridIndex(row, column, n);
            if (batched && pieces.size() >= static_cast<size_t>(n * n / 2)) {
                later.emplace_back(pieces.size(), batch.addImageMadeInRender(
                                                      column, row, cut.top[i], cut.bottom[i],
                                                      cut.left[i], cut.right[i]));
                pieces.push_back(nullptr);
                continue;
            }
            pieces.push_back(batched ? batch.add(column, row, cut.top[i], cut.bottom[i],
                                                 cut.left[i], cut.right[i])
                                     : ItemTextureManager::getInstance()->getTextrue(
                                           column, row, n, picture, cut.top[i], cut.bottom[i],
                                           cut.left[i], cut.right[i], atlas));
        }
    }
    batch.render();
    for (auto [index, number] : later) pieces[index] = batch.getImageMadeInRender(number);
    return pieces;
}

// How two sets of piece images (the same pieces, in the same order) differ: the largest channel
// difference, how many channels differ, and how many pixels the first holds fully opaque.
struct ImageDifference {
    int worst = 0;
    int differing = 0;
    int opaque = 0;
    bool comparable = true;  // every image made, in pairs of the same size
};

ImageDifference compareImages(const std::vector<RenderTexture*>& want,
                              const std::vector<RenderTexture*>& got) {
    ImageDifference result;
    result.comparable = want.size() == got.size();
    for (size_t k = 0; k < want.size() && result.comparable; ++k) {
        if (!want[k] || !got[k]) {
            result.comparable = false;
            break;
        }
        const testing_support::Pixels a = testing_support::readPixels(want[k]);
        const testing_support::Pixels b = testing_support::readPixels(got[k]);
        if (a.rgba.size() != b.rgba.size()) {
            result.comparable = false;
            break;
        }
        for (size_t i = 0; i < a.rgba.size(); ++i) {
            const int difference = std::abs(a.rgba[i] - b.rgba[i]);
            result.worst = std::max(result.worst, difference);
            result.differing += difference > 0;
            result.opaque += i % 4 == 3 && a.rgba[i] == 255;
        }
    }
    return result;
}

}  // namespace

class ItemTextureManagerTest : public EngineTest {
protected:
    // Cuts the picture, composes the pieces and checks every pixel farther than 3 pixels from a
    // joint (4 where cell sizes are fractional).
    void expectPictureReassembles(const BoardCase& c, const MaskPicture& mask);
};

void ItemTextureManagerTest::expectPictureReassembles(const BoardCase& c, const MaskPicture& mask) {
    const int W = c.width, H = c.height, n = c.gridSize;
    Texture* picture = makeRampPicture(W, H);
    const Cut cut = makeCut(n, mask.texture, c.seed);
    RenderTextureAtlas* atlas = nullptr;
    if (c.atlasExpected > 0) {
        const float cw = static_cast<float>(W) / n, ch = static_cast<float>(H) / n;
        atlas = RenderTextureAtlas::create(static_cast<int>(cw + cw), static_cast<int>(ch + ch),
                                           c.atlasExpected);
        ASSERT_NE(atlas, nullptr);
    }
    const std::vector<RenderTexture*> pieces = makePieceImages(cut, picture, atlas, c.batched);
    for (const RenderTexture* piece : pieces) ASSERT_NE(piece, nullptr);
    if (atlas) {
        // Every image is a slot of a page, and the pages are as many as their sizing asks.
        const int pages = (n * n + c.atlasExpected - 1) / c.atlasExpected;
        EXPECT_EQ(atlas->getPageCount(), pages);
        EXPECT_EQ(pieces[1]->getTexture(), pieces.front()->getTexture());
    }
    const testing_support::Pixels over =
        composeBoard(pieces, W, H, n, BlendFunc::alphaPremultiplied());
    const testing_support::Pixels added =
        composeBoard(pieces, W, H, n, BlendFunc{BlendFactor::One, BlendFactor::One});

    std::vector<int> owner(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) owner[y * W + x] = ownerOf(cut, mask, W, H, x, y);
    }
    // The rim reaches 2 pixels beyond the outline and linear sampling spreads it by one more;
    // where cell sizes are fractional the images sit up to half a pixel off, which costs one more.
    const bool fractional = W % n != 0 || H % n != 0;
    const int kJointMargin = fractional ? 4 : 3;
    int checked = 0, holes = 0, doubled = 0, wrong = 0;
    std::ostringstream examples;
    int reported = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            bool nearJoint = false;
            for (int qy = std::max(0, y - kJointMargin);
                 qy <= std::min(H - 1, y + kJointMargin) && !nearJoint; ++qy) {
                for (int qx = std::max(0, x - kJointMargin);
                     qx <= std::min(W - 1, x + kJointMargin) && !nearJoint; ++qx) {
                    nearJoint = owner[qy * W + qx] != owner[y * W + x];
                }
            }
            // Shifted that half pixel, the outermost corner pixels of the picture lie partly
            // beyond the image of the corner piece (its rim has no diagonal copies).
            const bool pictureCorner =
                fractional && (x == 0 || x == W - 1) && (y == 0 || y == H - 1);
            if (nearJoint || pictureCorner)
                continue;
            ++checked;
            const RgbaColor want = pictureAt(W, H, x, y);
            // The composites are read bottom row first.
            const RgbaColor got = over.at(x, H - 1 - y);
            const RgbaColor sum = added.at(x, H - 1 - y);
            const bool hole = got.a != 255;
            const bool twice = sum.r > kRed + 2;
            const bool off = std::abs(got.r - want.r) > 2 || std::abs(got.g - want.g) > 2 ||
                             std::abs(got.b - want.b) > 2;
            holes += hole;
            doubled += twice;
            wrong += off;
            if ((hole || twice || off) && reported < 5) {
                ++reported;
                examples << " (" << x << "," << y << ") owner " << owner[y * W + x] << " got "
                         << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                         << int(got.a) << " sum r " << int(sum.r) << " want " << int(want.g) << ","
                         << int(want.b) << ";";
            }
        }
    }
    EXPECT_EQ(holes, 0) << examples.str();
    EXPECT_EQ(doubled, 0) << examples.str();
    EXPECT_EQ(wrong, 0) << examples.str();
    // The margin leaves most of the picture to check.
    EXPECT_GT(checked, W * H / 2);
}

TEST_F(ItemTextureManagerTest, PiecesAtTheirCellCentresReassembleThePicture) {
    const MaskPicture mask = makeKnobMask();
    const BoardCase cases[] = {
        {256, 256, 2, 1},
        {300, 200, 3, 2},
        {517, 389, 5, 3},
        {720, 720, 9, 4},
        {1000, 701, 9, 5},
        // The same cuts with the images in shared atlas pages, one call each and all together
        // as the board makes them.
        {517, 389, 5, 3, 25},
        {1000, 701, 9, 5, 30},
        {517, 389, 5, 3, 25, true},
        {1000, 701, 9, 5, 30, true},
        {720, 720, 9, 4, 0, true},
    };
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " n=" << c.gridSize);
        expectPictureReassembles(c, mask);
    }
}

TEST_F(ItemTextureManagerTest, TargetsAreTwiceTheCellCutTowardZero) {
    struct SizeCase {
        int width, height, gridSize;
        int expectedWidth, expectedHeight;
    };
    for (SizeCase c : {SizeCase{1000, 1000, 3, 666, 666}, SizeCase{1001, 777, 9, 222, 172},
                       SizeCase{300, 200, 2, 300, 200}, SizeCase{64, 48, 1, 128, 96}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " n=" << c.gridSize);
        Texture* picture = testing_support::makeSolidTexture(c.width, c.height, {9, 9, 9, 255});
        RenderTexture* image = ItemTextureManager::getInstance()->getTextrue(
            0, 0, c.gridSize, picture, {}, {}, {}, {});
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getPixelWidth(), c.expectedWidth);
        EXPECT_EQ(image->getPixelHeight(), c.expectedHeight);
    }
}

TEST_F(ItemTextureManagerTest, EveryCallRendersItsOwnImage) {
    Texture* picture = testing_support::makeSolidTexture(90, 90, {200, 10, 10, 255});
    ItemTextureManager* manager = ItemTextureManager::getInstance();
    EXPECT_EQ(manager, ItemTextureManager::getInstance());
    RenderTexture* first = manager->getTextrue(1, 1, 3, picture, {}, {}, {}, {});
    RenderTexture* second = manager->getTextrue(1, 1, 3, picture, {}, {}, {}, {});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->getTexture()->getName(), second->getTexture()->getName());
    EXPECT_EQ(testing_support::readPixels(first).rgba, testing_support::readPixels(second).rgba);
}

TEST_F(ItemTextureManagerTest, CornerPieceKeepsItsOuterStripsEmptyApartFromTheRim) {
    // Top-left piece of a 2 x 2 cut with flat top and left sides and no masks on the others:
    // the mesh alone shows the cell, the strips above and to the left stay transparent.
    Texture* picture = testing_support::makeSolidTexture(100, 100, {0, 0, 255, 255});
    RenderTexture* image =
        ItemTextureManager::getInstance()->getTextrue(0, 0, 2, picture, {}, {}, {}, {});
    ASSERT_NE(image, nullptr);
    testing_support::Pixels pixels = testing_support::readPixels(image);
    ASSERT_EQ(pixels.width, 100);
    // The cell spans x 25..74 and y 25..74 (y from the bottom).
    EXPECT_EQ(pixels.at(50, 50), (RgbaColor{0, 0, 255, 255}));
    EXPECT_EQ(pixels.at(26, 73), (RgbaColor{0, 0, 255, 255}));
    EXPECT_EQ(pixels.at(23, 60).a, 255);  // rim, 2 px left of the cell
    EXPECT_EQ(pixels.at(60, 76).a, 255);  // rim, 2 px above the cell
    EXPECT_EQ(pixels.at(22, 60), (RgbaColor{0, 0, 0, 0}));
    EXPECT_EQ(pixels.at(60, 77), (RgbaColor{0, 0, 0, 0}));
    EXPECT_EQ(pixels.at(10, 90), (RgbaColor{0, 0, 0, 0}));
    // The bottom side is cut: the mesh reaches half a cell below the cell's middle.
    EXPECT_EQ(pixels.at(50, 5).a, 255);
}

TEST_F(ItemTextureManagerTest, BadArgumentsGiveNullAndALogLine) {
    Texture* picture = testing_support::makeSolidTexture(2, 2, {1, 1, 1, 255});
    ItemTextureManager* manager = ItemTextureManager::getInstance();
    EXPECT_EQ(manager->getTextrue(0, 0, 3, nullptr, {}, {}, {}, {}), nullptr);
    EXPECT_EQ(manager->getTextrue(0, 0, 0, picture, {}, {}, {}, {}), nullptr);
    EXPECT_EQ(manager->getTextrue(0, 0, -2, picture, {}, {}, {}, {}), nullptr);
    EXPECT_EQ(manager->getTextrue(0, 0, 5, picture, {}, {}, {}, {}), nullptr);  // under a pixel
}

TEST_F(ItemTextureManagerTest, PiecesCutWithTheGameMaskReassembleThePicture) {
    const MaskPicture mask = loadContentMask();
    ASSERT_NE(mask.texture, nullptr) << "content/alpha.png must load";
    ASSERT_EQ(mask.texture->getPixelWidth(), mask.texture->getPixelHeight());
    for (const BoardCase& c : {BoardCase{600, 400, 4, 11}, BoardCase{900, 900, 9, 12},
                               BoardCase{900, 900, 9, 12, 81, true}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " n=" << c.gridSize);
        expectPictureReassembles(c, mask);
    }
}

TEST_F(ItemTextureManagerTest, ImagesMadeInOneBatchMatchImagesMadeOneByOne) {
    // With the game's mask (whose tabs bound the rims of a batch), several atlas pages, a picture
    // that is not square, and pages too large for one shape pass (drawn a row at a time).
    const MaskPicture mask = loadContentMask();
    ASSERT_NE(mask.texture, nullptr) << "content/alpha.png must load";
    struct MatchCase {
        int width, height, gridSize;
        unsigned seed;
        int atlasExpected;
    };
    for (const MatchCase& c : {MatchCase{600, 400, 4, 21, 16}, MatchCase{700, 700, 7, 22, 20},
                               MatchCase{1500, 1400, 3, 23, 9}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " n=" << c.gridSize);
        const int n = c.gridSize;
        Texture* picture = makeRampPicture(c.width, c.height);
        const Cut cut = makeCut(n, mask.texture, c.seed);
        const float cw = static_cast<float>(c.width) / n, ch = static_cast<float>(c.height) / n;
        auto atlas = [&] {
            return RenderTextureAtlas::create(static_cast<int>(cw + cw), static_cast<int>(ch + ch),
                                              c.atlasExpected);
        };
        const std::vector<RenderTexture*> single = makePieceImages(cut, picture, nullptr, false);
        const std::vector<RenderTexture*> batched = makePieceImages(cut, picture, atlas(), true);
        const ImageDifference difference = compareImages(single, batched);
        ASSERT_TRUE(difference.comparable);
        // A rounding step of the masks' order may differ, nothing more.
        EXPECT_LE(difference.worst, 2) << difference.differing << " channels differ";
        EXPECT_GT(difference.opaque, c.width * c.height / 2);
    }
}

TEST_F(ItemTextureManagerTest, ImagesMadeInRenderOnAReusedPageShowNothingOfItsOldPictures) {
    // A page of images made in render is cleared by the first pass into it, not when it is
    // opened. The page a released atlas leaves behind, red all over (gutters too), comes back
    // for the next atlas of its size: the images there must match images made one by one.
    const MaskPicture mask = loadContentMask();
    ASSERT_NE(mask.texture, nullptr) << "content/alpha.png must load";
    const int W = 600, H = 400, n = 4;
    const int slotWidth = 2 * W / n, slotHeight = 2 * H / n;
    unsigned released = 0;
    {
        RefPtr<RenderTextureAtlas> old(RenderTextureAtlas::create(slotWidth, slotHeight, n * n));
        ASSERT_TRUE(old);
        RefPtr<RenderTexture> slot(old->createRenderTexture());
        ASSERT_TRUE(slot);
        Texture* page = slot->getTexture();
        // Red over the whole page, gutters included.
        const unsigned framebuffer = createFramebufferFor(page, false);
        ASSERT_NE(framebuffer, 0u);
        Renderer::Target target;
        target.framebuffer = framebuffer;
        target.pixelWidth = page->getPixelWidth();
        target.pixelHeight = page->getPixelHeight();
        target.projection = Mat4::ortho(0, static_cast<float>(target.pixelWidth), 0,
                                        static_cast<float>(target.pixelHeight));
        target.clear = true;
        target.clearColor = FloatColor{1, 0, 0, 1};
        Renderer* renderer = Controller::getInstance()->getRenderer();
        renderer->pushTarget(target);
        renderer->popTarget();
        deleteFramebuffer(framebuffer);
        std::vector<uint8_t> red;
        for (int k = 0; k < target.pixelWidth * target.pixelHeight; ++k)
            red.insert(red.end(), {255, 0, 0, 255});
        ASSERT_EQ(readTexturePixels(page), red);
        released = page->getName();
        AutoreleasePool::getInstance()->clear();
    }
    Texture* picture = makeRampPicture(W, H);
    const Cut cut = makeCut(n, mask.texture, 51);
    RenderTextureAtlas* atlas = RenderTextureAtlas::create(slotWidth, slotHeight, n * n);
    ASSERT_NE(atlas, nullptr);
    std::vector<size_t> numbers;
    {
        PieceImageBatch batch(picture, n, atlas);
        for (int row = 0; row < n; ++row) {
            for (int column = 0; column < n; ++column) {
                const int i = gridIndex(row, column, n);
                numbers.push_back(batch.addImageMadeInRender(column, row, cut.top[i], cut.bottom[i],
                                                             cut.left[i], cut.right[i]));
            }
        }
        batch.render();
        std::vector<RenderTexture*> batched;
        for (size_t number : numbers) batched.push_back(batch.getImageMadeInRender(number));
        ASSERT_NE(batched.front(), nullptr);
        // The old page came back.
        EXPECT_EQ(batched.front()->getTexture()->getName(), released);
        const std::vector<RenderTexture*> single = makePieceImages(cut, picture, nullptr, false);
        const ImageDifference difference = compareImages(single, batched);
        ASSERT_TRUE(difference.comparable);
        EXPECT_LE(difference.worst, 2) << difference.differing << " channels differ";
        EXPECT_GT(difference.opaque, W * H / 2);
        // Nothing red is left in the gutters between the slots either.
        const std::vector<uint8_t> page = readTexturePixels(batched.front()->getTexture());
        const int pageWidth = batched.front()->getTexture()->getPixelWidth();
        for (int y = 0; y < batched.front()->getTexture()->getPixelHeight(); ++y) {
            const size_t at = (static_cast<size_t>(y) * pageWidth + slotWidth) * 4;
            ASSERT_EQ(page[at + 3], 0) << "gutter, row " << y;
        }
    }
}

TEST_F(ItemTextureManagerTest, SidesCutWithASecondMaskMatchTheSameSidesCutWithTheFirst) {
    // The left and right sides take a second texture of the same mask, which the batch draws in
    // a pass of its own after the shapes; the images must not change.
    const MaskPicture mask = makeKnobMask();
    const MaskPicture copy = makeKnobMask();
    ASSERT_NE(mask.texture->getName(), copy.texture->getName());
    const int W = 517, H = 389, n = 5;
    Texture* picture = makeRampPicture(W, H);
    const Cut cut = makeCut(n, mask.texture, 31);
    Cut mixed = cut;
    int moved = 0;
    for (std::vector<Edge>* sides : {&mixed.left, &mixed.right}) {
        for (Edge& edge : *sides) {
            if (edge.mask) {
                edge.mask = copy.texture;
                ++moved;
            }
        }
    }
    ASSERT_EQ(moved, 2 * n * (n - 1));
    const std::vector<RenderTexture*> want = makePieceImages(cut, picture, nullptr, true);
    const std::vector<RenderTexture*> got = makePieceImages(mixed, picture, nullptr, true);
    const ImageDifference difference = compareImages(want, got);
    ASSERT_TRUE(difference.comparable);
    EXPECT_LE(difference.worst, 2) << difference.differing << " channels differ";
    EXPECT_GT(difference.opaque, W * H / 2);
}

TEST_F(ItemTextureManagerTest, ShapesDrawnByTheShapeProgramMatchMeshAndMaskDraws) {
    // The same cuts with the masks applied by the shape program and by draws of their own: the
    // game's smooth mask, the hard knob, a picture that is not square, and a cut in bands.
    const MaskPicture gameMask = loadContentMask();
    ASSERT_NE(gameMask.texture, nullptr) << "content/alpha.png must load";
    const MaskPicture knob = makeKnobMask();
    // Then two cuts of a board, 9 x 9 and 30 x 30 of a 1024 picture with detail in every texel,
    // sampled nearest as the board samples it. At 30 x 30 the mask is sampled at a fifteenth of
    // its size, and more of the pixels fall on its soft edge, where the two round differently.
    struct ProgramCase {
        const MaskPicture* mask;
        int width, height, gridSize;
        unsigned seed;
        bool detailed = false;
        int tolerance = 2;
    };
    for (const ProgramCase& c :
         {ProgramCase{&gameMask, 700, 500, 6, 41}, ProgramCase{&knob, 517, 389, 5, 42},
          ProgramCase{&gameMask, 1500, 1400, 3, 43},
          ProgramCase{&gameMask, 1024, 1024, 9, 44, true},
          ProgramCase{&gameMask, 1024, 1024, 30, 45, true, 4}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " n=" << c.gridSize);
        Texture* picture = c.detailed ? makeDetailedPicture(c.width, c.height)
                                      : makeRampPicture(c.width, c.height);
        const Cut cut = makeCut(c.gridSize, c.mask->texture, c.seed);
        Renderer* renderer = Controller::getInstance()->getRenderer();
        renderer->resetDrawCallCount();
        const std::vector<RenderTexture*> program = makePieceImages(cut, picture, nullptr, true);
        const unsigned programDraws = renderer->getDrawCallCount();
        PieceImageBatch::setShapeProgramEnabled(false);
        renderer->resetDrawCallCount();
        const std::vector<RenderTexture*> masks = makePieceImages(cut, picture, nullptr, true);
        const unsigned maskDraws = renderer->getDrawCallCount();
        PieceImageBatch::setShapeProgramEnabled(true);
        // The switch took effect: the masks cost draws of their own.
        EXPECT_GT(maskDraws, programDraws);
        const ImageDifference difference = compareImages(masks, program);
        ASSERT_TRUE(difference.comparable);
        // The program scales in float where the blend rounds to 8 bits first.
        EXPECT_LE(difference.worst, c.tolerance) << difference.differing << " channels differ";
        EXPECT_GT(difference.opaque, c.width * c.height / 2);
    }
}

TEST_F(ItemTextureManagerTest, ShapesLeaveTheShapePageGuttersClearWhereMeshesReachBeyondTheImage) {
    // A cell of 100.43 pixels: the image is 200 wide, and the mesh's point beyond a side whose
    // joint is left whole (no mask) reaches 200.86, over the centre of the gutter's first
    // pixel. The rims of the next slot read that gutter: it must hold nothing.
    const MaskPicture mask = makeKnobMask();
    const int W = 703, n = 7;
    Texture* picture = makeRampPicture(W, W);
    Cut cut = makeCut(n, mask.texture, 61);
    for (std::vector<Edge>* sides : {&cut.top, &cut.bottom}) {
        for (Edge& edge : *sides) edge.mask = nullptr;
    }
    const std::vector<RenderTexture*> images = makePieceImages(cut, picture, nullptr, true);
    ASSERT_NE(images.front(), nullptr);
    const int image = images.front()->getTexture()->getPixelWidth();
    ASSERT_EQ(image, 200);
    Texture* page =
        Controller::getInstance()->getTextureCache()->findTexture(PieceImageBatch::kShapePageKey);
    ASSERT_NE(page, nullptr);
    const std::vector<uint8_t> pixels = readTexturePixels(page);
    const int pageWidth = page->getPixelWidth();
    const int margin = RenderTextureAtlas::kGutter, slot = image + margin;
    ASSERT_GE(pageWidth, margin + n * slot);
    ASSERT_GE(page->getPixelHeight(), margin + n * slot);
    auto alphaAt = [&](int x, int y) {
        return pixels[(static_cast<size_t>(y) * pageWidth + x) * 4 + 3];
    };
    int shaped = 0, inGutters = 0;
    for (int y = 0; y < margin + n * slot; ++y) {
        for (int x = 0; x < margin + n * slot; ++x) {
            const bool gutter = (x - margin) % slot >= image || (y - margin) % slot >= image;
            if (x >= margin && y >= margin && !gutter)
                shaped += alphaAt(x, y) > 0;
            else
                inGutters += alphaAt(x, y) > 0;
        }
    }
    // The slots hold the shapes (the page is the one just drawn), the gutters nothing.
    EXPECT_GT(shaped, n * n * image * image / 4);
    EXPECT_EQ(inGutters, 0);
}
