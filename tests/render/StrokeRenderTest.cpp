// StrokeRender: the 2-pixel rim by read-back, on images drawn into render textures as the piece
// image composer draws them.

#include "render/StrokeRender.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Draws `picture` with its bottom-left corner at `at` into a fresh `width` x `height` target.
RenderTexture* drawIntoTarget(Texture* picture, Vec2 at, int width, int height) {
    Sprite* sprite = Sprite::createWithTexture(picture);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(at);
    RenderTexture* target = RenderTexture::create(width, height);
    target->beginWithClear(0, 0, 0, 0);
    sprite->visit(Controller::getInstance()->getRenderer(), Mat4::identity());
    target->end();
    return target;
}

// Copies `shape` through a stroke node into a target of its size.
RenderTexture* stroke(RenderTexture* shape) {
    StrokeRender* node = StrokeRender::create(shape->getSprite()->getTexture());
    RenderTexture* target = RenderTexture::create(shape->getPixelWidth(), shape->getPixelHeight());
    target->beginWithClear(0, 0, 0, 0);
    node->visit(Controller::getInstance()->getRenderer(), Mat4::identity());
    target->end();
    return target;
}

// The one-pass rim of a `w` x `h` page `shape` whose shapes keep `border` pixels from its sides,
// drawn into a target of its size; null when the program does not compile.
RenderTexture* drawOnePass(Texture* shape, int w, int h, int border) {
    ShaderProgram* program = StrokeRender::getOnePassProgram(w, h);
    if (!program)
        return nullptr;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    const Size size(static_cast<float>(w), static_cast<float>(h));
    const float b = static_cast<float>(border);
    StrokeRender::appendOnePassCover({Rect(b, b, w - 2 * b, h - 2 * b)}, size, Vec2(0, 0),
                                     Vec2(0, 0), size, vertices, indices);
    RenderTexture* target = RenderTexture::create(w, h);
    target->beginWithClear(0, 0, 0, 0);
    TriangleDrawCommand command;
    command.init(0.0f, shape->getName(), program, BlendFunc::replace(),
                 {vertices.data(), indices.data(), static_cast<int>(vertices.size()),
                  static_cast<int>(indices.size())},
                 Mat4::identity());
    Controller::getInstance()->getRenderer()->addCommand(&command);
    target->end();
    return target;
}

}  // namespace

class StrokeRenderTest : public EngineTest {
protected:
    void TearDown() override {
        StrokeRender::setBevelShown(false);
        EngineTest::TearDown();
    }
};

TEST_F(StrokeRenderTest, OneOpaquePixelBecomesFiveAndCopiesPastTheBorderAreLost) {
    const RgbaColor red{255, 0, 0, 255};
    Texture* dot = testing_support::makeSolidTexture(1, 1, red);
    struct Case {
        int x, y;
        std::vector<std::pair<int, int>> lit;
    };
    const Case cases[] = {
        {5, 7, {{5, 7}, {3, 7}, {7, 7}, {5, 9}, {5, 5}}},
        {2, 13, {{2, 13}, {0, 13}, {4, 13}, {2, 15}, {2, 11}}},  // 2 px from two borders
        {0, 15, {{0, 15}, {2, 15}, {0, 13}}},                    // in the top-left corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel at " << c.x << "," << c.y);
        RenderTexture* shape =
            drawIntoTarget(dot, Vec2(static_cast<float>(c.x), static_cast<float>(c.y)), 16, 16);
        testing_support::Pixels pixels = testing_support::readPixels(stroke(shape));
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                bool lit = false;
                for (auto [lx, ly] : c.lit) lit = lit || (lx == x && ly == y);
                EXPECT_EQ(pixels.at(x, y), lit ? red : (RgbaColor{0, 0, 0, 0})) << x << "," << y;
            }
        }
    }
}

TEST_F(StrokeRenderTest, FullyOpaqueImageComesOutUnchanged) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 10; ++x) {
            rgba.insert(rgba.end(),
                        {static_cast<uint8_t>(x * 25), static_cast<uint8_t>(y * 20), 99, 255});
        }
    }
    Texture* picture = testing_support::makeTexture(10, 12, rgba);
    picture->setNearestFiltering();
    RenderTexture* shape = drawIntoTarget(picture, Vec2(0, 0), 10, 12);
    EXPECT_EQ(testing_support::readPixels(stroke(shape)).rgba,
              testing_support::readPixels(shape).rgba);
}

