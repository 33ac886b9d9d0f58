// The player's own pictures from end to end: the real binary's --add-pictures makes a package of
// three pictures in the save folder, then the game lists it after the shipped packages of
// easy, plays one of its pictures to the end and keeps the result under that picture's name.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "data/GameData.h"
#include "data/PackageDataManager.h"
#include "data/Thumbnails.h"
#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/ui/Button.h"
#include "screens/PackageScene.h"
#include "screens/PuzzleScene.h"
#include "screens/RecordScene.h"
#include "tests/e2e/Processes.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/TempDir.h"

namespace {

// A w x h picture of soft diagonal bands, written as PNG.
void writeBands(const std::string& path, int w, int h) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            row[x * 3] = static_cast<Uint8>((x + y) % 256);
            row[x * 3 + 1] = static_cast<Uint8>(x * 255 / w);
            row[x * 3 + 2] = static_cast<Uint8>(y * 255 / h);
        }
    }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
    SDL_FreeSurface(s);
}

class PlayerPicturesTest : public testing_support::ScreenFixture {};

}  // namespace

TEST_F(PlayerPicturesTest, AddedPicturesArePlayedAndKeepTheirRecords) {
    testing_support::TempDir pictures;
    // An empty folder makes nothing and says so, without a window.
    const e2e::CommandResult empty = e2e::run(std::string(JIGSAW_BINARY) + " --add-pictures " +
                                              pictures.path() + " --data-dir " + dataDir.path());
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.output.find("no package made: no JPEG or PNG picture"), std::string::npos)
        << empty.output;
    EXPECT_FALSE(dataDir.exists("player/package.json"));

    writeBands(pictures.path() + "beach.png", 1200, 800);
    writeBands(pictures.path() + "tower.png", 500, 900);
    writeBands(pictures.path() + "garden.png", 700, 700);
    const int shippedEasy = PackageDataManager::getInstance()->getPackageCount(0);

    const e2e::CommandResult added =
        e2e::run(std::string(JIGSAW_BINARY) + " --add-pictures " + pictures.path() +
                 " --name 'Summer 2026' --level 0 --data-dir " + dataDir.path());
    ASSERT_EQ(added.status, 0) << added.output;
    EXPECT_NE(added.output.find("made package \"Summer 2026\" (easy) with 3 pictures"),
              std::string::npos)
        << added.output;

    // As after a restart: the catalogue reads the player's packages.
    GameData::resetInstance();
    PackageDataManager::resetInstance();
    PackageDataManager* catalogue = PackageDataManager::getInstance();
    ASSERT_EQ(catalogue->getPackageCount(0), shippedEasy + 1);
    const Package package = catalogue->getPackage(0, shippedEasy);
    EXPECT_EQ(package.name, "Summer 2026");
    EXPECT_TRUE(package.ownPictures);
    ASSERT_EQ(package.images.size(), 3u);
    const std::string picture = package.images[0];
    EXPECT_EQ(picture, "player/summer-2026/01.jpg");

    requests.clear();
    PuzzleScene* scene = openPuzzle(package, kGameLevelEasy, 0, 2);
    Puzzle* board = scene->getPuzzle();
    ASSERT_NE(board, nullptr) << "the copied picture loads by its content name";
    // The player's packages have no track of their own: the menu track plays, nothing is
    // looked for under the package's name.
    EXPECT_EQ(countRequests("music:music/gamebg.mp3"), 1);
    EXPECT_EQ(countRequests("music:music/Summer 2026.mp3"), 0);
    solveTwoByTwo(board);
    ASSERT_TRUE(scene->isGameOver());

    const GameRecord* stored = GameData::getInstance()->getGameRecord(kGameLevelEasy, picture);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(dataDir.read("game.json").find("\"name\" : \"" + picture + "\""), std::string::npos)
        << dataDir.read("game.json");
    // The played picture now comes after the two unplayed ones of its package.
    EXPECT_EQ(catalogue->getPackage(0, shippedEasy).images.back(), picture);

    // The package screen shows the three copied pictures' small copies, with the stars on the
    // played one.
    PackageScene* packageScreen = PackageScene::create(catalogue->getPackage(0, shippedEasy), 0);
    engine::Controller::getInstance()->pushScene(packageScreen);
    stepFrames(1);
    const std::vector<engine::Button*>& buttons = packageScreen->getImageButtons();
    ASSERT_EQ(buttons.size(), 3u);
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        // The small copy the import made, from the save folder like the picture.
        EXPECT_EQ(buttons[i]->getNormalFile(),
                  thumbnailName(catalogue->getPackage(0, shippedEasy).images[i]));
        EXPECT_EQ(buttons[i]->getContentSize().width, 320.0f) << "the small copy was loaded";
        EXPECT_EQ(buttons[i]->getChildrenCount(), i == 2 ? size_t{stored->stars} : size_t{0});
    }

    // The records screen loads the played picture like any other; a record of a picture that
    // is gone (the control) is the only one it cannot show.
    GameData::getInstance()->save("player/summer-2026/99.jpg", GameRecord{1, 99, kGameLevelEasy});
    std::vector<std::string> unloadable;
    engine::setLogHook([&](engine::LogLevel level, const std::string&, const std::string& text) {
        if (level >= engine::LogLevel::Warning &&
            text.find("cannot read picture") != std::string::npos)
            unloadable.push_back(text);
    });
    engine::Controller::getInstance()->pushScene(RecordScene::create());
    stepFrames(1);
    engine::setLogHook({});
    ASSERT_EQ(unloadable.size(), 1u);
    EXPECT_NE(unloadable[0].find("player/summer-2026/99.jpg"), std::string::npos) << unloadable[0];
}

