// The paged view under injected drags: spring back, page turns with their events, pages added
// from the event handler, buttons on pages, clipping of the pages beside the shown one, and only
// the pages in view drawn.

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "tests/engine/ui/UiTestScene.h"

using namespace engine;

namespace {

// A 200 x 100 view at (100, 100) with a turn distance of 30 and `count` pages.
class PageViewTest : public ui_test::UiTestScene {
protected:
    void SetUp() override {
        UiTestScene::SetUp();
        view = PageView::create();
        view->setContentSize(Size(200, 100));
        view->setPosition(100, 100);
        view->setTurnDistance(30);
        view->setPageTurnedHandler([this](PageView* sender) {
            EXPECT_EQ(sender, view);
            events.push_back(view->getCurrentPageIndex());
            if (onEvent)
                onEvent();
        });
        scene->addChild(view);
    }

    Layout* addPages(int count) {
        Layout* last = nullptr;
        for (int i = 0; i < count; ++i) {
            last = Layout::create();
            last->setContentSize(Size(200, 100));
            view->addPage(last);
        }
        return last;
    }

    // Where page `index` is on the screen now (its slot's origin in world units).
    float pageWorldX(int index) const {
        return view->getPage(index)->convertToWorldSpace(Vec2(0, 0)).x;
    }

    void settle() { stepFrames(30); }

    PageView* view = nullptr;
    std::vector<int> events;
    std::function<void()> onEvent;
};

// Counts the frames in which it was drawn.
class DrawCounter : public Node {
public:
    void draw(Renderer*, const Mat4&) override { ++draws; }
    int draws = 0;
};

}  // namespace

TEST_F(PageViewTest, ShortDragSpringsBackLongDragTurnsOnePage) {
    addPages(3);
    drag({200, 150}, {175, 150});  // 25 < 30
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    EXPECT_TRUE(events.empty());
    settle();
    EXPECT_FLOAT_EQ(pageWorldX(0), 100);

    drag({250, 150}, {150, 150}, 4);  // 100 to the left: the next page
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(events, (std::vector<int>{1}));
    EXPECT_TRUE(view->isAutoScrolling());
    settle();
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_FLOAT_EQ(pageWorldX(1), 100);

    // A long drag still turns only one page; to the right goes back.
    drag({290, 150}, {105, 150});
    settle();
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
    drag({150, 150}, {250, 150});
    settle();
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(events, (std::vector<int>{1, 2, 1}));
}

TEST_F(PageViewTest, DraggingPastTheEndsTurnsNothing) {
    addPages(2);
    drag({150, 150}, {280, 150});
    settle();
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(pageWorldX(0), 100);
    drag({280, 150}, {150, 150});
    drag({280, 150}, {150, 150});
    settle();
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(events, (std::vector<int>{1}));
    EXPECT_FLOAT_EQ(pageWorldX(1), 100);
}

