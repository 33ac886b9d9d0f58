// Widgets under injected touches: clicks, fall-through, swallowing, hit tests through the
// transform and clipping, the button's pictures, and a frame drawn in nine pieces.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/RenderTexture.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "tests/engine/ui/UiTestScene.h"

using namespace engine;

namespace {

// A touch-enabled layer under everything that counts the touches that reach it.
class TouchCounter : public Layout {
public:
    static TouchCounter* create() {
        TouchCounter* counter = makeAutoreleased<TouchCounter>();
        counter->init();
        counter->setContentSize(Size(720, 1280));
        counter->setTouchEnabled(true);
        return counter;
    }
    int began = 0;

protected:
    bool onTouchBegan(Touch* touch, Event* event) override {
        if (!Layout::onTouchBegan(touch, event))
            return false;
        ++began;
        return true;
    }
};

class WidgetTest : public ui_test::UiTestScene {
protected:
    void SetUp() override {
        UiTestScene::SetUp();
        addPicture("test/normal.png", 100, 50, {255, 0, 0, 255});
        addPicture("test/pressed.png", 100, 50, {0, 255, 0, 255});
        addPicture("test/disabled.png", 100, 50, {128, 128, 128, 255});
        behind = TouchCounter::create();
        scene->addChild(behind);
        // A 100 x 50 button centred on (200, 300): x 150..250, y 275..325.
        button = Button::create("test/normal.png", "test/pressed.png", "test/disabled.png");
        button->setPosition(200, 300);
        button->setClickHandler([this](RefCounted* sender) { senders.push_back(sender); });
        scene->addChild(button);
    }

    TouchCounter* behind = nullptr;
    Button* button = nullptr;
    std::vector<RefCounted*> senders;
};

}  // namespace

