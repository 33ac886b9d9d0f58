// Renderer: blend factors by read-back, copying at submit (a node drawn twice), batching of
// consecutive quads and its 16-bit index windows, sprites drawn over a polygon, render-texture
// order, render textures sharing atlas pages, overdraw counting, opaque rectangles leaving out
// what they cover.

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/RenderTextureAtlas.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// A node whose draw hook submits one triangle command covering its whole content size.
class QuadTriangles : public Node {
public:
    QuadTriangles(Texture* textureIn, BlendFunc blendIn, RgbaColor colorIn)
        : texture(textureIn), blend(blendIn) {
        const float w = 8, h = 8;
        vertices[0] = {{0, 0, 0}, colorIn, {0, 1}};
        vertices[1] = {{0, h, 0}, colorIn, {0, 0}};
        vertices[2] = {{w, 0, 0}, colorIn, {1, 1}};
        vertices[3] = {{w, h, 0}, colorIn, {1, 0}};
    }
    void draw(Renderer* renderer, const Mat4& transform) override {
        command.init(0.0f, texture->getName(), ShaderProgram::getBuiltin(), blend,
                     {vertices, indices, 4, 6}, transform);
        renderer->addCommand(&command);
    }

private:
    RefPtr<Texture> texture;
    BlendFunc blend;
    Vertex vertices[4];
    uint16_t indices[6] = {0, 1, 2, 3, 2, 1};
    TriangleDrawCommand command;
};

struct BlendCase {
    const char* name;
    BlendFunc blend;
    RgbaColor source;  // the drawn colour (texture white x vertex colour)
    RgbaColor expected;
};

}  // namespace

class RendererTest : public EngineTest {};

TEST_F(RendererTest, BlendFactorsOfThePieceImagesCombineAsGlDefinesThem) {
    // The target starts as opaque (200, 100, 50); the drawn source has alpha 128 (or 255).
    const RgbaColor target{200, 100, 50, 255};
    const std::vector<BlendCase> cases = {
        {"ONE/ZERO replaces",
         {BlendFactor::One, BlendFactor::Zero},
         {10, 20, 30, 128},
         {10, 20, 30, 128}},
        {"ZERO/SRC_ALPHA keeps alpha",
         {BlendFactor::Zero, BlendFactor::SourceAlpha},
         {255, 255, 255, 128},
         {100, 50, 25, 128}},
        {"ZERO/ONE_MINUS_SRC_ALPHA erases",
         {BlendFactor::Zero, BlendFactor::OneMinusSourceAlpha},
         {255, 255, 255, 128},
         {99, 49, 24, 127}},
        {"SRC_ALPHA/ONE_MINUS_SRC_ALPHA mixes",
         {BlendFactor::SourceAlpha, BlendFactor::OneMinusSourceAlpha},
         {0, 0, 255, 255},
         {0, 0, 255, 255}},
    };
    Texture* white = Controller::getInstance()->getRenderer()->getWhiteTexture();
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTexture* rt = RenderTexture::create(8, 8);
        ASSERT_NE(rt, nullptr);
        rt->beginWithClear(target.r / 255.0f, target.g / 255.0f, target.b / 255.0f, 1.0f);
        RefPtr<QuadTriangles> node(new QuadTriangles(white, c.blend, c.source));
        node->release();
        node->visit(Controller::getInstance()->getRenderer(), Mat4::identity());
        rt->end();
        RgbaColor got = testing_support::readPixels(rt).at(4, 4);
        EXPECT_NEAR(got.r, c.expected.r, 1);
        EXPECT_NEAR(got.g, c.expected.g, 1);
        EXPECT_NEAR(got.b, c.expected.b, 1);
        EXPECT_NEAR(got.a, c.expected.a, 1);
    }
}