TEST_F(PageViewTest, PagesAddedFromTheEventOnTheLastPageCanBeReached) {
    addPages(2);
    // Build one more page whenever the last one is reached, up to five.
    onEvent = [this] {
        const int count = static_cast<int>(view->getPages().size());
        if (view->getCurrentPageIndex() == count - 1 && count < 5)
            addPages(1);
    };
    for (int i = 0; i < 6; ++i) {
        drag({280, 150}, {150, 150});
        settle();
    }
    EXPECT_EQ(view->getPages().size(), 5u);
    EXPECT_EQ(view->getCurrentPageIndex(), 4);
    EXPECT_EQ(events, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(pageWorldX(4), 100);
}

TEST_F(PageViewTest, InsertedPagesTakeTheirPlaceAndKeepTheShownPage) {
    Layout* first = addPages(1);
    Layout* second = addPages(1);
    view->setCurrentPageIndex(1);
    Layout* front = Layout::create();
    view->insertPage(front, 0);
    ASSERT_EQ(view->getPages().size(), 3u);
    EXPECT_EQ(view->getPage(0), front);
    EXPECT_EQ(view->getPage(1), first);
    EXPECT_EQ(view->getPage(2), second);
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
    EXPECT_FLOAT_EQ(pageWorldX(2), 100);
}

TEST_F(PageViewTest, PagesKeepTheirOwnPositionInsideTheirSlot) {
    // A page placed at (0, height) hangs its content down from the slot's top-left corner.
    addPages(1);
    Layout* page = Layout::create();
    page->setPosition(0, 100);
    view->addPage(page);
    view->setCurrentPageIndex(1);
    EXPECT_EQ(page->convertToWorldSpace(Vec2(0, 0)), Vec2(100, 200));
}

TEST_F(PageViewTest, ButtonOnAPageClicksOnATapAndLetsADragTurnThePage) {
    addPages(2);
    Button* button = Button::create();
    button->setContentSize(Size(100, 60));
    button->setPosition(100, 50);  // centred on the page: world x 150..250, y 120..180
    int clicks = 0;
    button->setClickHandler([&](RefCounted*) { ++clicks; });
    view->getPage(0)->addChild(button);

    // A finger that wobbles less than the tap slop still taps.
    touchBegin({200, 150});
    touchMove({205, 152});
    touchEnd({205, 152});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(events.empty());

    // Starting on the button and swiping turns the page and is no click.
    drag({240, 150}, {160, 150}, 8);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events, (std::vector<int>{1}));
    settle();

    // The button is now left of the view, clipped away: a tap there reaches nothing on page 0.
    tap({50, 150});
    tap({90, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PageViewTest, ButtonOnThePageBesideIsClippedAway) {
    addPages(2);
    Button* button = Button::create();
    button->setContentSize(Size(100, 60));
    button->setPosition(50, 50);  // page 1 starts at world x 300: the button covers 300..400
    int clicks = 0;
    button->setClickHandler([&](RefCounted*) { ++clicks; });
    view->getPage(1)->addChild(button);
    tap({350, 150});
    EXPECT_EQ(clicks, 0);
    view->setCurrentPageIndex(1);
    tap({150, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PageViewTest, TurnDistanceDefaultsToHalfTheWidth) {
    addPages(2);
    view->setTurnDistance(std::nullopt);
    drag({250, 150}, {160, 150});  // 90 < 100
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    drag({270, 150}, {160, 150});  // 110
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
}

TEST_F(PageViewTest, TouchWhoseButtonWentAwayDoesNotBlockTheView) {
    addPages(2);
    Button* button = Button::create();
    button->setContentSize(Size(100, 60));
    button->setPosition(100, 50);
    view->getPage(0)->addChild(button);
    touchBegin({200, 150});
    button->removeFromParent();  // the touch never ends for the view
    drag({280, 150}, {150, 150}, 4, 1);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
}

TEST_F(PageViewTest, OnlyThePagesReachingIntoTheViewAreDrawn) {
    addPages(3);
    std::vector<DrawCounter*> counters;
    for (int i = 0; i < 3; ++i) {
        counters.push_back(makeAutoreleased<DrawCounter>());
        view->getPage(i)->addChild(counters.back());
    }
    auto drawnInOneFrame = [&] {
        std::vector<int> before;
        for (DrawCounter* counter : counters) before.push_back(counter->draws);
        stepFrames(1);
        std::vector<bool> drawn;
        for (size_t i = 0; i < counters.size(); ++i)
            drawn.push_back(counters[i]->draws > before[i]);
        return drawn;
    };
    EXPECT_EQ(drawnInOneFrame(), (std::vector<bool>{true, false, false}));
    // Half way through a drag, the page coming in is drawn as well.
    touchBegin({250, 150});
    touchMove({200, 150});
    touchMove({150, 150});
    EXPECT_EQ(drawnInOneFrame(), (std::vector<bool>{true, true, false}));
    touchEnd({150, 150});
    settle();
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(drawnInOneFrame(), (std::vector<bool>{false, true, false}));
}
