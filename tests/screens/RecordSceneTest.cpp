// The records screen on the game's content: pages from the records store, the stars of each
// picture's first result, and the enlarged picture over its dimming layer.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/Thumbnails.h"
#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "screens/CircleIndex.h"
#include "screens/PageWithIndex.h"
#include "screens/RecordScene.h"
#include "tests/screens/ScreenFixture.h"

using engine::Button;
using engine::Controller;
using engine::ImageView;
using engine::Node;
using engine::Vec2;

namespace {

const Vec2 kClose(70, 1155);

class RecordSceneTest : public testing_support::ScreenFixture {
protected:
    // Pushes a records screen over the fixture's plain scene and enters it.
    RecordScene* open() {
        RecordScene* scene = RecordScene::create();
        controller->pushScene(scene);
        stepFrames(2);  // the second page comes right after the first frame
        pages = find<PageWithIndex>(scene);
        return scene;
    }
    template <typename T>
    static T* find(Node* node) {
        for (Node* child : node->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child))
                return found;
            if (T* found = find<T>(child))
                return found;
        }
        return nullptr;
    }
    // The thumbnails of a page in the order they were added.
    static std::vector<Button*> thumbnailsOf(Node* page) {
        std::vector<Button*> found;
        std::function<void(Node*)> walk = [&](Node* node) {
            for (Node* child : node->getChildren()) {
                if (auto* button = dynamic_cast<Button*>(child))
                    found.push_back(button);
                walk(child);
            }
        };
        walk(page);
        return found;
    }
    static Vec2 worldOf(const Node* node, Vec2 local) { return node->convertToWorldSpace(local); }
    static Vec2 centreOf(const Node* node) {
        return worldOf(node,
                       Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }
    // The star views of a thumbnail, right to left as they were added.
    static std::vector<ImageView*> starsOf(Button* thumbnail) {
        std::vector<ImageView*> stars;
        for (Node* child : thumbnail->getChildren()) {
            if (auto* star = dynamic_cast<ImageView*>(child))
                stars.push_back(star);
        }
        return stars;
    }

    Controller* controller = Controller::getInstance();
    PageWithIndex* pages = nullptr;
};

TEST_F(RecordSceneTest, WithoutResultsThereAreNoPagesNoDotsAndOnlyCloseReacts) {
    RecordScene* scene = open();
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->getPageView()->getPages().empty());
    EXPECT_EQ(pages->getCircleIndex()->getChildrenCount(), 0u);
    // The empty area says why it is empty.
    auto* empty = dynamic_cast<engine::Label*>(
        pages->getParent()->getChildByName(RecordScene::kNoRecordsName));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getString(), "No records yet");
    tap(Vec2(360, 600));
    drag(Vec2(600, 600), Vec2(100, 600));
    stepFrames(30);
    EXPECT_EQ(controller->getRunningScene(), scene);
    EXPECT_TRUE(requestsOf("effect:").empty());
    tap(kClose);
    stepFrames(1);
    EXPECT_EQ(controller->getRunningScene(), base);
    EXPECT_EQ(countRequests("effect:music/button.wav"), 1);

    // A damaged file whose one picture has no readable result: the picture is read, but there
    // is no result to show (it showed as a picture without stars).
    dataDir.write("game.json",
                  R"({"items": [{"name": "pictures/meadow/1.jpg", "records": [{"stars": "x"}]}]})");
    GameData::resetInstance();
    ASSERT_EQ(GameData::getInstance()->getAllRecords().count("pictures/meadow/1.jpg"), 1u);
    open();
    EXPECT_TRUE(pages->getPageView()->getPages().empty());
    EXPECT_NE(pages->getParent()->getChildByName(RecordScene::kNoRecordsName), nullptr);
}