// The records screen as the first screen of a fresh start shows the player's pictures with their
// stars, as it shows the shipped ones: the player's folder is there without a package list ever
// having been opened.
TEST_F(PlayerPicturesTest, RecordsScreenOpenedFirstShowsThePlayersPicturesWithTheirStars) {
    testing_support::TempDir pictures;
    writeBands(pictures.path() + "sea.png", 800, 800);
    const e2e::CommandResult added =
        e2e::run(std::string(JIGSAW_BINARY) + " --add-pictures " + pictures.path() +
                 " --name Holiday --data-dir " + dataDir.path());
    ASSERT_EQ(added.status, 0) << added.output;
    dataDir.write("game.json", R"({"items": [
        {"name": "pictures/meadow/1.jpg", "records": [{"level": 0, "stars": 3, "time": 9}]},
        {"name": "player/holiday/01.jpg", "records": [{"level": 0, "stars": 2, "time": 30}]}],
        "music": true})");

    // As at start-up: nothing mounted or loaded yet, then the game launched.
    engine::Files* files = engine::Files::getInstance();
    files->resetFolders();
    files->setContentRoot(JIGSAW_CONTENT_DIR);
    files->setSaveFolder(dataDir.path());
    GameData::resetInstance();
    PackageDataManager::resetInstance();
    engine::Controller* controller = engine::Controller::getInstance();
    controller->reset();
    GameApplication app;
    ASSERT_TRUE(app.onLaunched());
    stepFrames(1);
    controller->pushScene(RecordScene::create());
    stepFrames(1);

    // The shipped picture (the control) and the player's, each with its stars.
    std::vector<engine::Button*> cells;
    std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
        for (engine::Node* child : node->getChildren()) {
            if (auto* button = dynamic_cast<engine::Button*>(child);
                button && button->getNormalFile().find("~thumbnails/") != std::string::npos) {
                cells.push_back(button);
            }
            walk(child);
        }
    };
    walk(controller->getRunningScene());
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0]->getNormalFile(), thumbnailName("pictures/meadow/1.jpg"));
    EXPECT_EQ(cells[0]->getChildrenCount(), 3u);
    EXPECT_EQ(cells[1]->getNormalFile(), thumbnailName("player/holiday/01.jpg"));
    EXPECT_NE(cells[1]->getCurrentTexture(), nullptr) << "the player's small copy loaded";
    EXPECT_EQ(cells[1]->getChildrenCount(), 2u);
}

// Paths on the command line are the working folder's, as a terminal means them: a relative
// picture folder, records folder, content folder and screenshot all work from a folder of
// their own. The records screen, opened first, shows the player's picture with its stars: the
// player's folder is part of the catalogue from the start.
TEST(PlayerPictures, RelativePathsWorkAndTheRecordsScreenShowsThePlayersPictures) {
    testing_support::TempDir work;
    writeBands(work.path() + "holiday/sea.png", 800, 800);
    const std::string binary = JIGSAW_BINARY;
    const std::string content = JIGSAW_CONTENT_DIR;
    const e2e::CommandResult added = e2e::run("cd " + work.path() + " && " + binary +
                                              " --add-pictures holiday --data-dir records");
    ASSERT_EQ(added.status, 0) << added.output;
    ASSERT_TRUE(work.exists("records/player/holiday/01.jpg")) << added.output;

    // One record of the player's picture, and (the control) one of a picture that is gone.
    work.write("records/game.json",
               R"({"items": [{"name": "player/holiday/01.jpg", "records": [{"level": 0,
               "stars": 2, "time": 30}]}, {"name": "player/holiday/09.jpg", "records": [
               {"level": 0, "stars": 1, "time": 30}]}], "music": true})");
    // The content folder given relative to the working folder, too.
    const std::string relativeContent = std::filesystem::relative(content, work.path()).string();
    const e2e::CommandResult shown =
        e2e::run("cd " + work.path() + " && " + binary + " --offscreen --frames 5 --content " +
                 relativeContent + " --data-dir records --open records --screenshot shot.png");
    ASSERT_EQ(shown.status, 0) << shown.output;
    EXPECT_TRUE(work.exists("shot.png"));
    EXPECT_EQ(shown.output.find("cannot read picture \"player/holiday/01.jpg\""), std::string::npos)
        << shown.output;
    EXPECT_NE(shown.output.find("cannot read picture \"player/holiday/09.jpg\""), std::string::npos)
        << shown.output;
}
