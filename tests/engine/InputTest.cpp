// Touch dispatch (topmost first, swallowing, follow-ups to the taker only), touch layers, key
// listeners, and the double presses that would act on a screen they were not made on.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/input/DoublePressFilter.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchNode.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Window.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

struct Recorder {
    std::vector<std::string> calls;
};

// Binds a touch listener to `node` that takes touches when `takes` and records every call.
TouchListener* listen(Node* node, const std::string& name, bool takes, Recorder& log) {
    auto* listener = TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [&log, name, takes](Touch*, Event*) {
        log.calls.push_back(name + " began");
        return takes;
    };
    listener->onTouchMoved = [&log, name](Touch*, Event*) { log.calls.push_back(name + " moved"); };
    listener->onTouchEnded = [&log, name](Touch*, Event*) { log.calls.push_back(name + " ended"); };
    listener->onTouchCancelled = [&log, name](Touch*, Event*) {
        log.calls.push_back(name + " cancelled");
    };
    Controller::getInstance()->getEventDispatcher()->addListenerForNode(listener, node);
    return listener;
}

}  // namespace

class InputTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        below = Node::create();
        above = Node::create();
        scene->addChild(below);
        scene->addChild(above);
        Controller::getInstance()->runWithScene(scene);
        stepFrames(1);
    }
    Scene* scene = nullptr;
    Node* below = nullptr;
    Node* above = nullptr;
    Recorder log;
};

TEST_F(InputTest, TopmostNodeIsAskedFirstAndATakenTouchIsSwallowed) {
    listen(below, "below", true, log);
    listen(above, "above", true, log);
    drag(Vec2(10, 10), Vec2(20, 20), 2);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"above began", "above moved", "above moved",
                                                   "above ended"}));

    // Raising the lower node changes who is asked first.
    log.calls.clear();
    below->setDrawOrder(5);
    tap(Vec2(1, 1));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"below began", "below ended"}));
}

TEST_F(InputTest, AnUntakenTouchFallsThroughAndGetsNoFollowUps) {
    listen(below, "below", true, log);
    listen(above, "above", false, log);
    drag(Vec2(10, 10), Vec2(20, 20), 1);
    touchBegin(Vec2(5, 5));
    touchCancel();
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"above began", "below began", "below moved", "below ended",
                                        "above began", "below began", "below cancelled"}));
}

TEST_F(InputTest, HiddenOrStoppedNodesAreNotAsked) {
    listen(above, "above", true, log);
    above->setVisible(false);
    tap(Vec2(1, 1));
    above->setVisible(true);
    above->detach();  // off the running scene
    tap(Vec2(1, 1));
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(InputTest, NestedNodesAreAskedInReverseDrawingOrder) {
    // below is drawn before its children of positive order and after those of negative order;
    // above and everything in it is drawn after below's whole branch.
    Node* behind = Node::create();
    Node* front = Node::create();
    Node* deep = Node::create();
    below->addChild(behind, -1);
    below->addChild(front, 1);
    front->addChild(deep, -2);
    Node* hiddenBranch = Node::create();
    Node* inHidden = Node::create();
    above->addChild(hiddenBranch);
    hiddenBranch->addChild(inHidden);
    hiddenBranch->setVisible(false);
    stepFrames(1);
    for (auto [node, name] : {std::pair<Node*, const char*>{deep, "deep"},
                              {below, "below"},
                              {above, "above"},
                              {front, "front"},
                              {inHidden, "hidden"},
                              {behind, "behind"}}) {
        listen(node, name, false, log);
    }
    tap(Vec2(1, 1));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"above began", "front began", "deep began",
                                                   "below began", "behind began"}));
}

TEST_F(InputTest, TwoFingersAreReportedSeparately) {
    listen(above, "above", true, log);
    touchBegin(Vec2(1, 1), 0);
    touchBegin(Vec2(2, 2), 1);
    touchEnd(Vec2(2, 2), 1);
    touchMove(Vec2(3, 3), 0);
    touchEnd(Vec2(3, 3), 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"above began", "above began", "above ended",
                                                   "above moved", "above ended"}));
}