TEST_F(WidgetTest, ClickNeedsPressAndReleaseOnAnEnabledTouchEnabledWidget) {
    struct Case {
        const char* name;
        bool enabled;
        bool touchEnabled;
        Vec2 press;
        Vec2 release;
        int clicks;
        int reachedBehind;
    };
    const Case cases[] = {
        {"press and release inside", true, true, {200, 300}, {240, 320}, 1, 0},
        {"release outside", true, true, {200, 300}, {260, 300}, 0, 0},
        {"press outside", true, true, {140, 300}, {200, 300}, 0, 1},
        {"disabled: falls through", false, true, {200, 300}, {200, 300}, 0, 1},
        {"not touch-enabled: falls through", true, false, {200, 300}, {200, 300}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        senders.clear();
        behind->began = 0;
        button->setEnabled(c.enabled);
        button->setTouchEnabled(c.touchEnabled);
        touchBegin(c.press);
        touchMove(c.release);
        touchEnd(c.release);
        ASSERT_EQ(static_cast<int>(senders.size()), c.clicks);
        if (c.clicks) {
            EXPECT_EQ(senders[0], button);
        }
        EXPECT_EQ(behind->began, c.reachedBehind);
    }
}

TEST_F(WidgetTest, LeavingAndComingBackBeforeTheReleaseStillClicks) {
    touchBegin({200, 300});
    touchMove({400, 300});
    EXPECT_FALSE(button->isHighlighted());
    touchMove({210, 300});
    EXPECT_TRUE(button->isHighlighted());
    touchEnd({210, 300});
    EXPECT_EQ(senders.size(), 1u);
}

TEST_F(WidgetTest, AReleaseClicksOnlyAWidgetStillShownEnabledAndInTheScene) {
    // The button sits in a panel; between the press and the release one of them changes.
    RefPtr<Button> keep(button);
    Layout* panel = Layout::create();
    panel->setContentSize(Size(720, 1280));
    button->detach();
    panel->addChild(button);
    scene->addChild(panel);
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
        int clicks;
    };
    const Case cases[] = {
        {"nothing changes", [] {}, [] {}, 1},
        {"the button is hidden", [&] { button->setVisible(false); },
         [&] { button->setVisible(true); }, 0},
        {"its panel is hidden", [&] { panel->setVisible(false); }, [&] { panel->setVisible(true); },
         0},
        {"the button is disabled", [&] { button->setEnabled(false); },
         [&] { button->setEnabled(true); }, 0},
        {"its panel is disabled", [&] { panel->setEnabled(false); },
         [&] { panel->setEnabled(true); }, 0},
        {"the button is taken off, kept for later", [&] { button->detach(); },
         [&] { panel->addChild(button); }, 0},
        {"the button is removed", [&] { button->removeFromParent(); },
         [&] { panel->addChild(button); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        senders.clear();
        touchBegin({200, 300});
        ASSERT_TRUE(button->isHighlighted());
        c.change();
        touchEnd({200, 300});
        EXPECT_EQ(static_cast<int>(senders.size()), c.clicks);
        EXPECT_FALSE(button->isHighlighted());
        c.undo();
        // Back as it was, the button clicks again.
        tap({200, 300});
        EXPECT_EQ(static_cast<int>(senders.size()), c.clicks + 1);
    }
}

TEST_F(WidgetTest, TouchEnabledLayoutOverAButtonTakesTheTouch) {
    Layout* overlay = Layout::create();
    overlay->setContentSize(Size(720, 1280));
    overlay->setTouchEnabled(true);
    int overlayClicks = 0;
    overlay->setClickHandler([&](RefCounted*) { ++overlayClicks; });
    scene->addChild(overlay);
    tap({200, 300});
    EXPECT_TRUE(senders.empty());
    EXPECT_EQ(overlayClicks, 1);
    EXPECT_EQ(behind->began, 0);

    // Without touch the overlay is only a picture: the button gets the tap again.
    overlay->setTouchEnabled(false);
    tap({200, 300});
    EXPECT_EQ(senders.size(), 1u);
}

TEST_F(WidgetTest, HitTestFollowsScaleAndRotation) {
    // Scaled by 2 the button covers x 100..300, y 250..350; turned 90 degrees it stands upright:
    // x 175..225, y 250..350.
    button->setScale(2.0f);
    EXPECT_TRUE(button->hitTest({110, 340}));
    EXPECT_FALSE(button->hitTest({310, 300}));
    button->setScale(1.0f);
    button->setRotation(90);
    EXPECT_TRUE(button->hitTest({200, 345}));
    EXPECT_FALSE(button->hitTest({240, 300}));
    tap({200, 345});
    EXPECT_EQ(senders.size(), 1u);

    // Scaled to nothing it covers no point, not even those its box would cover at the screen's
    // origin; the tap falls through.
    button->setRotation(0);
    button->setScale(0.0f, 1.0f);
    EXPECT_FALSE(button->hitTest({50, 25}));
    EXPECT_FALSE(button->hitTest({200, 300}));
    tap({50, 25});
    EXPECT_EQ(senders.size(), 1u);
    EXPECT_EQ(behind->began, 1);
}

TEST_F(WidgetTest, PartsClippedAwayByALayoutAreNotHit) {
    // The panel shows x 0..200 of the screen; the button's right half sticks out of it.
    Layout* panel = Layout::create();
    panel->setContentSize(Size(200, 600));
    button->detach();
    panel->addChild(button);
    scene->addChild(panel);
    panel->setClippingEnabled(true);
    tap({230, 300});
    EXPECT_TRUE(senders.empty());
    EXPECT_EQ(behind->began, 1);  // nothing there: the touch falls through
    tap({170, 300});
    EXPECT_EQ(senders.size(), 1u);

    panel->setClippingEnabled(false);
    tap({230, 300});
    EXPECT_EQ(senders.size(), 2u);
}

TEST_F(WidgetTest, DisabledContainerSwitchesOffItsChildren) {
    Layout* panel = Layout::create();
    panel->setContentSize(Size(720, 1280));
    button->detach();
    panel->addChild(button);
    scene->addChild(panel);
    panel->setEnabled(false);
    tap({200, 300});
    EXPECT_TRUE(senders.empty());
}

TEST_F(WidgetTest, ButtonShowsPressedAndDisabledPictures) {
    TextureCache* cache = Controller::getInstance()->getTextureCache();
    EXPECT_EQ(button->getCurrentTexture(), cache->findTexture("test/normal.png"));
    touchBegin({200, 300});
    EXPECT_EQ(button->getCurrentTexture(), cache->findTexture("test/pressed.png"));
    touchEnd({200, 300});
    EXPECT_EQ(button->getCurrentTexture(), cache->findTexture("test/normal.png"));
    button->setBright(false);
    EXPECT_EQ(button->getCurrentTexture(), cache->findTexture("test/disabled.png"));
    // Not bright alone does not stop taps; the game disables as well when it means it.
    tap({200, 300});
    EXPECT_EQ(senders.size(), 2u);  // the press above was a click too

    // Empty names mean no picture: the normal one stands in for them.
    button->setBright(true);
    button->loadPictures("test/disabled.png", "", "");
    touchBegin({200, 300});
    EXPECT_EQ(button->getCurrentTexture(), cache->findTexture("test/disabled.png"));
    touchEnd({200, 300});
    button->setBright(false);
    EXPECT_EQ(button->getCurrentTexture(), cache->findTexture("test/disabled.png"));
}

TEST_F(WidgetTest, PressedZoomGrowsThePictureWhileHeldUnlessSwitchedOff) {
    // The button is 100 x 50 at (150..250, 275..325); zoomed by 1.1 it reaches x = 145 and 255.
    auto redAt = [&](int x, int y) {
        RenderTexture* rt = RenderTexture::create(720, 1280);
        rt->beginWithClear(0, 0, 0, 0);
        scene->visit(Controller::getInstance()->getRenderer(), Mat4::identity());
        rt->end();
        RgbaColor pixel = testing_support::readPixels(rt).at(x, y);
        return pixel.r > 200 && pixel.g < 50;
    };
    button->loadPictures("test/normal.png", "", "");
    scene->removeChild(behind);
    EXPECT_FALSE(redAt(147, 300));
    touchBegin({200, 300});
    EXPECT_TRUE(redAt(147, 300));
    touchEnd({200, 300});
    button->setPressedZoomEnabled(false);
    touchBegin({200, 300});
    EXPECT_FALSE(redAt(147, 300));
    touchEnd({200, 300});
}

TEST_F(WidgetTest, ClickHandlerMayRemoveItsOwnWidget) {
    button->setClickHandler([this](RefCounted* sender) {
        senders.push_back(sender);
        static_cast<Node*>(sender)->removeFromParent();
    });
    stepFrames(1);  // the autorelease pool lets go: the scene holds the only reference
    tap({200, 300});
    EXPECT_EQ(senders.size(), 1u);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    tap({200, 300});
    EXPECT_EQ(senders.size(), 1u);
}

TEST_F(WidgetTest, WidgetRemovedForGoodListensAgainWhenAddedBack) {
    RefPtr<Button> keep(button);
    button->removeFromParent();
    scene->addChild(button);
    tap({200, 300});
    EXPECT_EQ(senders.size(), 1u);
}

TEST_F(WidgetTest, ImageViewTakesItsPictureSizeAndIsCentred) {
    ImageView* view = ImageView::create("test/normal.png");
    EXPECT_EQ(view->getContentSize(), Size(100, 50));
    EXPECT_EQ(view->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_FALSE(view->loadTexture("test/none.png"));
    EXPECT_EQ(view->getContentSize(), Size(100, 50));
    EXPECT_EQ(view->getTexture(), nullptr);
    EXPECT_EQ(Layout::create()->getAnchorPoint(), Vec2(0, 0));
}

namespace {

// A frame of `width` x `height` whose 4-pixel corners differ pixel by pixel (transparent at the
// outer edge) and whose edges and middle are alike along their length: the pixel at (x, y) is
// that of an 11 x 11 frame at the same place in its corners and at its middle row and column
// elsewhere.
Texture* makeFrame(int width, int height) {
    auto small = [](int at, int side) {
        return at < 4 ? at : at >= side - 4 ? at - (side - 11) : 5;
    };
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int sx = small(x, width), sy = small(y, height);
            rgba.insert(rgba.end(), {static_cast<uint8_t>(sx * 23), static_cast<uint8_t>(sy * 23),
                                     static_cast<uint8_t>((sx + sy) * 11),
                                     static_cast<uint8_t>(sx == 0 || sy == 0 ? 100 : 255)});
        }
    }
    return testing_support::makeTexture(width, height, rgba);
}

}  // namespace

// A frame stored small and drawn in nine pieces looks as the same frame drawn whole at its size.
TEST_F(WidgetTest, FrameDrawnInNinePiecesLooksAsTheWholeFrame) {
    Controller::getInstance()->getTextureCache()->addTexture("whole", makeFrame(40, 30));
    Controller::getInstance()->getTextureCache()->addTexture("small", makeFrame(11, 11));
    ImageView* whole = ImageView::create("whole");
    ImageView* sliced = ImageView::create("small");
    sliced->setSliceInset(4);
    sliced->setContentSize(Size(40, 30));
    auto render = [](Node* node) {
        node->setPosition(30, 25);
        RenderTexture* rt = RenderTexture::create(64, 64);
        rt->beginWithClear(0, 0, 0, 0);
        node->visit(Controller::getInstance()->getRenderer(), Mat4::identity());
        rt->end();
        return testing_support::readPixels(rt);
    };
    const testing_support::Pixels expected = render(whole);
    const testing_support::Pixels drawn = render(sliced);
    EXPECT_EQ(expected.at(30, 25), (RgbaColor{115, 115, 110, 255}));  // the middle, drawn
    EXPECT_TRUE(drawn.rgba == expected.rgba);
    // Stretched, the same small picture fills the box but does not look like the frame.
    sliced->setSliceInset(0);
    EXPECT_FALSE(render(sliced).rgba == expected.rgba);
}