TEST_F(RendererTest, NineHundredQuadsOfOneTextureAreOneDrawCall) {
    // A 30 x 30 mosaic of 4 x 4 sprites, all of one texture, drawn into a 120 x 120 target.
    std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    Texture* texture = testing_support::makeTexture(2, 2, rgba);
    texture->setNearestFiltering();
    Node* root = Node::create();
    for (int row = 0; row < 30; ++row) {
        for (int col = 0; col < 30; ++col) {
            Sprite* sprite = Sprite::createWithTexture(texture);
            sprite->setAnchorPoint(Vec2(0, 0));
            sprite->setScale(2.0f);
            sprite->setPosition(col * 4.0f, row * 4.0f);
            root->addChild(sprite);
        }
    }
    Renderer* renderer = Controller::getInstance()->getRenderer();
    RenderTexture* rt = RenderTexture::create(120, 120);
    renderer->resetDrawCallCount();
    rt->beginWithClear(0, 0, 0, 0);
    root->visit(renderer, Mat4::identity());
    rt->end();
    EXPECT_EQ(renderer->getDrawCallCount(), 1u);

    // Every 4 x 4 cell shows the 2 x 2 picture doubled: top-left red, top-right green,
    // bottom-left blue, bottom-right yellow (y up in the read-back).
    testing_support::Pixels pixels = testing_support::readPixels(rt);
    for (int cell = 0; cell < 30; cell += 7) {
        int x = cell * 4, y = cell * 4;
        EXPECT_EQ(pixels.at(x, y + 3), (RgbaColor{255, 0, 0, 255}));
        EXPECT_EQ(pixels.at(x + 3, y + 3), (RgbaColor{0, 255, 0, 255}));
        EXPECT_EQ(pixels.at(x, y), (RgbaColor{0, 0, 255, 255}));
        EXPECT_EQ(pixels.at(x + 3, y), (RgbaColor{255, 255, 0, 255}));
    }
}

TEST_F(RendererTest, ANodeDrawnTwiceIntoOneTargetShowsAtBothPlaces) {
    // One sprite visited at x = 0, then moved and visited again at x = 6, before the target runs:
    // the first draw must keep the place it was submitted at.
    Sprite* sprite =
        Sprite::createWithTexture(testing_support::makeSolidTexture(2, 2, {255, 0, 0, 255}));
    sprite->setAnchorPoint(Vec2(0, 0));
    Renderer* renderer = Controller::getInstance()->getRenderer();
    RenderTexture* rt = RenderTexture::create(8, 2);
    renderer->resetDrawCallCount();
    rt->beginWithClear(0, 0, 0, 0);
    sprite->setPosition(0, 0);
    sprite->visit(renderer, Mat4::identity());
    sprite->setPosition(6, 0);
    sprite->visit(renderer, Mat4::identity());
    rt->end();
    const testing_support::Pixels pixels = testing_support::readPixels(rt);
    EXPECT_EQ(pixels.at(1, 1), (RgbaColor{255, 0, 0, 255}));
    EXPECT_EQ(pixels.at(3, 1), (RgbaColor{0, 0, 0, 0}));
    EXPECT_EQ(pixels.at(7, 1), (RgbaColor{255, 0, 0, 255}));
    EXPECT_EQ(renderer->getDrawCallCount(), 1u);  // both copies in one batch
}

