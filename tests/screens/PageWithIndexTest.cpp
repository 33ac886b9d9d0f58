// The paged view with dots: pages built on demand by swipes of injected touches, the dots that
// follow the current page, and rows of no dots for one page or none.

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "engine/platform/Controller.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "screens/CircleIndex.h"
#include "screens/PageWithIndex.h"
#include "tests/support/EngineTest.h"

using engine::Controller;
using engine::PageView;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

namespace {

// Where the test puts the paged area on the screen.
const Vec2 kOrigin(40, 200);
const Size kArea(640, 800);

class PageWithIndexTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = engine::Scene::create();
        Controller::getInstance()->runWithScene(scene);
        stepFrames(1);
    }

    // A paged widget of `pages` pages on the screen; the builder notes every page it builds.
    PageWithIndex* open(int pages) {
        PageView* view = PageView::create();
        view->setTurnDistance(kArea.width / 7);
        view->setContentSize(kArea);
        PageWithIndex* widget = PageWithIndex::create(view, kArea, pages, [this](int index) {
            built.push_back(index);
            engine::Layout* page = engine::Layout::create();
            page->setContentSize(kArea);
            return page;
        });
        widget->setPosition(kOrigin);
        scene->addChild(widget);
        stepFrames(1);
        return widget;
    }

    // A horizontal swipe across the middle of the area by `dx`, and the scroll that follows.
    void swipe(float dx) {
        const Vec2 middle = kOrigin + Vec2(kArea.width / 2, kArea.height / 2);
        drag(middle - Vec2(dx / 2, 0), middle + Vec2(dx / 2, 0), 6);
        stepFrames(30);
    }

    // The tags of the dots showing the selected picture.
    static std::vector<int> selectedDots(CircleIndex* dots) {
        engine::Texture* selected =
            Controller::getInstance()->getTextureCache()->getOrLoad("img/Dot_selected.png");
        std::vector<int> tags;
        for (engine::Node* child : dots->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (sprite && sprite->getTexture() == selected)
                tags.push_back(sprite->getTag());
        }
        return tags;
    }

    engine::Scene* scene = nullptr;
    std::vector<int> built;
};

TEST_F(PageWithIndexTest, PagesAreBuiltOnceEachAsThePlayerReachesTheLastBuilt) {
    PageWithIndex* widget = open(3);
    PageView* view = widget->getPageView();
    // The first frame shows the first page alone; the second is built right after it.
    EXPECT_EQ(built, (std::vector<int>{0}));
    stepFrames(1);
    EXPECT_EQ(built, (std::vector<int>{0, 1}));
    EXPECT_EQ(view->getPages().size(), 2u);
    EXPECT_EQ(selectedDots(widget->getCircleIndex()), std::vector<int>{0});

    struct Step {
        float dx;
        int page;
        std::vector<int> built;
    };
    // Left swipes go forward; swiping past either end turns nothing.
    for (const Step& s :
         {Step{-300, 1, {0, 1, 2}}, Step{300, 0, {0, 1, 2}}, Step{-300, 1, {0, 1, 2}},
          Step{-300, 2, {0, 1, 2}}, Step{-300, 2, {0, 1, 2}}, Step{300, 1, {0, 1, 2}}}) {
        swipe(s.dx);
        EXPECT_EQ(view->getCurrentPageIndex(), s.page);
        EXPECT_EQ(built, s.built);
        EXPECT_EQ(selectedDots(widget->getCircleIndex()), std::vector<int>{s.page});
    }
    EXPECT_EQ(view->getPages().size(), 3u);
}

TEST_F(PageWithIndexTest, DotsSitCentredFiftyAboveTheBottomOverThePages) {
    PageWithIndex* widget = open(3);
    CircleIndex* dots = widget->getCircleIndex();
    EXPECT_EQ(dots->getPosition(), Vec2(kArea.width / 2, 50));
    // Drawn after the pages.
    ASSERT_EQ(widget->getChildrenCount(), 2u);
    EXPECT_EQ(widget->getChildren()[0], widget->getPageView());
    EXPECT_EQ(widget->getChildren()[1], dots);
    EXPECT_EQ(widget->getContentSize(), kArea);
}

