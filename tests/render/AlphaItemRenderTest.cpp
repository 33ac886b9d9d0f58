// AlphaItemRender: the mask diamond, its texture layout per kind, the blend factors, and by
// read-back that partner kinds divide a joint exactly.

#include "render/AlphaItemRender.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

constexpr int kMaskSize = 64;
constexpr int kTargetWidth = 64;
constexpr int kTargetHeight = 48;
// The diamond: 48 wide, 32 high, centred in the target.
constexpr float kCellWidth = 48;
constexpr float kCellHeight = 32;
const Vec2 kCentre{32, 24};

// A hard mask: opaque above the main diagonal (x > y, rows top first), transparent below it,
// plus an opaque square tab reaching into the lower-left triangle near the middle.
Texture* makeHardMask() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kMaskSize; ++y) {
        for (int x = 0; x < kMaskSize; ++x) {
            bool tab = x >= 20 && x < 30 && y >= 34 && y < 44;
            uint8_t a = (x > y || tab) ? 255 : 0;
            rgba.insert(rgba.end(), {255, 255, 255, a});
        }
    }
    Texture* mask = testing_support::makeTexture(kMaskSize, kMaskSize, rgba);
    mask->setNearestFiltering();
    return mask;
}

// An opaque picture whose pixels differ, filling the target.
Texture* makePicture() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kTargetHeight; ++y) {
        for (int x = 0; x < kTargetWidth; ++x) {
            rgba.insert(rgba.end(),
                        {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5), 200, 255});
        }
    }
    Texture* picture = testing_support::makeTexture(kTargetWidth, kTargetHeight, rgba);
    picture->setNearestFiltering();
    return picture;
}

// Draws the picture, then one mask node of `kind` over it; returns the target's pixels.
testing_support::Pixels drawMaskOverPicture(Texture* picture, const Edge& edge) {
    Renderer* renderer = Controller::getInstance()->getRenderer();
    Sprite* background = Sprite::createWithTexture(picture);
    background->setAnchorPoint(Vec2(0, 0));
    AlphaItemRender* node = AlphaItemRender::create();
    node->setEdge(edge);
    node->setContentSize(Size{kCellWidth, kCellHeight});
    node->setPosition(kCentre);
    RenderTexture* target = RenderTexture::create(kTargetWidth, kTargetHeight);
    target->beginWithClear(0, 0, 0, 0);
    background->visit(renderer, Mat4::identity());
    node->visit(renderer, Mat4::identity());
    target->end();
    return testing_support::readPixels(target);
}

RgbaColor sum(RgbaColor a, RgbaColor b) {
    return RgbaColor{static_cast<uint8_t>(a.r + b.r), static_cast<uint8_t>(a.g + b.g),
                     static_cast<uint8_t>(a.b + b.b), static_cast<uint8_t>(a.a + b.a)};
}

constexpr RgbaColor kCleared{0, 0, 0, 0};

}  // namespace

class AlphaItemRenderTest : public EngineTest {};

TEST_F(AlphaItemRenderTest, PartnerKindsOverOnePictureAddUpToItPixelForPixel) {
    Texture* mask = makeHardMask();
    Texture* picture = makePicture();
    testing_support::Pixels original = drawMaskOverPicture(picture, Edge{});
    std::map<int, testing_support::Pixels> drawn;
    for (int kind : {0, 1, 3, 4}) drawn[kind] = drawMaskOverPicture(picture, Edge{kind, mask});

    for (auto [keeping, erasing] : {std::pair{0, 1}, std::pair{4, 3}}) {
        SCOPED_TRACE(testing::Message() << "kinds " << keeping << " and " << erasing);
        const testing_support::Pixels& a = drawn[keeping];
        const testing_support::Pixels& b = drawn[erasing];
        int divided = 0;
        for (int y = 0; y < kTargetHeight; ++y) {
            for (int x = 0; x < kTargetWidth; ++x) {
                RgbaColor pic = original.at(x, y);
                RgbaColor pa = a.at(x, y);
                RgbaColor pb = b.at(x, y);
                if (pa == pic && pb == pic)
                    continue;  // outside the diamond
                ++divided;
                // Inside it one kind keeps the pixel and the other clears it.
                EXPECT_TRUE((pa == pic && pb == kCleared) || (pa == kCleared && pb == pic))
                    << x << "," << y;
                EXPECT_EQ(sum(pa, pb), pic) << x << "," << y;
            }
        }
        // The diamond covers half of its 48 x 32 box.
        EXPECT_NEAR(divided, kCellWidth * kCellHeight / 2, kCellWidth + kCellHeight);
    }
}

