// A puzzle played to the end: in the process by injected drags over the launched game, and in
// the real binary under Xvfb with real mouse drags (xdotool), planned from the piece places the
// binary's developer start logs.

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
#include "app/MainScene.h"
#include "board/Puzzle.h"
#include "board/PuzzleItem.h"
#include "data/GameData.h"
#include "data/PackageDataManager.h"
#include "engine/platform/Controller.h"
#include "screens/PuzzleScene.h"
#include "tests/e2e/DragPlan.h"
#include "tests/e2e/Processes.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/TempDir.h"

using engine::Controller;
using engine::Vec2;
using testing_support::DragPlan;

namespace {

// The board area of "PuzzleScene.csb" in world units, and its centre.
const engine::Rect kBoardArea(10, 20, 700, 1000);
const Vec2 kBoardCentre(360, 520);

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
    // The screen only refers to the package; the test keeps the copy alive, as the menus do.
    const Package meadowPackage = PackageDataManager::getInstance()->getPackage(0, 0);
    ASSERT_GE(meadowPackage.images.size(), 1u);
    const std::string picture = meadowPackage.images[0];

    for (int n : {2, 3}) {
        SCOPED_TRACE(n);
        const int adsBefore = ads;
        PuzzleScene* scene = openPuzzle(meadowPackage, kGameLevelEasy, 0, n);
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
        const GameRecord* stored = GameData::getInstance()->getGameRecord(0, picture);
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

using e2e::haveCommand;
using e2e::run;
using Result = e2e::CommandResult;

// Starts the binary in a window on `display` with its output going to `logPath`.
pid_t startGame(const std::string& display, const std::string& dataDir,
                const std::string& logPath) {
    return e2e::startInWindow(
        JIGSAW_BINARY, {"--data-dir", dataDir, "--play", "pictures/meadow/1.jpg", "--level", "0"},
        display, logPath);
}

using e2e::ChildGuard;

// What the developer start logged: the grid size, the piece size and every piece's place.
struct LoggedBoard {
    int n = 0;
    float w = 0, h = 0;
    std::vector<Vec2> pieces;
};

bool parseBoard(const std::string& log, LoggedBoard& board) {
    std::istringstream lines(log);
    std::string line;
    board = LoggedBoard{};
    while (std::getline(lines, line)) {
        int n = 0, index = 0;
        float a = 0, b = 0;
        const size_t board_at = line.find(" board, piece size ");
        if (board_at != std::string::npos) {
            size_t colon = line.rfind(": ", board_at);
            if (colon != std::string::npos &&
                std::sscanf(line.c_str() + colon + 2, "%d x %*d board, piece size %f x %f", &n, &a,
                            &b) == 3) {
                board.n = n;
                board.w = a;
                board.h = b;
            }
        } else if (std::sscanf(line.c_str(), "I/play: piece %d at %f %f", &index, &a, &b) == 3) {
            if (index == static_cast<int>(board.pieces.size()))
                board.pieces.emplace_back(a, b);
        }
    }
    return board.n > 0 && static_cast<int>(board.pieces.size()) == board.n * board.n;
}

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

TEST(PuzzleBinary, RealMouseSolvesATwoByTwoPuzzleUnderXvfb) {
    if (!haveCommand("Xvfb") || !haveCommand("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool missing";
    testing_support::TempDir dir;
    const e2e::XvfbServer server;
    const std::string& display = server.display();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    const std::string env = "env DISPLAY=" + display + " ";
    const std::string logPath = dir.path() + "log.txt";

    // Level 0 draws 2 x 2 or 3 x 3; start again until the board is 2 x 2.
    pid_t game = -1;
    ChildGuard gameGuard{game};
    LoggedBoard board;
    for (int attempt = 0; attempt < 12 && game < 0; ++attempt) {
        pid_t pid = startGame(display, dir.path() + "data", logPath);
        ChildGuard attemptGuard{pid};
        bool parsed = false;
        for (int i = 0; i < 100 && !parsed; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            parsed = parseBoard(dir.read("log.txt"), board);
        }
        ASSERT_TRUE(parsed) << dir.read("log.txt");
        if (board.n == 2)
            std::swap(game, pid);
    }
    ASSERT_GT(game, 0) << "never drew a 2 x 2 board";

    e2e::GameWindow window;
    std::string error;
    ASSERT_TRUE(window.find(display, error)) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    DragPlan plan(board.n, board.w, board.h, board.pieces, kBoardArea, kBoardCentre);
    std::optional<std::vector<DragPlan::Drag>> drags = plan.solve();
    ASSERT_TRUE(drags) << "no order of drags found for\n" << dir.read("log.txt");
    for (const DragPlan::Drag& next : *drags) {
        Result moved = window.drag(next.from, next.to);
        ASSERT_EQ(moved.status, 0) << moved.output;
        plan.apply(next);
    }
    ASSERT_EQ(plan.groupCount(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    // The game-over panel as the X server shows it (kept next to the test binary to look at).
    if (haveCommand("import")) {
        Result shot = window.capture("puzzle-solved-xvfb.png");
        EXPECT_EQ(shot.status, 0) << shot.output;
    }
    const std::string log = dir.read("log.txt");
    const std::string records = dir.read("data/game.json");
    EXPECT_NE(records.find("pictures/meadow/1.jpg"), std::string::npos) << records << log;
    size_t adAt = log.find("an advertisement would be shown here");
    EXPECT_NE(adAt, std::string::npos) << log;
    EXPECT_EQ(log.find("an advertisement would be shown here", adAt + 1), std::string::npos);

    // Escape leaves the puzzle for the main menu, and a second one leaves the game.
    for (int i = 0; i < 2; ++i) {
        run(env + "xdotool search --name Jigsaw windowfocus --sync key Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    int status = -1;
    bool ended = false;
    for (int i = 0; i < 50 && !ended; ++i) {
        ended = waitpid(game, &status, WNOHANG) == game;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(ended) << "the game did not end on Escape\n" << dir.read("log.txt");
    game = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.read("log.txt");
}

}  // namespace
