// The package screen on a test catalogue: picture buttons built page by page, the stars of each
// picture at the screen's level, stars drawn again when the screen is uncovered, and the button
// order that stays while the catalogue re-sorts after a solve.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Puzzle.h"
#include "data/GameData.h"
#include "data/PackageDataManager.h"
#include "data/Thumbnails.h"
#include "engine/base/Random.h"
#include "engine/platform/Controller.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/PageView.h"
#include "screens/CircleIndex.h"
#include "screens/PackageScene.h"
#include "screens/PageWithIndex.h"
#include "screens/PuzzleScene.h"
#include "tests/screens/ScreenFixture.h"

using engine::Button;
using engine::Controller;
using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

// Where the game-over panel's "back" is, in world units.
const Vec2 kBack(360, 180);

class PackageSceneTest : public testing_support::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        useCatalogue("browse_package.json");
    }
    PackageScene* openPackage(const Package& package, GameLevel level) {
        PackageScene* scene = PackageScene::create(package, level);
        Controller::getInstance()->pushScene(scene);
        stepFrames(2);  // the second page comes right after the first frame
        return scene;
    }
    static const Package& catalogued(GameLevel level, int index) {
        return PackageDataManager::getInstance()->getPackage(level, index);
    }
    // The stars on each button, in button order.
    static std::vector<size_t> starCounts(PackageScene* scene) {
        std::vector<size_t> counts;
        for (Button* button : scene->getImageButtons())
            counts.push_back(button->getChildrenCount());
        return counts;
    }
    static Vec2 centreOf(Node* node) {
        const engine::Size& size = node->getContentSize();
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }
    // The box of `node` on screen.
    static Rect screenBox(Node* node) {
        const engine::Size& size = node->getContentSize();
        const Vec2 a = node->convertToWorldSpace(Vec2(0, 0));
        const Vec2 b = node->convertToWorldSpace(Vec2(size.width, size.height));
        return Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    }
    // Uncovers the screen on top: a plain scene pushed over it and popped again.
    void coverAndUncover() {
        Controller::getInstance()->pushScene(engine::Scene::create());
        stepFrames(1);
        Controller::getInstance()->popScene();
        stepFrames(1);
    }
    static GameRecord record(uint32_t stars, uint32_t time, GameLevel level) {
        GameRecord r;
        r.stars = stars;
        r.time = time;
        r.level = level;
        return r;
    }
};

TEST_F(PackageSceneTest, PicturesArePagedFourToAPageAsButtonsOnCards) {
    // Nine pictures: three pages, of which the first two are built once a frame has shown them.
    Package nine{"Nine", "", {}};
    for (int i = 0; i < 9; ++i)
        nine.images.push_back("pictures/forest/" + std::to_string(i % 4 + 1) + ".jpg");
    PackageScene* scene = openPackage(nine, kGameLevelEasy);
    PageWithIndex* pages = pagedViewOf(scene);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->getCircleIndex()->getChildrenCount(), 3u);
    ASSERT_EQ(scene->getImageButtons().size(), 8u);

    Button* first = scene->getImageButtons()[0];
    EXPECT_EQ(first->getPosition(), Vec2(-5, 10));
    EXPECT_FLOAT_EQ(first->getContentSize().width * first->getScaleX(), 255);
    EXPECT_FLOAT_EQ(first->getContentSize().height * first->getScaleY(), 255);
    EXPECT_FALSE(first->isPressedZoomEnabled());
    // The card is the cell's first child, at the cell's centre.
    Node* cell = first->getParent();
    auto* card = dynamic_cast<engine::ImageView*>(cell->getChildren().at(0));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getTextureFile(), "img/white.png");
    EXPECT_EQ(card->getPosition(), Vec2(0, 0));
    EXPECT_EQ(cell->getContentSize(), engine::Size(300, 300));
    EXPECT_EQ(cell->getPosition(), Vec2(167.5f, -170));

    swipePages(-300);
    ASSERT_EQ(scene->getImageButtons().size(), 9u);
    // Each cell shows the small copy of its picture.
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(scene->getImageButtons()[i]->getNormalFile(), thumbnailName(nine.images[i])) << i;
        EXPECT_EQ(scene->getImageButtons()[i]->getPressedFile(), thumbnailName(nine.images[i]))
            << i;
    }
    // The ninth picture is top left on its page, the only one there.
    Node* lastCell = scene->getImageButtons()[8]->getParent();
    EXPECT_EQ(lastCell->getPosition(), Vec2(167.5f, -170));
    EXPECT_EQ(lastCell->getParent()->getChildrenCount(), 1u);

    // Five pictures of the catalogue: two pages, both built at once.
    PackageScene* five = openPackage(catalogued(kGameLevelEasy, 4), kGameLevelEasy);
    EXPECT_EQ(five->getImageButtons().size(), 5u);
    EXPECT_EQ(pagedViewOf(five)->getPageView()->getPages().size(), 2u);
}

