// A puzzle played to the end: in the process by injected drags over the launched game, and in
// the real binary under Xvfb with real mouse drags (xdotool), planned from the piece places the
// binary's developer start logs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "app/GameApplication.h"
#include "board/Puzzle.h"
#include "board/PuzzleItem.h"
#include "data/GameData.h"
#include "data/PackageDataManager.h"
#include "engine/platform/Controller.h"
#include "screens/MainScene.h"
#include "screens/PuzzleScene.h"
#include "tests/e2e/DragPlan.h"
#include "tests/e2e/PlayedGame.h"
#include "tests/e2e/Processes.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/TempDir.h"

using engine::Controller;
using engine::Vec2;
using testing_support::DragPlan;

namespace {

using e2e::kBoardArea;

class PuzzlePlayTest : public testing_support::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The game's own launch replaces the fixture's plain scene.
        Controller::getInstance()->reset();
        ASSERT_TRUE(app.onLaunched());
        stepFrames(1);
        launchScene = Controller::getInstance()->getRunningScene();
    }
    GameApplication app;
    engine::Scene* launchScene = nullptr;
};

TEST_F(PuzzlePlayTest, PuzzlesArePlayedToTheEndByDragsOverTheLaunchedGame) {
    ASSERT_NE(dynamic_cast<MainScene*>(launchScene), nullptr);
    // The screen only refers to the package; the test keeps the copies alive, as the menus do.
    PackageDataManager* catalogue = PackageDataManager::getInstance();
    const Package meadowPackage = catalogue->getPackage(kGameLevelEasy, 0);
    const Package forestPackage = catalogue->getPackage(kGameLevelMedium, 0);
    ASSERT_GE(meadowPackage.images.size(), 1u);
    ASSERT_GE(forestPackage.images.size(), 1u);

    // Easy boards and medium ones, whose many pieces lie over each other so that most are put
    // together where they lie rather than in the middle.
    for (int n : {2, 3, 6}) {
        SCOPED_TRACE(n);
        const int adsBefore = ads;
        const GameLevel level = n <= 3 ? kGameLevelEasy : kGameLevelMedium;
        const Package& package = n <= 3 ? meadowPackage : forestPackage;
        const std::string picture = package.images[0];
        PuzzleScene* scene = openPuzzle(package, level, 0, n);
        Puzzle* board = scene->getPuzzle();
        ASSERT_NE(board, nullptr);
        ASSERT_EQ(board->getGridSize(), n);
        stepFrames(90, 0.1f);

        std::vector<Vec2> starts;
        for (int i = 0; i < n * n; ++i) starts.push_back(pieceAt(board, i));
        const PuzzleItem* first = board->getPuzzleItem(0);
        DragPlan plan(n, first->getItemWidth(), first->getItemHeight(), starts, kBoardArea,
                      board->convertToWorldSpace(Vec2(0, 0)));
        std::optional<std::vector<DragPlan::Drag>> drags = plan.solve();
        ASSERT_TRUE(drags) << "no order of drags found";
        for (const DragPlan::Drag& next : *drags) {
            ASSERT_FALSE(scene->isGameOver());
            drag(next.from, next.to);
            plan.apply(next);
            stepFrames(1);
            // The model the real binary's drags are planned with follows the board exactly.
            ASSERT_EQ(static_cast<int>(board->getContainers().size()), plan.groupCount());
            for (int i = 0; i < n * n; ++i) {
                ASSERT_LT(pieceAt(board, i).distance(plan.piecePosition(i)), 0.01f) << i;
            }
        }
        ASSERT_TRUE(scene->isGameOver());

        // The panel, the stored result and one advertisement.
        ASSERT_NE(scene->getChildByName(PuzzleScene::kGameOverName), nullptr);
        EXPECT_EQ(ads, adsBefore + 1);
        const GameRecord* stored = GameData::getInstance()->getGameRecord(level, picture);
        ASSERT_NE(stored, nullptr);
        EXPECT_GE(stored->stars, 1u);
        const std::string file = dataDir.read("game.json");
        EXPECT_NE(file.find("\"name\" : \"" + picture + "\""), std::string::npos) << file;

        // "back" returns to the main menu, which is still at the bottom of the stack.
        tap(Vec2(360, 180));
        stepFrames(1);
        EXPECT_EQ(Controller::getInstance()->getRunningScene(), launchScene);
        EXPECT_EQ(Controller::getInstance()->getSceneCount(), 1u);
        EXPECT_EQ(requests.back(), "music:music/gamebg.mp3");
    }
}

