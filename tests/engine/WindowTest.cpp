// The mapping from window coordinates to design units, and the window's kept shape.

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Window.h"
#include "tests/support/EngineTest.h"

using namespace engine;

// Checks how a window of a given size is mapped to the 720 x 1280 design, how input is held back,
// and how a resize is brought to the design's shape. The first two tests drive the Controller's
// own window, so the fixture sets its size back before the base tear-down. The input test feeds
// SDL's queue by hand and polls the window, with a listener recording what gets through. The shape
// test calls a plain function on sizes and needs no fixture.
class WindowTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        Controller::getInstance()->getWindow()->setFrameSize(720, 1280);
        EngineTest::TearDown();
    }
};

// A window of the design's shape is the design area; any other keeps the design's shape in the
// middle with bars beside it, and the bars lie outside the design area.
TEST_F(WindowTest, DesignAreaFillsAWindowOfItsShapeAndIsCentredInAnyOther) {
    struct Case {
        int width, height;
        PixelRect area;
    };
    Window* window = Controller::getInstance()->getWindow();
    // At 1280 x 720 the height decides: 720 * 720 / 1280 = 405 wide, and (1280 - 405) / 2 = 437.5
    // gives x 437. At 450 x 1000 the width decides: 800 high, with bars of 100. The sizes 451 x
    // 800 and 576 x 1025 are one pixel off the shape and still fill the window without bars.
    for (Case c : {Case{450, 800, {0, 0, 450, 800}}, Case{720, 1280, {0, 0, 720, 1280}},
                   Case{451, 800, {0, 0, 451, 800}}, Case{576, 1025, {0, 0, 576, 1025}},
                   Case{1280, 720, {437, 0, 405, 720}}, Case{800, 600, {231, 0, 338, 600}},
                   Case{450, 1000, {0, 100, 450, 800}}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        window->setFrameSize(c.width, c.height);
        ASSERT_EQ(window->getFrameSize(), Size(c.width, c.height));
        const PixelRect area = window->getViewport();
        EXPECT_EQ(area, c.area) << area.x << " " << area.y << " " << area.width << " "
                                << area.height;

        // The corners of the area are the corners of the design, its middle the middle.
        const float left = static_cast<float>(area.x);
        // The viewport's y counts from the bottom of the window, while window coordinates count
        // from the top.
        const float top = static_cast<float>(c.height - area.y - area.height);
        Vec2 topLeft = window->convertWindowToDesign(left, top);
        Vec2 bottomRight = window->convertWindowToDesign(left + static_cast<float>(area.width),
                                                         top + static_cast<float>(area.height));
        Vec2 middle =
            window->convertWindowToDesign(left + area.width / 2.0f, top + area.height / 2.0f);
        // An absolute tolerance is used because a relative float comparison allows almost no error
        // around 0.
        EXPECT_NEAR(topLeft.x, 0, 1e-3);
        EXPECT_NEAR(topLeft.y, 1280, 1e-3);
        EXPECT_NEAR(bottomRight.x, 720, 1e-3);
        EXPECT_NEAR(bottomRight.y, 0, 1e-3);
        EXPECT_NEAR(middle.x, 360, 1e-3);
        EXPECT_NEAR(middle.y, 640, 1e-3);
        EXPECT_FLOAT_EQ(window->getScaleX(), area.width / 720.0f);
        EXPECT_FLOAT_EQ(window->getScaleY(), area.height / 1280.0f);
        // True for 1280 x 720 and 800 x 600, which have bars at the sides. At 1280 x 720 one pixel
        // is 720 / 405 = 1.78 design units, so the left probe lands near -1.78.
        if (area.x > 0) {
            EXPECT_LT(window->convertWindowToDesign(left - 1, top).x, 0);
            EXPECT_GT(window->convertWindowToDesign(left + area.width + 1, top).x, 720);
        }

        Renderer::Target target = window->getScreenTarget();
        EXPECT_EQ(target.originX, area.x);
        EXPECT_EQ(target.originY, area.y);
        EXPECT_EQ(target.pixelWidth, area.width);
        EXPECT_EQ(target.pixelHeight, area.height);
        EXPECT_FLOAT_EQ(target.pixelsPerUnitX * 720, static_cast<float>(target.pixelWidth));
        EXPECT_FLOAT_EQ(target.pixelsPerUnitY * 1280, static_cast<float>(target.pixelHeight));
    }
}

// Held input waits in SDL's queue while the window's own events are still taken; once released,
// the keys are handled in the order they came.
TEST_F(WindowTest, HeldInputWaitsInOrderAndIsHandledOnceReleased) {
    std::vector<KeyCode> released;
    auto* listener = KeyListener::create();
    listener->onKeyReleased = [&released](KeyCode key, Event*) { released.push_back(key); };
    Controller::getInstance()->getEventDispatcher()->addListenerWithPriority(listener, 1);
    // Pumping first brings waiting system events into the queue, so the flush removes them too and
    // the counts below see just the events pushed here.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    auto push = [](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); };
    for (SDL_Keycode key : {SDLK_RETURN, SDLK_BACKSPACE}) {
        SDL_Event event{};
        event.type = SDL_KEYUP;
        event.key.keysym.sym = key;
        push(event);
    }
    // Queued behind the two keys, so polling has to get past the held input to take it.
    SDL_Event windowEvent{};
    windowEvent.type = SDL_WINDOWEVENT;
    windowEvent.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(windowEvent);
    // Peeking counts the queued events of one type, up to 8, and leaves them in place.
    auto queued = [](Uint32 type) {
        SDL_Event events[8];
        return SDL_PeepEvents(events, 8, SDL_PEEKEVENT, type, type);
    };

    Window* window = Controller::getInstance()->getWindow();
    window->holdInput(true);
    // The second poll shows that held keys survive repeated polling without being lost or
    // reordered.
    window->pollEvents();
    window->pollEvents();
    // Releasing handles nothing by itself: the keys stay queued until the next poll.
    window->holdInput(false);
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(queued(SDL_KEYUP), 2);
    EXPECT_EQ(queued(SDL_WINDOWEVENT), 0);

    window->pollEvents();
    EXPECT_EQ(released, (std::vector<KeyCode>{KeyCode::Return, KeyCode::Backspace}));
    EXPECT_EQ(queued(SDL_KEYUP), 0);
    // The callback refers to the local vector, so the listener must go before the test returns.
    Controller::getInstance()->getEventDispatcher()->removeListener(listener);
}

TEST(ViewShape, ResizedWindowKeepsTheSideChangedMostAndFitsTheScreen) {
    struct Case {
        const char* what;
        Size asked;
        Size room;
        Size kept;
    };
    const Size design(720, 1280);
    const Size previous(450, 800);
    // From 450 x 800, asking for 460 x 1000 changes the height more, so the height stays and the
    // width becomes 1000 * 720 / 1280 = 562.5, rounded to 563. A width of 900 needs a height of
    // 1600; a room of 1024 x 1024 cuts that to 576 x 1024, while a room of 0 x 0 sets no limit. A
    // request for 100 x 100 is raised to 180 x 320, a quarter of the design on each side.
    for (const Case& c : {
             Case{"wider", {900, 800}, {1920, 1800}, {900, 1600}},
             Case{"wider than the screen", {900, 800}, {1024, 1024}, {576, 1024}},
             Case{"taller", {460, 1000}, {1920, 1800}, {563, 1000}},
             Case{"narrower", {300, 790}, {1920, 1800}, {300, 533}},
             Case{"too small", {100, 100}, {1920, 1800}, {180, 320}},
             Case{"unknown screen", {900, 800}, {0, 0}, {900, 1600}},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keepDesignShape(previous, c.asked, design, c.room), c.kept);
    }
}