TEST_F(PackageSceneTest, StarsShowTheResultAtThisLevelOnlyInThePicturesCorner) {
    GameData* records = GameData::getInstance();
    records->save("pictures/forest/1.jpg", record(3, 50, kGameLevelMedium));
    records->save("pictures/forest/2.jpg", record(3, 50, kGameLevelEasy));
    const Package forest{"Forest", "", {"pictures/forest/1.jpg", "pictures/forest/2.jpg"}};
    PackageScene* scene = openPackage(forest, kGameLevelEasy);
    EXPECT_EQ(starCounts(scene), (std::vector<size_t>{0, 3}));

    // On screen the stars keep their 40-pixel size; the rightmost is 15 inside the picture's
    // right edge and 25 above its bottom edge, the others follow 5 apart.
    Button* button = scene->getImageButtons()[1];
    const Rect picture = screenBox(button);
    float right = picture.origin.x + picture.size.width - 15;
    for (Node* star : button->getChildren()) {
        const Rect box = screenBox(star);
        EXPECT_NEAR(box.size.width, 40, 0.01);
        EXPECT_NEAR(box.size.height, 40, 0.01);
        EXPECT_NEAR(box.origin.x + box.size.width, right, 0.01);
        EXPECT_NEAR(box.origin.y, picture.origin.y + 25, 0.01);
        right -= 45;
    }

    // A faster result with fewer stars replaces the shown one when the screen is uncovered.
    records->save("pictures/forest/2.jpg", record(2, 40, kGameLevelEasy));
    EXPECT_EQ(starCounts(scene), (std::vector<size_t>{0, 3}));
    coverAndUncover();
    EXPECT_EQ(starCounts(scene), (std::vector<size_t>{0, 2}));
}

TEST_F(PackageSceneTest, SolvedPictureShowsItsStarsOnReturnAndTheButtonsKeepTheirOrder) {
    GameData::getInstance()->save("pictures/meadow/3.jpg", record(2, 50, kGameLevelEasy));
    const Package meadowNow = catalogued(kGameLevelEasy, 0);
    const std::vector<std::string> order = {"pictures/meadow/1.jpg", "pictures/meadow/2.jpg",
                                            "pictures/meadow/4.jpg", "pictures/meadow/3.jpg"};
    ASSERT_EQ(meadowNow.images, order);
    PackageScene* scene = openPackage(meadowNow, kGameLevelEasy);
    EXPECT_EQ(starCounts(scene), (std::vector<size_t>{0, 0, 0, 2}));

    // Tapping a picture opens exactly its puzzle, with the button sound.
    uint32_t seed = 1;
    while ((engine::setRandomSeed(seed), PuzzleScene::drawGridSize(kGameLevelEasy)) != 2) ++seed;
    engine::setRandomSeed(seed);
    requests.clear();
    tap(centreOf(scene->getImageButtons()[0]));
    stepFrames(1);
    auto* puzzle = dynamic_cast<PuzzleScene*>(Controller::getInstance()->getRunningScene());
    ASSERT_NE(puzzle, nullptr);
    EXPECT_EQ(puzzle->getPicturePath(), "pictures/meadow/1.jpg");
    EXPECT_EQ(requestsOf("effect:").at(0), "effect:music/button.wav");
    ASSERT_NE(puzzle->getPuzzle(), nullptr);
    solveTwoByTwo(puzzle->getPuzzle());
    ASSERT_TRUE(puzzle->isGameOver());
    const GameRecord* stored = GameData::getInstance()->getGameRecord(0, "pictures/meadow/1.jpg");
    ASSERT_NE(stored, nullptr);
    // The catalogue has moved the solved picture behind the unplayed ones.
    EXPECT_NE(catalogued(kGameLevelEasy, 0).images, order);

    tap(kBack);
    stepFrames(1);
    ASSERT_EQ(Controller::getInstance()->getRunningScene(), scene);
    EXPECT_EQ(scene->getPackage().images, order);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(scene->getImageButtons()[i]->getNormalFile(), thumbnailName(order[i])) << i;
    EXPECT_EQ(starCounts(scene), (std::vector<size_t>{stored->stars, 0, 0, 2}));

    // The next tap on the same button still opens the same picture.
    tap(centreOf(scene->getImageButtons()[0]));
    stepFrames(1);
    puzzle = dynamic_cast<PuzzleScene*>(Controller::getInstance()->getRunningScene());
    ASSERT_NE(puzzle, nullptr);
    EXPECT_EQ(puzzle->getPicturePath(), "pictures/meadow/1.jpg");
}

}  // namespace