TEST_F(PageWithIndexTest, OnePageOrNoneShowsNoDots) {
    for (int pages : {0, 1}) {
        SCOPED_TRACE(pages);
        built.clear();
        PageWithIndex* widget = open(pages);
        EXPECT_EQ(widget->getPageView()->getPages().size(), static_cast<size_t>(pages));
        EXPECT_EQ(built.size(), static_cast<size_t>(pages));
        EXPECT_EQ(widget->getCircleIndex()->getChildrenCount(), 0u);
        // A swipe on so few pages builds nothing.
        swipe(-300);
        EXPECT_EQ(built.size(), static_cast<size_t>(pages));
        widget->removeFromParent();
    }
}

TEST_F(PageWithIndexTest, DotsAreCentredOnTheOriginFiveApart) {
    engine::TextureCache* cache = Controller::getInstance()->getTextureCache();
    cache->addTexture("test/dot20.png", testing_support::makeSolidTexture(
                                            20, 20, engine::RgbaColor{255, 255, 255, 255}));
    cache->addTexture("test/dot20-on.png",
                      testing_support::makeSolidTexture(20, 20, engine::RgbaColor{255, 0, 0, 255}));
    CircleIndex* dots = CircleIndex::create(3, "test/dot20.png", "test/dot20-on.png");
    ASSERT_EQ(dots->getChildrenCount(), 3u);
    const float expected[3] = {-25, 0, 25};
    for (int i = 0; i < 3; ++i) {
        engine::Node* dot = dots->getChildByTag(i);
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->getPosition(), Vec2(expected[i], 0));
        EXPECT_EQ(dot->getAnchorPoint(), Vec2(0.5f, 0.5f));
    }

    // One selected dot at a time; an index outside the row selects none.
    engine::Texture* on = cache->findTexture("test/dot20-on.png");
    auto selected = [&] {
        std::vector<int> tags;
        for (int i = 0; i < 3; ++i) {
            if (static_cast<Sprite*>(dots->getChildByTag(i))->getTexture() == on)
                tags.push_back(i);
        }
        return tags;
    };
    dots->setCurIndex(2);
    EXPECT_EQ(selected(), std::vector<int>{2});
    dots->setCurIndex(0);
    EXPECT_EQ(selected(), std::vector<int>{0});
    dots->setCurIndex(3);
    EXPECT_TRUE(selected().empty());
    cache->removeTextureForKey("test/dot20.png");
    cache->removeTextureForKey("test/dot20-on.png");
}

// However many pages there are, the index stays inside the room it is given: dots while they
// fit, a page number when they do not, which follows the page shown.
TEST_F(PageWithIndexTest, TooManyDotsBecomeAPageNumberThatStaysOnTheScreen) {
    constexpr float kWidth = 680;
    for (int count : {3, 20, 27, 500}) {
        SCOPED_TRACE(count);
        CircleIndex* index =
            CircleIndex::create(count, "img/Dot.png", "img/Dot_selected.png", kWidth);
        index->setPosition(360, 50);
        // Each dot's or the page number's box, in screen units.
        float left = 1e9f, right = -1e9f;
        for (engine::Node* child : index->getChildren()) {
            const engine::Size size = child->getContentSize();
            const Vec2 low = child->convertToWorldSpace(Vec2(0, 0));
            const Vec2 high = child->convertToWorldSpace(Vec2(size.width, 0));
            left = std::min(left, low.x);
            right = std::max(right, high.x);
        }
        ASSERT_GT(index->getChildrenCount(), 0u);
        EXPECT_GE(left, 360 - kWidth / 2);
        EXPECT_LE(right, 360 + kWidth / 2);
        if (!index->isCompact()) {
            EXPECT_EQ(index->getChildrenCount(), static_cast<size_t>(count));
            continue;
        }
        EXPECT_GT(count, 20);
        auto* number =
            dynamic_cast<engine::Label*>(index->getChildByName(CircleIndex::kCompactName));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getString(), "page 1 / " + std::to_string(count));
        index->setCurIndex(2);
        EXPECT_EQ(number->getString(), "page 3 / " + std::to_string(count));
        index->setCurIndex(count - 1);
        EXPECT_EQ(number->getString(),
                  "page " + std::to_string(count) + " / " + std::to_string(count));
    }
}

TEST_F(PageWithIndexTest, MissingDotPicturesLeaveTheRowEmpty) {
    CircleIndex* dots = CircleIndex::create(3, "img/none.png", "img/Dot_selected.png");
    EXPECT_EQ(dots->getChildrenCount(), 0u);
    dots->setCurIndex(1);  // nothing to select, and no crash
    // Positive control: the shipped pictures do make dots.
    EXPECT_EQ(CircleIndex::create(3, "img/Dot.png", "img/Dot_selected.png")->getChildrenCount(),
              3u);
}

}  // namespace