TEST_F(RecordSceneTest, FivePicturesMakeTwoPagesInNameOrderWithTheFirstResultsStars) {
    GameData* records = GameData::getInstance();
    // Stored out of name order; the first result of meadow/1 has 1 star, a later one 3.
    records->save("pictures/meadow/1.jpg", GameRecord{1, 50, kGameLevelEasy});
    records->save("pictures/nebula/1.jpg", GameRecord{3, 90, kGameLevelInsane});
    records->save("pictures/meadow/1.jpg", GameRecord{3, 20, kGameLevelMedium});
    records->save("pictures/forest/2.jpg", GameRecord{2, 60, kGameLevelMedium});
    records->save("pictures/harbour/3.jpg", GameRecord{3, 30, kGameLevelEasy});
    records->save("pictures/meadow/2.jpg", GameRecord{2, 40, kGameLevelEasy});
    open();
    // A result stored later shows only on a screen opened later.
    records->save("pictures/forest/1.jpg", GameRecord{1, 70, kGameLevelMedium});
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->getParent()->getChildByName(RecordScene::kNoRecordsName), nullptr);
    const auto& built = pages->getPageView()->getPages();
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(pages->getCircleIndex()->getDotCount(), 2);

    struct Expected {
        const char* picture;
        size_t stars;
    };
    const Expected first[4] = {{"pictures/forest/2.jpg", 2},
                               {"pictures/harbour/3.jpg", 3},
                               {"pictures/meadow/1.jpg", 1},
                               {"pictures/meadow/2.jpg", 2}};
    std::vector<Button*> onFirst = thumbnailsOf(built.at(0));
    ASSERT_EQ(onFirst.size(), 4u);
    engine::Texture* star = controller->getTextureCache()->getOrLoad("img/star.png");
    ASSERT_NE(star, nullptr);
    const int sw = star->getPixelWidth(), sh = star->getPixelHeight();
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(first[i].picture);
        Button* thumbnail = onFirst[i];
        EXPECT_EQ(thumbnail->getNormalFile(), cellPicture(first[i].picture));
        EXPECT_FALSE(thumbnail->isPressedZoomEnabled());
        // Square on screen whatever the picture's proportions.
        const Vec2 low = worldOf(thumbnail, Vec2(0, 0));
        const Vec2 high = worldOf(
            thumbnail, Vec2(thumbnail->getContentSize().width, thumbnail->getContentSize().height));
        EXPECT_NEAR(high.x - low.x, 255.0f, 0.01f);
        EXPECT_NEAR(high.y - low.y, 255.0f, 0.01f);
        // The stars: lower-right corner, right to left, 5 pixels apart, at their pixel size.
        std::vector<ImageView*> stars = starsOf(thumbnail);
        ASSERT_EQ(stars.size(), first[i].stars);
        for (size_t k = 0; k < stars.size(); ++k) {
            const Vec2 at = centreOf(stars[k]);
            EXPECT_NEAR(at.x, high.x - static_cast<float>(sw / 2 + 15 + k * (sw + 5)), 0.01f);
            EXPECT_NEAR(at.y, low.y + static_cast<float>(sh / 2 + 25), 0.01f);
            const Vec2 size = worldOf(stars[k], Vec2(stars[k]->getContentSize().width,
                                                     stars[k]->getContentSize().height)) -
                              worldOf(stars[k], Vec2(0, 0));
            EXPECT_NEAR(size.x, static_cast<float>(sw), 0.01f);
            EXPECT_NEAR(size.y, static_cast<float>(sh), 0.01f);
        }
    }
    // The fifth picture is alone on page two, in the top-left cell.
    std::vector<Button*> onSecond = thumbnailsOf(built.at(1));
    ASSERT_EQ(onSecond.size(), 1u);
    EXPECT_EQ(onSecond[0]->getNormalFile(), "pictures/~thumbnails/nebula/1.jpg");
    const Vec2 topLeft = onFirst[0]->getParent()->getPosition();
    EXPECT_EQ(onSecond[0]->getParent()->getPosition(), topLeft);
    EXPECT_LT(topLeft.x, onFirst[1]->getParent()->getPosition().x);
    EXPECT_GT(topLeft.y, onFirst[2]->getParent()->getPosition().y);
}

