/*
 * Starts the game binary on a private X server and plays it through its window, learning what
 * happened from the log it writes. launch() has to come first: it sets the process id and finds
 * the window that the clicks, keys, drags and screenshots work on. parseBoard() turns the log into
 * a board, and solve() plans drags from that board and compares each logged drop with the plan.
 * The log is read afresh from the temporary folder at each look, so waiting means polling it.
 * Methods that return void report through gtest assertions, so callers wrap them in
 * ASSERT_NO_FATAL_FAILURE to stop at a failure.
 */
#include "tests/e2e/PlayedGame.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

using engine::Vec2;
using testing_support::DragPlan;

namespace e2e {

const engine::Rect kBoardArea(10, 20, 700, 1000);
// Has to stay the middle of kBoardArea: 10 + 700 / 2 = 360 and 20 + 1000 / 2 = 520.
const Vec2 kBoardCentre(360, 520);

namespace {

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Checks the drops logged in `text` against the plan; how many there were.
int checkDrops(const std::string& text, const DragPlan& plan, float tolerance) {
    // Only whole lines: the game may be writing the next one.
    std::istringstream lines(text.substr(0, text.rfind('\n') + 1));
    std::string line;
    int drops = 0;
    // Without a newline rfind gives npos, and npos + 1 wraps to 0: nothing is read, the count is 0
    // and solve() polls again.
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

}  // namespace

bool parseBoard(const std::string& log, LoggedBoard& board) {
    std::istringstream lines(log);
    std::string line;
    board = LoggedBoard{};
    while (std::getline(lines, line)) {
        int n = 0, index = 0;
        float a = 0, b = 0;
        const size_t boardAt = line.find(" board, piece size ");
        if (boardAt != std::string::npos) {
            // The last ": " before the match, as the text ahead of the size may hold others. From
            // "4 x 4 board, piece size 150 x 150" sscanf stores 4, 150 and 150; %*d skips the
            // second 4 and does not count, hence 3.
            size_t colon = line.rfind(": ", boardAt);
            if (colon != std::string::npos &&
                std::sscanf(line.c_str() + colon + 2, "%d x %*d board, piece size %f x %f", &n, &a,
                            &b) == 3) {
                board.n = n;
                board.w = a;
                board.h = b;
                // A later board replaces an earlier one, pieces included.
                board.pieces.clear();
            }
        } else if (std::sscanf(line.c_str(), "I/play: piece %d at %f %f", &index, &a, &b) == 3) {
            // Pieces count only in the order 0, 1, 2, so that a piece's index is its place in the
            // vector. After a gap the rest are skipped and the board stays incomplete.
            if (index == static_cast<int>(board.pieces.size()))
                board.pieces.emplace_back(a, b);
        }
    }
    // A 4 x 4 board needs all 16 pieces; a half-written log gives false, and launchBoardOf() tries
    // again.
    return board.n > 0 && static_cast<int>(board.pieces.size()) == board.n * board.n;
}

// `server` must stay declared before `env`, which is built from its display. The trailing space
// lets a command follow directly.
PlayedGame::PlayedGame() : env("env DISPLAY=" + server.display() + " ") {}

PlayedGame::~PlayedGame() {
    // -1 means not started, or already reaped by waitForExit().
    if (game > 0)
        stopProcess(game);
}

pid_t PlayedGame::start(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"--data-dir", dir.path() + "data"};
    all.insert(all.end(), args.begin(), args.end());
    return startInWindow(JIGSAW_BINARY, all, server.display(), dir.path() + "log.txt");
}

void PlayedGame::findWindow() {
    std::string error;
    ASSERT_TRUE(window.find(server.display(), error)) << error;
}

void PlayedGame::measure() {
    findWindow();
}

void PlayedGame::launch(const std::vector<std::string>& args) {
    ASSERT_FALSE(server.display().empty()) << server.failure();
    // Stored before the window is looked for, so the destructor stops the game even when none is
    // found.
    game = start(args);
    ASSERT_NO_FATAL_FAILURE(findWindow());
}

void PlayedGame::launchBoardOf(int n, const std::vector<std::string>& args) {
    ASSERT_NO_FATAL_FAILURE(launch(args));
    bool parsed = false;
    // Up to 200 polls 0.1 s apart, about 20 seconds.
    for (int i = 0; i < 200 && !parsed; ++i) {
        sleepSeconds(0.1);
        parsed = parseBoard(log(), board);
    }
    ASSERT_TRUE(parsed) << "no board was logged\n" << log();
    ASSERT_EQ(board.n, n) << "the seed of this test no longer draws a " << n << " x " << n
                          << " board: choose another\n"
                          << log();
}

void PlayedGame::click(Vec2 p) {
    CommandResult clicked = window.click(p);
    ASSERT_EQ(clicked.status, 0) << clicked.output;
}

void PlayedGame::key(const char* name) {
    CommandResult pressed =
        run(env + "timeout 20 xdotool search --name Jigsaw windowfocus --sync key " + name);
    ASSERT_EQ(pressed.status, 0) << pressed.output;
}

void PlayedGame::solve(const LoggedBoard& startBoard) {
    DragPlan plan(startBoard.n, startBoard.w, startBoard.h, startBoard.pieces, kBoardArea,
                  kBoardCentre);
    std::optional<std::vector<DragPlan::Drag>> drags = plan.solve();
    ASSERT_TRUE(drags) << "no order of drags found for\n" << log();
    // A pixel and a half in design units, 720 across: 3 units in a window 360 pixels wide.
    const float tolerance = 1.5f * 720.0f / static_cast<float>(window.width);
    for (const DragPlan::Drag& next : *drags) {
        // Taken before the drag, so that only lines logged from here on are checked.
        const size_t logged = log().size();
        CommandResult moved = window.drag(next.from, next.to);
        ASSERT_EQ(moved.status, 0) << moved.output;
        // Must precede checkDrops(), which compares with the places after the drop.
        plan.apply(next);
        // A loaded machine may draw the frame of the drop a while after the mouse let go.
        int drops = 0;
        for (int wait = 0; wait < 50 && drops == 0; ++wait) {
            sleepSeconds(0.1);
            drops = checkDrops(log().substr(logged), plan, tolerance);
        }
        EXPECT_GT(drops, 0) << "no drop was logged\n" << log();
    }
    ASSERT_EQ(plan.groupCount(), 1);
}

size_t PlayedGame::countInLog(const std::string& text) const {
    return countOf(log(), text);
}

bool PlayedGame::waitForLog(const std::string& text, size_t seen, double seconds) const {
    // With `seen` 1 this waits for the second occurrence; count before the action, or its line may
    // already be included.
    return waitForText(dir.path() + "log.txt", text, seen + 1, seconds);
}

bool PlayedGame::screenshot(const std::string& file) const {
    std::string error;
    const bool still = window.captureStill(file, error);
    EXPECT_TRUE(still) << file << ": " << error;
    return still;
}

// `before` must be another file than `file`, which each attempt overwrites.
bool PlayedGame::screenshotChangedFrom(const std::string& file, const std::string& before) const {
    for (int attempt = 0; attempt < 100; ++attempt) {
        CommandResult captured = window.capture(file);
        if (captured.status != 0) {
            ADD_FAILURE() << file << ": " << captured.output;
            return false;
        }
        // The first changed picture may be in mid-movement, so screenshot() replaces it with a
        // still one.
        if (!samePicture(file, before))
            return screenshot(file);
        sleepSeconds(0.05);
    }
    ADD_FAILURE() << file << ": the window still shows " << before;
    return false;
}

bool PlayedGame::waitUntilStill() const {
    return screenshot(dir.path() + "still.png");
}

int PlayedGame::waitForExit(double seconds) {
    int status = -1;
    for (double waited = 0; waited < seconds; waited += 0.1) {
        if (waitpid(game, &status, WNOHANG) == game) {
            // The process is reaped and its id may be reused, so the destructor must not stop it.
            // After a timeout the id is kept and the destructor does.
            game = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        sleepSeconds(0.1);
    }
    return -1;
}

}  // namespace e2e