// A touch layer that was removed from the scene (and so cleaned up) and is added again takes
// touches again, as a widget does; it does not claim to listen while nothing does.
TEST_F(InputTest, ATouchLayerAddedAgainTakesTouchesAgain) {
    struct Layer : TouchNode {
        int began = 0;
        bool onTouchBegan(Touch*, Event*) override {
            ++began;
            return true;
        }
    };
    RefPtr<Layer> layer(makeAutoreleased<Layer>());
    layer->setTouchEnabled(true);
    above->addChild(layer.get());
    tap(Vec2(1, 1));
    EXPECT_EQ(layer->began, 1);

    layer->removeFromParent();
    tap(Vec2(1, 1));
    EXPECT_EQ(layer->began, 1);
    above->addChild(layer.get());
    EXPECT_TRUE(layer->isTouchEnabled());
    tap(Vec2(1, 1));
    EXPECT_EQ(layer->began, 2);

    // Switched off while out of the scene, it stays off when it comes back.
    layer->removeFromParent();
    layer->setTouchEnabled(false);
    above->addChild(layer.get());
    EXPECT_FALSE(layer->isTouchEnabled());
    tap(Vec2(1, 1));
    EXPECT_EQ(layer->began, 2);
}

TEST_F(InputTest, KeyListenersRunByFixedPriority) {
    EventDispatcher* dispatcher = Controller::getInstance()->getEventDispatcher();
    auto add = [&](int priority, const std::string& name) {
        auto* listener = KeyListener::create();
        listener->onKeyReleased = [this, name](KeyCode key, Event*) {
            log.calls.push_back(name + " " + std::to_string(static_cast<int>(key)));
        };
        dispatcher->addListenerWithPriority(listener, priority);
    };
    add(5, "late");
    add(-1, "early");
    add(-3, "first");
    Controller::getInstance()->getWindow()->handleKey(KeyCode::Back, false);
    Controller::getInstance()->getWindow()->handleKey(KeyCode::Return, true);  // no press handlers
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first 6", "early 6", "late 6"}));
}

// Each row: a first press at (100, 100) on screen 0, then the second (time after the first,
// place, screen); whether the second reaches the game.
TEST(DoublePressFilterTest, OnlyAQuickRepeatOnAnotherScreenIsDropped) {
    struct Case {
        const char* what;
        double after;
        Vec2 at;
        uint64_t screen;
        bool admitted;
    };
    const float near = DoublePressFilter::kDistance - 1;
    const Case cases[] = {
        {"quick, same place, new screen", 0.1, {100, 100}, 1, false},
        {"quick, just near enough, new screen",
         DoublePressFilter::kSeconds,
         {100 + near, 100},
         1,
         false},
        {"slower than a double press", DoublePressFilter::kSeconds + 0.05, {100, 100}, 1, true},
        {"quick but elsewhere", 0.1, {100, 100 + DoublePressFilter::kDistance + 1}, 1, true},
        {"quick, same screen", 0.1, {100, 100}, 0, true},
    };
    for (const Case& c : cases) {
        DoublePressFilter filter;
        ASSERT_TRUE(filter.admit(5.0, {100, 100}, 0)) << c.what;
        // The screen the first press opened comes up at once.
        filter.screenShown(5.02, c.screen);
        EXPECT_EQ(filter.admit(5.0 + c.after, c.at, c.screen), c.admitted) << c.what;
    }
    // A screen slow to come up (the first press opened it at 1.0; its first frame was shown at
    // 1.8): presses before it was shown, and quick ones after, were not meant for it.
    {
        DoublePressFilter filter;
        EXPECT_TRUE(filter.admit(1.0, {10, 10}, 0));
        EXPECT_FALSE(filter.admit(1.7, {12, 10}, 1)) << "pressed before the screen was shown";
        filter.screenShown(1.8, 1);
        EXPECT_FALSE(filter.admit(1.85, {12, 10}, 1)) << "pressed just after it was shown";
        EXPECT_TRUE(filter.admit(1.85 + DoublePressFilter::kSeconds + 0.05, {12, 10}, 1))
            << "pressed once the screen had been seen";
    }
    // A triple click: the third press is dropped too; a later press of its own counts.
    DoublePressFilter filter;
    EXPECT_TRUE(filter.admit(1.0, {10, 10}, 0));
    EXPECT_FALSE(filter.admit(1.15, {12, 10}, 1));
    filter.screenShown(1.16, 1);
    EXPECT_FALSE(filter.admit(1.3, {12, 12}, 1));
    EXPECT_TRUE(filter.admit(2.0, {12, 12}, 1));
    // A key between two quick presses: the screen it changed is not one the first press opened.
    filter.forget();
    EXPECT_TRUE(filter.admit(2.1, {12, 12}, 2));
}