TEST_F(RecordSceneTest, EnlargedPictureKeepsTouchesFromTheScreenAndReturnsOnce) {
    GameData::getInstance()->save("pictures/harbour/3.jpg", GameRecord{2, 30, kGameLevelEasy});
    RecordScene* scene = open();
    ASSERT_NE(pages, nullptr);
    std::vector<Button*> thumbnails = thumbnailsOf(pages->getPageView()->getPage(0));
    ASSERT_EQ(thumbnails.size(), 1u);
    const Vec2 thumbCentre = centreOf(thumbnails[0]);
    tap(thumbCentre);
    EXPECT_EQ(countRequests("effect:music/button.wav"), 1);
    auto* layer = dynamic_cast<engine::Layout*>(scene->getChildByName(RecordScene::kZoomLayerName));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(layer->getBackgroundOpacity(), 80);

    // While it grows, and once it is shown, neither close nor the pages react.
    tap(kClose);
    stepFrames(40);
    EXPECT_EQ(controller->getRunningScene(), scene);
    auto* full = dynamic_cast<ImageView*>(layer->getChildren().at(0));
    ASSERT_NE(full, nullptr);
    // A picture of 600 x 800 enlarges to its centred square (as its board is cut), centred.
    EXPECT_EQ(full->getContentSize(), engine::Size(600, 600));
    EXPECT_FLOAT_EQ(full->getScaleX(), 1.0f);
    EXPECT_EQ(full->getPosition(), Vec2(360, 640));
    tap(kClose);
    tap(Vec2(20, 20));
    drag(Vec2(700, 100), Vec2(20, 100));
    stepFrames(30);
    EXPECT_EQ(controller->getRunningScene(), scene);
    EXPECT_EQ(scene->getChildByName(RecordScene::kZoomLayerName), layer);
    EXPECT_EQ(pages->getPageView()->getCurrentPageIndex(), 0);

    // Two quick taps on the picture: one silent return onto the thumbnail.
    tap(Vec2(360, 640));
    tap(Vec2(360, 640));
    EXPECT_FALSE(full->isTouchEnabled());
    stepFrames(40);
    EXPECT_EQ(scene->getChildByName(RecordScene::kZoomLayerName), nullptr);
    EXPECT_EQ(countRequests("effect:music/button.wav"), 1);
    tap(kClose);
    stepFrames(1);
    EXPECT_EQ(controller->getRunningScene(), base);
}

// A picture that is gone, or whose file is refused, leaves an empty cell with the stars of its
// result (they were not shown) and is named in one line, however often the screen is opened;
// the picture beside it (the control) is shown.
TEST_F(RecordSceneTest, PictureThatIsGoneOrRefusedLeavesAnEmptyCellWithItsStarsAndOneLogLine) {
    for (const char* kind : {"gone", "refused"}) {
        SCOPED_TRACE(kind);
        std::remove((dataDir.path() + "game.json").c_str());
        GameData::resetInstance();
        const bool gone = std::string(kind) == "gone";
        // A picture of the player's own (found in the save folder), sorted after the other.
        const std::string picture = std::string("player/") + kind + "/01.jpg";
        if (!gone) {
            ASSERT_TRUE(engine::Files::createDirectories(dataDir.path() + "player/" + kind));
            dataDir.write(picture, "this is no JPEG");
        }
        GameData* records = GameData::getInstance();
        records->save(picture, GameRecord{3, 30, kGameLevelEasy});
        records->save("pictures/meadow/2.jpg", GameRecord{2, 40, kGameLevelEasy});
        std::vector<std::string> warnings;
        engine::setLogHook(
            [&](engine::LogLevel level, const std::string& tag, const std::string& text) {
                if (level >= engine::LogLevel::Warning)
                    warnings.push_back(tag + ": " + text);
            });
        RecordScene* scene = nullptr;
        for (int visit = 0; visit < 2; ++visit) {
            scene = open();
            if (visit == 0) {
                tap(kClose);
                stepFrames(1);
            }
        }
        engine::setLogHook(nullptr);
        size_t named = 0;
        for (const std::string& line : warnings) named += line.find(picture) != std::string::npos;
        EXPECT_EQ(named, 1u) << testing::PrintToString(warnings);

        ASSERT_NE(pages, nullptr);
        std::vector<Button*> thumbnails = thumbnailsOf(pages->getPageView()->getPage(0));
        ASSERT_EQ(thumbnails.size(), 1u);
        EXPECT_EQ(thumbnails[0]->getNormalFile(), "pictures/~thumbnails/meadow/2.jpg");
        // The empty cell keeps its place and does nothing.
        Node* grid = pages->getPageView()->getPage(0);
        ASSERT_EQ(grid->getChildrenCount(), 2u);
        EXPECT_EQ(grid->getChildren().at(0), thumbnails[0]->getParent());
        size_t stars = 0;
        std::function<void(Node*)> count = [&](Node* node) {
            for (Node* child : node->getChildren()) {
                auto* view = dynamic_cast<ImageView*>(child);
                stars += view && view->getTextureFile() == "img/star.png";
                count(child);
            }
        };
        count(grid->getChildren().at(1));
        EXPECT_EQ(stars, 3u);
        tap(worldOf(grid->getChildren().at(1), Vec2(0, 0)));
        EXPECT_EQ(scene->getChildByName(RecordScene::kZoomLayerName), nullptr);
        tap(centreOf(thumbnails[0]));
        EXPECT_NE(scene->getChildByName(RecordScene::kZoomLayerName), nullptr);
        tap(kClose);
        stepFrames(40);
        tap(kClose);
        stepFrames(1);
    }
}

}  // namespace