// ---- the real binary ---------------------------------------------------------------------------

using e2e::run;
using Result = e2e::CommandResult;

TEST(PuzzleBinary, PlayOptionOpensThePictureOrNamesWhatIsWrong) {
    testing_support::TempDir dir;
    const std::string binary = std::string(JIGSAW_BINARY) + " --offscreen --data-dir " + dir.path();
    Result played =
        run("JIGSAW_LOG=info " + binary + " --frames 3 --play pictures/forest/2.jpg --level 1");
    EXPECT_EQ(played.status, 0) << played.output;
    EXPECT_NE(played.output.find("pictures/forest/2.jpg: "), std::string::npos) << played.output;
    EXPECT_NE(played.output.find("piece 15 at "), std::string::npos) << played.output;

    struct Case {
        std::string args;
        std::string message;
    };
    for (const Case& c :
         {Case{"--play pictures/none.jpg", "no picture \"pictures/none.jpg\" at level 0"},
          Case{"--play pictures/forest/2.jpg", "(it is at level 1: --level 1)"}}) {
        SCOPED_TRACE(c.args);
        Result r = run(binary + " " + c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

// The game's developer start of a meadow picture, in a window, with a seed that draws a 2 x 2
// board.
void launchTwoByTwo(e2e::PlayedGame& game) {
    game.launchBoardOf(2, {"--play", "pictures/meadow/1.jpg", "--level", "0", "--seed", "1"});
}

TEST(PuzzleBinary, RealMouseSolvesATwoByTwoPuzzleUnderXvfb) {
    REQUIRE_XVFB();
    e2e::PlayedGame game;
    ASSERT_NO_FATAL_FAILURE(launchTwoByTwo(game));
    ASSERT_TRUE(game.waitUntilStill());
    ASSERT_NO_FATAL_FAILURE(game.solve(game.board));

    // The game-over panel as the X server shows it (kept next to the test binary to look at).
    ASSERT_TRUE(game.waitForLog("an advertisement would be shown here")) << game.log();
    game.screenshot("puzzle-solved-xvfb.png");
    const std::string log = game.log();
    const std::string records = game.dir.read("data/game.json");
    EXPECT_NE(records.find("pictures/meadow/1.jpg"), std::string::npos) << records << log;
    size_t adAt = log.find("an advertisement would be shown here");
    EXPECT_NE(adAt, std::string::npos) << log;
    EXPECT_EQ(log.find("an advertisement would be shown here", adAt + 1), std::string::npos);

    // Escape leaves the puzzle for the main menu, and a second one leaves the game.
    game.key("Escape");
    ASSERT_TRUE(game.waitForLog("I/screen: launch scene")) << game.log();
    ASSERT_TRUE(game.waitUntilStill());
    game.key("Escape");
    EXPECT_EQ(game.waitForExit(), 0) << "the game did not end well on Escape\n" << game.log();
}

// The player drags the window to 900 x 800: it takes the design's shape again (here the width
// wins and the height follows until the 1024-pixel screen is full), and the mouse still lands
// where it should on the larger window.
TEST(PuzzleBinary, ResizedWindowKeepsItsShapeAndDragsStillLand) {
    REQUIRE_XVFB();
    e2e::PlayedGame game;
    ASSERT_NO_FATAL_FAILURE(launchTwoByTwo(game));
    ASSERT_EQ(game.window.width, 450);
    ASSERT_EQ(game.window.height, 800);

    Result resized = run(game.env + "timeout 20 xdotool windowsize " + game.window.id + " 900 800");
    ASSERT_EQ(resized.status, 0) << resized.output;
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_NO_FATAL_FAILURE(game.measure());
        if (game.window.width != 900)
            break;
    }
    ASSERT_TRUE(game.waitUntilStill());
    ASSERT_NO_FATAL_FAILURE(game.measure());
    EXPECT_NEAR(game.window.height, game.window.width * 16.0 / 9.0, 3.0)
        << game.window.width << " x " << game.window.height;
    EXPECT_GT(game.window.width, 450);
    EXPECT_LE(game.window.height, 1024);

    ASSERT_NO_FATAL_FAILURE(game.solve(game.board));
    ASSERT_TRUE(game.waitForLog("an advertisement would be shown here")) << game.log();
    const std::string records = game.dir.read("data/game.json");
    EXPECT_NE(records.find("pictures/meadow/1.jpg"), std::string::npos) << records << game.log();
}

}  // namespace