TEST_F(RendererTest, APassOfMoreVerticesThanSixteenBitIndicesReachDrawsEveryQuad) {
    // 20 000 one-pixel quads (80 000 vertices) of one texture: the pass needs two index windows,
    // and the quads past the first 65 536 vertices must land where they were put, not wrap.
    constexpr int kSide = 100;
    constexpr int kLayers = 2;  // 100 x 100 quads, twice over, green over red
    Texture* white = testing_support::makeSolidTexture(1, 1, {255, 255, 255, 255});
    Node* root = Node::create();
    for (int layer = 0; layer < kLayers; ++layer) {
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                Sprite* dot = Sprite::createWithTexture(white);
                dot->setAnchorPoint(Vec2(0, 0));
                dot->setPosition(static_cast<float>(x), static_cast<float>(y));
                dot->setColor(layer == 0 ? RgbColor{255, 0, 0} : RgbColor{0, 255, 0});
                root->addChild(dot);
            }
        }
    }
    Renderer* renderer = Controller::getInstance()->getRenderer();
    RenderTexture* rt = RenderTexture::create(kSide, kSide);
    renderer->resetDrawCallCount();
    rt->beginWithClear(0, 0, 0, 0);
    root->visit(renderer, Mat4::identity());
    rt->end();
    EXPECT_EQ(renderer->getDrawCallCount(), 2u);
    const testing_support::Pixels pixels = testing_support::readPixels(rt);
    for (int y = 0; y < kSide; y += 9) {
        for (int x = 0; x < kSide; x += 11) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            EXPECT_EQ(pixels.at(x, y), (RgbaColor{0, 255, 0, 255}));
        }
    }
}

// A sprite drawn over a polygon shows the texture the whole rectangle shows there and nothing
// outside it, in the same draw call as the whole sprites of its texture.
TEST_F(RendererTest, ASpriteDrawnOverAPolygonShowsOnlyThatPartOfItsPicture) {
    std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    Texture* texture = testing_support::makeTexture(2, 2, rgba);
    texture->setNearestFiltering();
    Node* root = Node::create();
    for (int k = 0; k < 2; ++k) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setScale(8.0f);
        sprite->setPosition(k * 16.0f, 0.0f);
        // The first shows its lower-left half only.
        if (k == 0)
            sprite->setDrawnPolygon({{0, 0}, {2, 0}, {0, 2}});
        root->addChild(sprite);
    }
    Renderer* renderer = Controller::getInstance()->getRenderer();
    RenderTexture* rt = RenderTexture::create(32, 16);
    renderer->resetDrawCallCount();
    rt->beginWithClear(0, 0, 0, 0);
    root->visit(renderer, Mat4::identity());
    rt->end();
    EXPECT_EQ(renderer->getDrawCallCount(), 1u);

    const testing_support::Pixels pixels = testing_support::readPixels(rt);
    const RgbaColor red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
        yellow{255, 255, 0, 255}, none{0, 0, 0, 0};
    EXPECT_EQ(pixels.at(1, 12), red);
    EXPECT_EQ(pixels.at(13, 13), none);
    EXPECT_EQ(pixels.at(2, 2), blue);
    EXPECT_EQ(pixels.at(12, 1), yellow);
    EXPECT_EQ(pixels.at(16 + 13, 13), green);
}

TEST_F(RendererTest, ChangingTextureOrBlendEndsTheBatch) {
    Texture* a = testing_support::makeSolidTexture(2, 2, {255, 0, 0, 255});
    Texture* b = testing_support::makeSolidTexture(2, 2, {0, 255, 0, 255});
    Node* root = Node::create();
    Texture* order[] = {a, a, b, a};
    for (Texture* texture : order) root->addChild(Sprite::createWithTexture(texture));
    Sprite* additive = Sprite::createWithTexture(a);
    additive->setBlendFunc({BlendFactor::One, BlendFactor::One});
    root->addChild(additive);
    Renderer* renderer = Controller::getInstance()->getRenderer();
    RenderTexture* rt = RenderTexture::create(4, 4);
    renderer->resetDrawCallCount();
    rt->beginWithClear(0, 0, 0, 0);
    root->visit(renderer, Mat4::identity());
    rt->end();
    EXPECT_EQ(renderer->getDrawCallCount(), 4u);  // a a | b | a | a(additive)
}