TEST_F(AlphaItemRenderTest, EachKindKeepsItsSideOfTheDiagonalAndItsTab) {
    Texture* mask = makeHardMask();
    Texture* picture = makePicture();
    testing_support::Pixels original = drawMaskOverPicture(picture, Edge{});
    // Probe points: far left and far right of the centre, where the mask's tab falls unmirrored
    // (left of the centre) and mirrored across the diagonal (right of the centre).
    struct Probe {
        int x, y;
    };
    const Probe probes[4] = {{20, 24}, {44, 24}, {26, 23}, {37, 23}};
    struct KindCase {
        int kind;
        bool keeps[4];
    };
    const KindCase cases[] = {
        {0, {false, true, true, true}},    // keeps the right half and the tab
        {1, {true, false, false, false}},  // keeps the left half without the tab
        {4, {true, false, true, true}},    // mirrored: keeps the left half and the tab
        {3, {false, true, false, false}},  // mirrored: keeps the right half without the tab
        {7, {false, true, true, true}},    // any other kind keeps like 0
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        testing_support::Pixels pixels = drawMaskOverPicture(picture, Edge{c.kind, mask});
        for (int i = 0; i < 4; ++i) {
            const Probe& p = probes[i];
            EXPECT_EQ(pixels.at(p.x, p.y), c.keeps[i] ? original.at(p.x, p.y) : kCleared)
                << p.x << "," << p.y;
        }
    }
}

TEST_F(AlphaItemRenderTest, DiamondIsOneCellWideAndHighWhenTheCellIsNotSquare) {
    Texture* mask = makeHardMask();
    Texture* picture = makePicture();
    testing_support::Pixels original = drawMaskOverPicture(picture, Edge{});
    testing_support::Pixels erased = drawMaskOverPicture(picture, Edge{1, mask});
    // Kind 1 clears the right half (the mask's opaque upper-right triangle).
    EXPECT_EQ(erased.at(53, 24), kCleared);             // 3 px inside the right tip
    EXPECT_EQ(erased.at(58, 24), original.at(58, 24));  // beyond it
    EXPECT_EQ(erased.at(33, 37), kCleared);             // 3 px inside the top tip
    EXPECT_EQ(erased.at(33, 42), original.at(33, 42));  // above it
    testing_support::Pixels kept = drawMaskOverPicture(picture, Edge{0, mask});
    EXPECT_EQ(kept.at(9, 24), kCleared);            // inside the left tip
    EXPECT_EQ(kept.at(6, 24), original.at(6, 24));  // beyond it
}

TEST_F(AlphaItemRenderTest, SideWithoutMaskDrawsNothing) {
    Renderer* renderer = Controller::getInstance()->getRenderer();
    RenderTexture* target = RenderTexture::create(8, 8);
    renderer->resetDrawCallCount();
    target->beginWithClear(0.5f, 0.5f, 0.5f, 1);
    for (int kind : {2, 0, 4}) {
        AlphaItemRender* node = AlphaItemRender::create();
        node->setEdge(Edge{kind, nullptr});
        node->setContentSize(Size{8, 8});
        node->setPosition(4, 4);
        node->visit(renderer, Mat4::identity());
        EXPECT_EQ(node->getVertexCount(), 0);
    }
    target->end();
    EXPECT_EQ(renderer->getDrawCallCount(), 0u);
    EXPECT_EQ(testing_support::readPixels(target).at(4, 4), (RgbaColor{128, 128, 128, 255}));
}

TEST_F(AlphaItemRenderTest, MirroredKindsSwapTheTextureCoordinatesOfTheSideCorners) {
    Texture* mask = makeHardMask();
    Renderer* renderer = Controller::getInstance()->getRenderer();
    struct Layout {
        int kind;
        bool transposed;
        BlendFunc blend;
    };
    const Layout layouts[] = {
        {0, false, {BlendFactor::Zero, BlendFactor::SourceAlpha}},
        {1, false, {BlendFactor::Zero, BlendFactor::OneMinusSourceAlpha}},
        {2, false, {BlendFactor::Zero, BlendFactor::One}},
        {3, true, {BlendFactor::Zero, BlendFactor::OneMinusSourceAlpha}},
        {4, true, {BlendFactor::Zero, BlendFactor::SourceAlpha}},
        {-1, false, {BlendFactor::Zero, BlendFactor::SourceAlpha}},
    };
    RenderTexture* target = RenderTexture::create(8, 8);
    target->beginWithClear(0, 0, 0, 0);
    for (const Layout& l : layouts) {
        SCOPED_TRACE(testing::Message() << "kind " << l.kind);
        EXPECT_EQ(AlphaItemRender::blendForKind(l.kind), l.blend);
        AlphaItemRender* node = AlphaItemRender::create();
        node->setEdge(Edge{l.kind, mask});
        node->setContentSize(Size{6, 4});
        node->visit(renderer, Mat4::identity());
        ASSERT_EQ(node->getVertexCount(), 4);
        ASSERT_EQ(node->getIndexCount(), 6);
        const Vertex* v = node->getVertices();
        const float expected[4][4] = {
            {0, 2, 0, 0},
            {3, 0, l.transposed ? 0.0f : 1.0f, l.transposed ? 1.0f : 0.0f},
            {0, -2, 1, 1},
            {-3, 0, l.transposed ? 1.0f : 0.0f, l.transposed ? 0.0f : 1.0f},
        };
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v[i].position.x, expected[i][0]) << i;
            EXPECT_EQ(v[i].position.y, expected[i][1]) << i;
            EXPECT_EQ(v[i].texCoord.u, expected[i][2]) << i;
            EXPECT_EQ(v[i].texCoord.v, expected[i][3]) << i;
            EXPECT_EQ(v[i].color, (RgbaColor{255, 255, 255, 255}));
        }
        EXPECT_EQ(std::vector<uint16_t>(node->getIndices(), node->getIndices() + 6),
                  (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    }
    target->end();
}
