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

// The game in a window of a private X server, started until its board is 2 x 2.
class RealWindow {
public:
    RealWindow() : env("env DISPLAY=" + server.display() + " "), logPath(dir.path() + "log.txt") {}
    ~RealWindow() {
        if (game > 0)
            e2e::stopProcess(game);
    }

    // Starts the game (again, until it draws a 2 x 2 board) and finds its window.
    void start() {
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        for (int attempt = 0; attempt < 12 && game < 0; ++attempt) {
            pid_t pid = startGame(server.display(), dir.path() + "data", logPath);
            ChildGuard attemptGuard{pid};
            bool parsed = false;
            for (int i = 0; i < 100 && !parsed; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                parsed = parseBoard(log(), board);
            }
            ASSERT_TRUE(parsed) << log();
            if (board.n == 2)
                std::swap(game, pid);
        }
        ASSERT_GT(game, 0) << "never drew a 2 x 2 board";
        Result found = run(env + "xdotool search --sync --name Jigsaw");
        ASSERT_EQ(found.status, 0) << found.output;
        window = found.output.substr(0, found.output.find('\n'));
        readGeometry();
    }

    // The window's size as the X server has it.
    void readGeometry() {
        Result geometry = run(env + "xdotool getwindowgeometry " + window);
        const size_t at = geometry.output.find("Geometry: ");
        ASSERT_NE(at, std::string::npos) << geometry.output;
        ASSERT_EQ(std::sscanf(geometry.output.c_str() + at, "Geometry: %dx%d", &width, &height), 2);
    }

    // A point in design units as window pixels, for xdotool.
    std::string pixel(Vec2 p) const {
        long x = std::lround(p.x * static_cast<float>(width) / 720.0f);
        long y = std::lround((1280.0f - p.y) * static_cast<float>(height) / 1280.0f);
        return std::to_string(x) + " " + std::to_string(y);
    }

    // Carries out `drag` with the real mouse, in small moves.
    void drag(const DragPlan::Drag& next) {
        std::string command = env + "xdotool mousemove --window " + window + " " +
                              pixel(next.from) + " sleep 0.1 mousedown 1 sleep 0.1";
        for (int step = 1; step <= 6; ++step) {
            Vec2 p = next.from + (next.to - next.from) * (static_cast<float>(step) / 6.0f);
            command += " mousemove --window " + window + " " + pixel(p) + " sleep 0.05";
        }
        command += " sleep 0.1 mouseup 1 sleep 0.2";
        Result moved = run(command);
        ASSERT_EQ(moved.status, 0) << moved.output;
    }

    // Plays the planned drags; each piece must lie where the plan put it, to within a window
    // pixel and a half, once its drop is logged.
    void solve() {
        DragPlan plan(board.n, board.w, board.h, board.pieces, kBoardArea, kBoardCentre);
        std::optional<std::vector<DragPlan::Drag>> drags = plan.solve();
        ASSERT_TRUE(drags) << "no order of drags found for\n" << log();
        const float tolerance = 1.5f * 720.0f / static_cast<float>(width);
        for (const DragPlan::Drag& next : *drags) {
            const size_t logged = log().size();
            drag(next);
            plan.apply(next);
            // A loaded machine may draw the frame of the drop a while after the mouse let go.
            int drops = 0;
            for (int wait = 0; wait < 50 && drops == 0; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                drops = checkDrops(log().substr(logged), plan, tolerance);
            }
            EXPECT_GT(drops, 0) << "no drop was logged\n" << log();
        }
        ASSERT_EQ(plan.groupCount(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }

    std::string log() const { return dir.read("log.txt"); }

    // Checks the drops logged in `text` against the plan; how many there were.
    static int checkDrops(const std::string& text, const DragPlan& plan, float tolerance) {
        // Only whole lines: the game may be writing the next one.
        std::istringstream lines(text.substr(0, text.rfind('\n') + 1));
        std::string line;
        int drops = 0;
        while (std::getline(lines, line)) {
            int index = 0;
            float x = 0, y = 0;
            if (std::sscanf(line.c_str(), "I/play: piece %d dropped at %f %f", &index, &x, &y) != 3)
                continue;
            ++drops;
            EXPECT_LT(Vec2(x, y).distance(plan.piecePosition(index)), tolerance)
                << line << " planned at " << plan.piecePosition(index).x << " "
                << plan.piecePosition(index).y;
        }
        return drops;
    }

    testing_support::TempDir dir;
    const e2e::XvfbServer server;
    const std::string env;
    const std::string logPath;
    pid_t game = -1;
    LoggedBoard board;
    std::string window;
    int width = 0;
    int height = 0;
};

bool haveXvfb() {
    return haveCommand("Xvfb") && haveCommand("xdotool");
}

TEST(PuzzleBinary, RealMouseSolvesATwoByTwoPuzzleUnderXvfb) {
    if (!haveXvfb())
        GTEST_SKIP() << "Xvfb or xdotool missing";
    RealWindow game;
    ASSERT_NO_FATAL_FAILURE(game.start());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_NO_FATAL_FAILURE(game.solve());

    // The game-over panel as the X server shows it (kept next to the test binary to look at).
    if (haveCommand("import")) {
        Result shot = run(game.env + "import -window " + game.window + " puzzle-solved-xvfb.png");
        EXPECT_EQ(shot.status, 0) << shot.output;
    }
    const std::string log = game.log();
    const std::string records = game.dir.read("data/game.json");
    EXPECT_NE(records.find("pictures/meadow/1.jpg"), std::string::npos) << records << log;
    size_t adAt = log.find("an advertisement would be shown here");
    EXPECT_NE(adAt, std::string::npos) << log;
    EXPECT_EQ(log.find("an advertisement would be shown here", adAt + 1), std::string::npos);

    // Escape leaves the puzzle for the main menu, and a second one leaves the game.
    for (int i = 0; i < 2; ++i) {
        run(game.env + "xdotool search --name Jigsaw windowfocus --sync key Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    int status = -1;
    bool ended = false;
    for (int i = 0; i < 50 && !ended; ++i) {
        ended = waitpid(game.game, &status, WNOHANG) == game.game;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(ended) << "the game did not end on Escape\n" << game.log();
    game.game = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << game.log();
}

// The player drags the window to 900 x 800: it takes the design's shape again (here the width
// wins and the height follows until the 1024-pixel screen is full), and the mouse still lands
// where it should on the larger window.
TEST(PuzzleBinary, ResizedWindowKeepsItsShapeAndDragsStillLand) {
    if (!haveXvfb())
        GTEST_SKIP() << "Xvfb or xdotool missing";
    RealWindow game;
    ASSERT_NO_FATAL_FAILURE(game.start());
    ASSERT_EQ(game.width, 450);
    ASSERT_EQ(game.height, 800);

    Result resized = run(game.env + "xdotool windowsize " + game.window + " 900 800");
    ASSERT_EQ(resized.status, 0) << resized.output;
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_NO_FATAL_FAILURE(game.readGeometry());
        if (game.width != 900)
            break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_NO_FATAL_FAILURE(game.readGeometry());
    EXPECT_NEAR(game.height, game.width * 16.0 / 9.0, 3.0) << game.width << " x " << game.height;
    EXPECT_GT(game.width, 450);
    EXPECT_LE(game.height, 1024);

    ASSERT_NO_FATAL_FAILURE(game.solve());
    const std::string records = game.dir.read("data/game.json");
    EXPECT_NE(records.find("pictures/meadow/1.jpg"), std::string::npos) << records << game.log();
}

}  // namespace