TEST_F(RendererTest, AProgramReadsItsSecondTextureAndParametersPerDraw) {
    // Output = first texture x second texture x the parameter vector chosen by the vertex
    // colour's red channel: four quads side by side, in one pass.
    static const char* vertexSource = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying highp vec4 v_color;
varying highp vec2 v_texCoord;
void main() {
    gl_Position = u_projection * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";
    static const char* fragmentSource = R"(
precision highp float;
varying highp vec4 v_color;
varying highp vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_texture1;
uniform vec4 u_parameters[8];
void main() {
    vec4 scale = v_color.r > 0.5 ? u_parameters[7] : u_parameters[0];
    gl_FragColor = texture2D(u_texture, v_texCoord) * texture2D(u_texture1, v_texCoord) * scale;
}
)";
    ShaderProgram* program = ShaderProgram::create(vertexSource, fragmentSource);
    ASSERT_NE(program, nullptr);
    EXPECT_GE(program->getSecondTextureLocation(), 0);
    EXPECT_GE(program->getParametersLocation(), 0);
    Texture* white = testing_support::makeSolidTexture(2, 2, {255, 255, 255, 255});
    Texture* yellow = testing_support::makeSolidTexture(2, 2, {255, 255, 0, 255});
    Texture* cyan = testing_support::makeSolidTexture(2, 2, {0, 255, 255, 255});
    ProgramInputs half;
    half.secondTexture = yellow->getName();
    for (int k = 0; k < 4; ++k) half.parameters[k] = 0.5f;    // vector 0
    for (int k = 28; k < 32; ++k) half.parameters[k] = 1.0f;  // vector 7
    ProgramInputs other = half;
    other.secondTexture = cyan->getName();
    // Quad k covers x in [4k, 4k + 4); quads 0 and 1 share their inputs.
    struct QuadCase {
        const ProgramInputs* inputs;
        uint8_t red;
        RgbaColor expected;
    };
    const QuadCase quads[] = {{&half, 0, {128, 128, 0, 128}},
                              {&half, 255, {255, 255, 0, 255}},
                              {&other, 255, {0, 255, 255, 255}},
                              {&half, 0, {128, 128, 0, 128}}};
    Renderer* renderer = Controller::getInstance()->getRenderer();
    RenderTexture* target = RenderTexture::create(16, 4);
    renderer->resetDrawCallCount();
    target->beginWithClear(0, 0, 0, 0);
    for (int k = 0; k < 4; ++k) {
        const float x0 = 4.0f * k, x1 = x0 + 4.0f;
        const RgbaColor colour{quads[k].red, 255, 255, 255};
        const Vertex corners[4] = {{{x0, 0, 0}, colour, {0, 0}},
                                   {{x0, 4, 0}, colour, {0, 1}},
                                   {{x1, 0, 0}, colour, {1, 0}},
                                   {{x1, 4, 0}, colour, {1, 1}}};
        const uint16_t indices[6] = {0, 1, 2, 3, 2, 1};
        TriangleDrawCommand command;
        command.init(0.0f, white->getName(), program, BlendFunc::replace(),
                     {corners, indices, 4, 6}, Mat4::identity());
        command.inputs = quads[k].inputs;
        renderer->addCommand(&command);
    }
    target->end();
    // Quads 0 and 1 are one draw: their inputs are equal copies.
    EXPECT_EQ(renderer->getDrawCallCount(), 3u);
    const testing_support::Pixels pixels = testing_support::readPixels(target);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const RgbaColor got = pixels.at(4 * k + 2, 2);
        const RgbaColor& want = quads[k].expected;
        EXPECT_NEAR(got.r, want.r, 1);
        EXPECT_NEAR(got.g, want.g, 1);
        EXPECT_NEAR(got.b, want.b, 1);
        EXPECT_NEAR(got.a, want.a, 1);
    }
    // The built-in program draws on unaffected afterwards, from unit 0.
    Sprite* sprite = Sprite::createWithTexture(cyan);
    sprite->setAnchorPoint(Vec2(0, 0));
    RenderTexture* after = RenderTexture::create(2, 2);
    after->beginWithClear(0, 0, 0, 0);
    sprite->visit(renderer, Mat4::identity());
    after->end();
    EXPECT_EQ(testing_support::readPixels(after).at(1, 1), (RgbaColor{0, 255, 255, 255}));
}