TEST_F(StrokeRenderTest, HoldsItsTextureAndDrawsFiveQuadsInOrder) {
    Texture* texture = testing_support::makeSolidTexture(6, 4, {1, 2, 3, 255});
    const unsigned before = texture->getReferenceCount();
    StrokeRender* node = StrokeRender::create(texture);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(texture->getReferenceCount(), before + 1);
    EXPECT_EQ(StrokeRender::create(nullptr), nullptr);

    RenderTexture* target = RenderTexture::create(6, 4);
    target->beginWithClear(0, 0, 0, 0);
    node->visit(Controller::getInstance()->getRenderer(), Mat4::identity());
    target->end();
    const VertexQuad* quads = node->getQuads();
    const float shifts[6][2] = {{0, 0}, {-2, 0}, {2, 0}, {0, 2}, {0, -2}, {0, 0}};
    for (int i = 0; i < StrokeRender::kQuadCount; ++i) {
        SCOPED_TRACE(i);
        const float dx = shifts[i][0], dy = shifts[i][1];
        EXPECT_EQ(quads[i].bl.position.x, dx);
        EXPECT_EQ(quads[i].bl.position.y, dy);
        EXPECT_EQ(quads[i].tl.position.y, 4 + dy);
        EXPECT_EQ(quads[i].br.position.x, 6 + dx);
        EXPECT_EQ(quads[i].tr.position.x, 6 + dx);
        EXPECT_EQ(quads[i].tr.position.y, 4 + dy);
        EXPECT_EQ(quads[i].tl.texCoord.v, 1.0f);
        EXPECT_EQ(quads[i].br.texCoord.u, 1.0f);
    }
}

TEST_F(StrokeRenderTest, OnePassRimMatchesTheFiveCopiesOfTheNode) {
    // A shape of every alpha, soft and hard edges, with a transparent border of the rim's width
    // (what the one-pass rim needs around every shape) and an odd alpha-0 hole.
    const int w = 21, h = 17;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= 2 && x < w - 2 && y >= 2 && y < h - 2 && !(x == 9 && y == 8);
            const int alpha = inside ? (x * 53 + y * 29) % 256 : 0;
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 12 * alpha / 255),
                                     static_cast<uint8_t>(y * 15 * alpha / 255),
                                     static_cast<uint8_t>(alpha / 2), static_cast<uint8_t>(alpha)});
        }
    }
    Texture* shape = testing_support::makeTexture(w, h, rgba);
    shape->setNearestFiltering();
    Renderer* renderer = Controller::getInstance()->getRenderer();

    RenderTexture* fiveCopies = RenderTexture::create(w, h);
    fiveCopies->beginWithClear(0, 0, 0, 0);
    StrokeRender::create(shape)->visit(renderer, Mat4::identity());
    fiveCopies->end();

    RenderTexture* onePass = drawOnePass(shape, w, h, 2);
    ASSERT_NE(onePass, nullptr);

    const testing_support::Pixels want = testing_support::readPixels(fiveCopies);
    const testing_support::Pixels got = testing_support::readPixels(onePass);
    ASSERT_EQ(want.rgba.size(), got.rgba.size());
    int worst = 0, lit = 0;
    for (size_t k = 0; k < want.rgba.size(); ++k) {
        worst = std::max(worst, std::abs(want.rgba[k] - got.rgba[k]));
        lit += k % 4 == 3 && got.rgba[k] > 0;
    }
    EXPECT_LE(worst, 2);
    // The rim reaches the border the shape leaves free.
    EXPECT_GT(lit, (w - 2) * (h - 2) * 3 / 4);
    EXPECT_GT(got.at(0, 8).a, 0);
}

// With the bevel, the one-pass rim lights a band of the rim's width inside the shape's upper and
// left edges and shades one inside its lower and right edges, and leaves the middle, the alpha and
// the rim alone; without it the same shape comes out flat.
TEST_F(StrokeRenderTest, BevelLightsTheUpperLeftEdgesAndShadesTheLowerRightOnes) {
    const int w = 20, h = 20, border = 4;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= border && x < w - border && y >= border && y < h - border;
            const uint8_t v = inside ? 100 : 0;
            rgba.insert(rgba.end(), {v, v, v, static_cast<uint8_t>(inside ? 255 : 0)});
        }
    }
    Texture* shape = testing_support::makeTexture(w, h, rgba);
    shape->setNearestFiltering();
    // Rows of the read-back count from the bottom: the shape's top row is h - border - 1.
    const int top = h - border - 1, bottom = border, left = border, right = w - border - 1;
    const int middle = w / 2;
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "bevel" : "flat");
        StrokeRender::setBevelShown(shown);
        RenderTexture* image = drawOnePass(shape, w, h, border - 2);
        ASSERT_NE(image, nullptr);
        const testing_support::Pixels got = testing_support::readPixels(image);
        const RgbaColor centre = got.at(middle, middle);
        EXPECT_NEAR(centre.r, 100, 2);
        EXPECT_EQ(centre.a, 255);
        for (RgbaColor lit : {got.at(middle, top), got.at(left, middle)}) {
            EXPECT_EQ(lit.a, 255);
            if (shown)
                EXPECT_GT(lit.r, 140);
            else
                EXPECT_NEAR(lit.r, 100, 2);
        }
        for (RgbaColor shaded : {got.at(middle, bottom), got.at(right, middle)}) {
            EXPECT_EQ(shaded.a, 255);
            if (shown)
                EXPECT_LT(shaded.r, 80);
            else
                EXPECT_NEAR(shaded.r, 100, 2);
        }
        // The rim outside the shape keeps the shape's own edge colour.
        EXPECT_NEAR(got.at(middle, top + 1).r, 100, 2);
        EXPECT_EQ(got.at(middle, top + 1).a, 255);
    }
}
