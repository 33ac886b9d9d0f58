// Layout drawing by read-back: the solid background with its opacity, scissor clipping, nested
// clipping, and clipping through a scaled parent and at a window scale other than one.

#include <gtest/gtest.h>

#include <utility>

#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/ui/Layout.h"
#include "tests/engine/ui/UiTestScene.h"

using namespace engine;
using testing_support::Pixels;

namespace {

class LayoutTest : public ui_test::UiTestScene {
protected:
    // Draws `root` into a fresh 64 x 64 transparent picture (one unit per pixel).
    Pixels render(Node* root) {
        RenderTexture* rt = RenderTexture::create(64, 64);
        rt->beginWithClear(0, 0, 0, 0);
        root->visit(Controller::getInstance()->getRenderer(), Mat4::identity());
        rt->end();
        return testing_support::readPixels(rt);
    }

    static Layout* solid(float x, float y, float w, float h, RgbColor color) {
        Layout* layout = Layout::create();
        layout->setPosition(x, y);
        layout->setContentSize(Size(w, h));
        layout->setBackgroundColor(color);
        return layout;
    }
};

bool isGreen(RgbaColor p) {
    return p.g > 250 && p.r < 5 && p.a > 250;
}

}  // namespace

TEST_F(LayoutTest, SolidBackgroundCoversTheBoxWithItsOpacity) {
    Layout* layout = solid(10, 20, 30, 20, {255, 0, 0});
    layout->setBackgroundOpacity(128);
    Pixels pixels = render(layout);
    // Premultiplied: half-transparent red over nothing stores (128, 0, 0, 128).
    RgbaColor inside = pixels.at(10, 20);
    EXPECT_NEAR(inside.r, 128, 1);
    EXPECT_EQ(inside.g, 0);
    EXPECT_NEAR(inside.a, 128, 1);
    EXPECT_NEAR(pixels.at(39, 39).a, 128, 1);
    EXPECT_EQ(pixels.at(40, 30).a, 0);
    EXPECT_EQ(pixels.at(20, 19).a, 0);

    layout->setBackgroundKind(Layout::BackgroundKind::None);
    EXPECT_EQ(render(layout).at(20, 30).a, 0);
}

// A background drawn as a frame covers the box's edges, that wide, and leaves the middle alone.
TEST_F(LayoutTest, BackgroundFrameDrawsOnlyTheEdges) {
    Layout* layout = solid(10, 20, 30, 20, {0, 255, 0});
    layout->setBackgroundFrame(4);
    const Pixels pixels = render(layout);
    for (const auto& [x, y] : {std::pair{10, 20}, {39, 39}, {13, 30}, {36, 30}, {25, 21}, {25, 38}})
        EXPECT_TRUE(isGreen(pixels.at(x, y))) << x << ", " << y;
    EXPECT_EQ(pixels.at(14, 24).a, 0);
    EXPECT_EQ(pixels.at(25, 30).a, 0);
    EXPECT_EQ(pixels.at(35, 35).a, 0);
    EXPECT_EQ(pixels.at(40, 30).a, 0);
}

TEST_F(LayoutTest, ClippingCutsChildrenAtTheBoxAndNestsAsTheOverlap) {
    // An outer clip x 10..40, y 10..40; an inner clip of its own box x 30..60, y 0..30 (in the
    // target); a green child covering everything. Only the overlap x 30..40, y 10..30 is green.
    Layout* outer = Layout::create();
    outer->setPosition(10, 10);
    outer->setContentSize(Size(30, 30));
    outer->setClippingEnabled(true);
    Layout* inner = Layout::create();
    inner->setPosition(20, -10);
    inner->setContentSize(Size(30, 30));
    inner->setClippingEnabled(true);
    inner->addChild(solid(-40, -40, 120, 120, {0, 255, 0}));
    outer->addChild(inner);
    // A sibling drawn after the inner layout is clipped by the outer one only.
    Layout* after = solid(-10, 25, 10, 10, {0, 255, 0});  // x 0..10 of the target: all outside
    outer->addChild(after);

    Node* root = Node::create();
    root->addChild(outer);
    root->addChild(solid(50, 50, 10, 10, {0, 255, 0}));  // after both clips: drawn whole
    Pixels pixels = render(root);

    EXPECT_TRUE(isGreen(pixels.at(30, 10)));
    EXPECT_TRUE(isGreen(pixels.at(39, 29)));
    EXPECT_FALSE(isGreen(pixels.at(29, 20)));  // outside the inner clip
    EXPECT_FALSE(isGreen(pixels.at(40, 20)));  // outside the outer clip
    EXPECT_FALSE(isGreen(pixels.at(35, 30)));
    EXPECT_FALSE(isGreen(pixels.at(35, 9)));
    EXPECT_FALSE(isGreen(pixels.at(5, 37)));
    EXPECT_TRUE(isGreen(pixels.at(55, 55)));
}

TEST_F(LayoutTest, ClippingFollowsTheParentsScale) {
    // A 10 x 10 clip inside a parent scaled by 2 clips to 20 x 20 pixels.
    Node* parent = Node::create();
    parent->setScale(2.0f);
    parent->setPosition(4, 4);
    Layout* clip = Layout::create();
    clip->setContentSize(Size(10, 10));
    clip->setClippingEnabled(true);
    clip->addChild(solid(-20, -20, 60, 60, {0, 255, 0}));
    parent->addChild(clip);
    Pixels pixels = render(parent);
    EXPECT_TRUE(isGreen(pixels.at(4, 4)));
    EXPECT_TRUE(isGreen(pixels.at(23, 23)));
    EXPECT_FALSE(isGreen(pixels.at(24, 10)));
    EXPECT_FALSE(isGreen(pixels.at(3, 10)));
}

TEST_F(LayoutTest, ClippingFollowsTheWindowScale) {
    // A window of half the design size, set up as the window sets up the screen: 64 x 64 units on
    // 32 x 32 pixels. A clip of x 10..30, y 20..40 units covers the pixels x 5..15, y 10..20.
    RenderTexture* rt = RenderTexture::create(32, 32);
    const unsigned framebuffer = createFramebufferFor(rt->getTexture());
    ASSERT_NE(framebuffer, 0u);
    Renderer::Target window;
    window.framebuffer = framebuffer;
    window.pixelWidth = 32;
    window.pixelHeight = 32;
    window.projection = Mat4::ortho(0, 64, 0, 64);
    window.pixelsPerUnitX = 0.5f;
    window.pixelsPerUnitY = 0.5f;
    window.clear = true;
    Layout* clip = Layout::create();
    clip->setPosition(10, 20);
    clip->setContentSize(Size(20, 20));
    clip->setClippingEnabled(true);
    clip->addChild(solid(-40, -40, 200, 200, {0, 255, 0}));
    Renderer* renderer = Controller::getInstance()->getRenderer();
    renderer->pushTarget(window);
    clip->visit(renderer, Mat4::identity());
    renderer->popTarget();
    deleteFramebuffer(framebuffer);

    Pixels pixels = testing_support::readPixels(rt);
    EXPECT_TRUE(isGreen(pixels.at(5, 10)));
    EXPECT_TRUE(isGreen(pixels.at(14, 19)));
    EXPECT_FALSE(isGreen(pixels.at(4, 12)));
    EXPECT_FALSE(isGreen(pixels.at(15, 12)));
    EXPECT_FALSE(isGreen(pixels.at(8, 9)));
    EXPECT_FALSE(isGreen(pixels.at(8, 20)));
}