TEST_F(RendererTest, AtlasSlotsAreSeparatePicturesDrawnInOneCall) {
    // Four 6 x 4 slots in a page sized for four; a fifth opens a second page.
    RenderTextureAtlas* atlas = RenderTextureAtlas::create(6, 4, 4);
    ASSERT_NE(atlas, nullptr);
    std::vector<RenderTexture*> slots;
    for (int i = 0; i < 5; ++i) slots.push_back(atlas->createRenderTexture());
    for (RenderTexture* slot : slots) ASSERT_NE(slot, nullptr);
    EXPECT_EQ(atlas->getPageCount(), 2);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(slots[i]->getTexture(), slots[0]->getTexture());
    EXPECT_NE(slots[4]->getTexture(), slots[0]->getTexture());

    Renderer* renderer = Controller::getInstance()->getRenderer();
    const RgbaColor colours[] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    Texture* white = testing_support::makeSolidTexture(2, 2, {255, 255, 255, 255});
    for (int i = 0; i < 4; ++i) {
        const FloatColor c{colours[i].r / 255.0f, colours[i].g / 255.0f, colours[i].b / 255.0f, 1};
        slots[i]->beginWithClear(c.r, c.g, c.b, c.a);
        if (i == 0) {
            // White over the slot's top row only, and far beyond its sides: it must stay inside.
            Sprite* bar = Sprite::createWithTexture(white);
            bar->setAnchorPoint(Vec2(0, 0));
            bar->setScale(50.0f, 0.5f);
            bar->setPosition(-40.0f, 3.0f);
            bar->visit(renderer, Mat4::identity());
        }
        slots[i]->end();
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const testing_support::Pixels pixels = testing_support::readPixels(slots[i]);
        ASSERT_EQ(pixels.width, 6);
        ASSERT_EQ(pixels.height, 4);
        EXPECT_EQ(pixels.at(2, 0), colours[i]);
        EXPECT_EQ(pixels.at(5, 2), colours[i]);
        EXPECT_EQ(pixels.at(0, 3), i == 0 ? (RgbaColor{255, 255, 255, 255}) : colours[i]);
    }

    // Shown side by side, the four slots of one page are one draw call and each shows its own
    // picture the right way up (slot 0 keeps its white top row).
    Node* row = Node::create();
    for (int i = 0; i < 4; ++i) {
        slots[i]->setAnchorPoint(Vec2(0, 0));
        slots[i]->setPosition(i * 6.0f, 0.0f);
        row->addChild(slots[i]);
    }
    RenderTexture* shown = RenderTexture::create(24, 4);
    renderer->resetDrawCallCount();
    shown->beginWithClear(0, 0, 0, 0);
    row->visit(renderer, Mat4::identity());
    shown->end();
    EXPECT_EQ(renderer->getDrawCallCount(), 1u);
    const testing_support::Pixels pixels = testing_support::readPixels(shown);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pixels.at(i * 6 + 3, 1), colours[i]);
        EXPECT_EQ(pixels.at(i * 6 + 3, 3), i == 0 ? (RgbaColor{255, 255, 255, 255}) : colours[i]);
    }
}

TEST_F(RendererTest, AtlasReusesTheLastReleasedPageOfItsSizeCleared) {
    // A page drawn red everywhere, then released with its atlas and slots.
    unsigned released = 0;
    {
        RefPtr<RenderTextureAtlas> atlas(RenderTextureAtlas::create(6, 4, 2));
        ASSERT_TRUE(atlas);
        RefPtr<RenderTexture> slot(atlas->createRenderTexture());
        ASSERT_TRUE(slot);
        slot->beginWithClear(1, 0, 0, 1);
        slot->end();
        ASSERT_EQ(testing_support::readPixels(slot.get()).at(3, 2), (RgbaColor{255, 0, 0, 255}));
        released = slot->getTexture()->getName();
        // Held by this block only, as a board's are when it goes.
        AutoreleasePool::getInstance()->clear();
    }

    // The next page of that size is the same texture, transparent again in its slots and gutter.
    RenderTextureAtlas* same = RenderTextureAtlas::create(6, 4, 2);
    RenderTexture* first = same->createRenderTexture();
    RenderTexture* second = same->createRenderTexture();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getTexture()->getName(), released);
    const std::vector<uint8_t> page = readTexturePixels(first->getTexture());
    ASSERT_EQ(page.size(), size_t{14 * 4 * 4});
    for (size_t i = 0; i < page.size(); ++i) ASSERT_EQ(page[i], 0) << "byte " << i;
    // One of another size does not take it while it is in use.
    RenderTextureAtlas* other = RenderTextureAtlas::create(6, 4, 1);
    RenderTexture* third = other->createRenderTexture();
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third->getTexture()->getName(), released);
}

TEST_F(RendererTest, AtlasRefusesSlotsLargerThanAPage) {
    EXPECT_EQ(RenderTextureAtlas::create(0, 10, 4), nullptr);
    EXPECT_EQ(RenderTextureAtlas::create(RenderTextureAtlas::kMaxPageSide + 1, 10, 4), nullptr);
    RenderTextureAtlas* one = RenderTextureAtlas::create(RenderTextureAtlas::kMaxPageSide, 8, 0);
    ASSERT_NE(one, nullptr);
    EXPECT_NE(one->createRenderTexture(), nullptr);
}

// Overdraw counting: each fragment adds one level of red, whatever its blend and colour, and the
// target starts from black; off again, the same draws show their colours.
TEST_F(RendererTest, OverdrawCountingAddsOnePerFragment) {
    Texture* white = testing_support::makeSolidTexture(2, 2, {255, 255, 255, 255});
    Sprite* under = Sprite::createWithTexture(white);
    Sprite* over = Sprite::createWithTexture(white);
    for (Sprite* sprite : {under, over}) {
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setScale(2.0f, 1.0f);  // 4 x 2 pixels
    }
    under->setColor(RgbColor{0, 255, 0});
    over->setBlendFunc(BlendFunc::replace());
    under->setPosition(0, 0);
    over->setPosition(2, 0);
    Renderer* renderer = Controller::getInstance()->getRenderer();
    RenderTexture* rt = RenderTexture::create(8, 2);
    for (const bool counting : {true, false}) {
        SCOPED_TRACE(counting ? "counting" : "not counting");
        Renderer::setOverdrawCounting(counting);
        rt->beginWithClear(0, 0, 1, 1);
        under->visit(renderer, Mat4::identity());
        over->visit(renderer, Mat4::identity());
        rt->end();
        Renderer::setOverdrawCounting(false);
        const testing_support::Pixels pixels = testing_support::readPixels(rt);
        if (counting) {
            EXPECT_EQ(pixels.at(1, 1), (RgbaColor{1, 0, 0, 0}));
            EXPECT_EQ(pixels.at(3, 1), (RgbaColor{2, 0, 0, 0}));
            EXPECT_EQ(pixels.at(5, 1), (RgbaColor{1, 0, 0, 0}));
            EXPECT_EQ(pixels.at(7, 1), (RgbaColor{0, 0, 0, 0}));
        } else {
            EXPECT_EQ(pixels.at(1, 1), (RgbaColor{0, 255, 0, 255}));
            EXPECT_EQ(pixels.at(3, 1), (RgbaColor{255, 255, 255, 255}));
            EXPECT_EQ(pixels.at(7, 1), (RgbaColor{0, 0, 255, 255}));
        }
    }
}

namespace {

// A node that submits a callback doing nothing: the renderer cannot know what a callback does to
// clipping, so no draw before it is left out, which gives the picture drawn the plain way.
class NoOpCallback : public Node {
public:
    void draw(Renderer* renderer, const Mat4&) override {
        command.init(0.0f, [] {});
        renderer->addCommand(&command);
    }

private:
    CallbackDrawCommand command;
};

// A patterned 16 x 16 picture, fully opaque except where `holeAlpha` is below 255 (one pixel).
Texture* makePattern(uint8_t holeAlpha) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool hole = x == 7 && y == 7;
            rgba.insert(rgba.end(),
                        {static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16),
                         static_cast<uint8_t>((x + y) * 8), hole ? holeAlpha : uint8_t{255}});
        }
    }
    return testing_support::makeTexture(16, 16, rgba);
}

Sprite* placed(Texture* texture, float x, float y, float scale) {
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(x, y);
    sprite->setScale(scale);
    return sprite;
}

}  // namespace

// Opaque rectangles hide what is under them: those parts are not drawn, and the picture is the
// same to the bit as drawn the plain way. A rectangle clipped by a layout hides only what it
// draws; one with transparency or drawn faded hides nothing.
TEST_F(RendererTest, OpaqueRectanglesLeaveOutWhatTheyCoverAndThePictureStaysTheSame) {
    Texture* opaque = makePattern(255);
    Texture* holed = makePattern(0);
    Node* scene = Node::create();
    // Edges between pixel centres and on them: the parts left of it keep exactly its pixels.
    Layout* background = Layout::create();
    background->setPosition(0.5f, 0.3f);
    background->setContentSize(Size(198.8f, 159.2f));
    background->setBackgroundColor(RgbColor{40, 60, 80});
    scene->addChild(background);
    Sprite* translucent =
        placed(testing_support::makeSolidTexture(2, 2, {0, 0, 255, 128}), 0, 0, 70);
    scene->addChild(translucent);  // 140 x 140
    // Clipped to x < 100: the cover hides only x 10 .. 100 of what is under it.
    Layout* clip = Layout::create();
    clip->setContentSize(Size(100, 160));
    clip->setClippingEnabled(true);
    clip->addChild(placed(opaque, 10, 10, 9.0f));  // 144 x 144
    scene->addChild(clip);
    Sprite* holedCover = placed(holed, 120, 20, 5.0f);  // 80 x 80, one transparent texel
    scene->addChild(holedCover);
    Sprite* faded = placed(opaque, 120, 100, 3.75f);  // 60 x 60 at opacity 250
    faded->setOpacity(250);
    scene->addChild(faded);

    Renderer* renderer = Controller::getInstance()->getRenderer();
    RenderTexture* rt = RenderTexture::create(200, 160);
    auto draw = [&](bool plain, bool counting) {
        Renderer::setOverdrawCounting(counting);
        rt->beginWithClear(0, 0, 0, 1);
        NoOpCallback first;
        if (plain)
            first.visit(renderer, Mat4::identity());
        scene->visit(renderer, Mat4::identity());
        rt->end();
        Renderer::setOverdrawCounting(false);
        return testing_support::readPixels(rt);
    };
    const testing_support::Pixels plain = draw(true, false);
    const testing_support::Pixels cut = draw(false, false);
    ASSERT_EQ(plain.rgba.size(), cut.rgba.size());
    EXPECT_TRUE(plain.rgba == cut.rgba);

    // Fragments per pixel: under the cover only the cover itself; the plain way draws all three
    // (the positive control: the same place counted without leaving anything out).
    const testing_support::Pixels plainCount = draw(true, true);
    const testing_support::Pixels cutCount = draw(false, true);
    EXPECT_EQ(plainCount.at(50, 50).r, 3);
    EXPECT_EQ(cutCount.at(50, 50).r, 1);
    // Beside the clip, what the cover would have hidden is drawn.
    EXPECT_EQ(cutCount.at(110, 50).r, 2);
    // The holed cover and the faded picture hide nothing.
    EXPECT_EQ(cutCount.at(130, 30).r, plainCount.at(130, 30).r);
    EXPECT_EQ(cutCount.at(150, 130).r, 2);
}
