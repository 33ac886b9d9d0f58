/*
 * Runs the game binary on a virtual display, steers it with xdotool and reads back what it did
 * from its log. A start forks the binary with its output going to a log file, then looks up the
 * window and its size, which every later mouse position depends on. Solving takes the board parsed
 * from that log, plans the drags on a DragPlan model, and carries each one out both on the screen
 * and on the model so that the logged drops can be compared. A launch therefore has to come before
 * clicks, drags or screenshots.
 */
#include "tests/e2e/GameWindow.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

using engine::Vec2;
using testing_support::DragPlan;

namespace e2e {

const engine::Rect kBoardArea(10, 20, 700, 1000);
const Vec2 kBoardCentre(360, 520);

namespace {

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

// The log may be read while the game is still writing it, so a partial list of pieces gives false
// and the caller can simply try again. A later board line replaces an earlier one and drops its
// pieces.
bool parseBoard(const std::string& log, LoggedBoard& board) {
    std::istringstream lines(log);
    std::string line;
    board = LoggedBoard{};
    while (std::getline(lines, line)) {
        int n = 0, index = 0;
        float a = 0, b = 0;
        const size_t boardAt = line.find(" board, piece size ");
        if (boardAt != std::string::npos) {
            // Searching backwards from the board text skips any earlier colon in the line's
            // prefix. From "3 x 3 board, piece size 200 x 180" the scan stores n = 3, w = 200 and
            // h = 180; the second count is read but not stored, hence three results.
            size_t colon = line.rfind(": ", boardAt);
            if (colon != std::string::npos &&
                std::sscanf(line.c_str() + colon + 2, "%d x %*d board, piece size %f x %f", &n, &a,
                            &b) == 3) {
                board.n = n;
                board.w = a;
                board.h = b;
                board.pieces.clear();
            }
        } else if (std::sscanf(line.c_str(), "I/play: piece %d at %f %f", &index, &a, &b) == 3) {
            // Pieces count only in index order from 0, so a repeated line for piece 0 is ignored
            // once it is stored.
            if (index == static_cast<int>(board.pieces.size()))
                board.pieces.emplace_back(a, b);
        }
    }
    return board.n > 0 && static_cast<int>(board.pieces.size()) == board.n * board.n;
}

bool haveXvfb() {
    return haveCommand("Xvfb") && haveCommand("xdotool");
}

GameWindow::GameWindow() : env("env DISPLAY=" + server.display() + " ") {}

GameWindow::~GameWindow() {
    if (game > 0)
        stopProcess(game);
}

// Each start truncates the log, so it holds the latest run only, while the data directory stays
// the same between starts.
pid_t GameWindow::start(const std::vector<std::string>& args) const {
    const std::string logPath = dir.path() + "log.txt";
    const std::string dataDir = dir.path() + "data";
    std::vector<std::string> all = {JIGSAW_BINARY, "--data-dir", dataDir};
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) {
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        setenv("DISPLAY", server.display().c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("JIGSAW_LOG", "info", 1);
        std::vector<char*> argv;
        for (const std::string& arg : all) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(JIGSAW_BINARY, argv.data());
        // Reached only when execv fails. _exit ends the child without running the exit handlers or
        // flushing the buffers it copied from the test process.
        _exit(127);
    }
    return pid;
}

void GameWindow::findWindow() {
    CommandResult found = run(env + "xdotool search --sync --name Jigsaw");
    ASSERT_EQ(found.status, 0) << found.output;
    // The search may print several window ids, one per line; the first is used.
    window = found.output.substr(0, found.output.find('\n'));
    readGeometry();
}

void GameWindow::launch(const std::vector<std::string>& args) {
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    game = start(args);
    ASSERT_NO_FATAL_FAILURE(findWindow());
}

// Restarts the game until it happens to draw an n x n board, at most 12 times, waiting about 10
// seconds each time for a complete board in the log.
void GameWindow::launchUntilBoardOf(int n, const std::vector<std::string>& args) {
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    for (int attempt = 0; attempt < 12 && game < 0; ++attempt) {
        pid_t pid = start(args);
        bool parsed = false;
        for (int i = 0; i < 100 && !parsed; ++i) {
            sleepSeconds(0.1);
            parsed = parseBoard(log(), board);
        }
        if (parsed && board.n == n)
            std::swap(game, pid);
        // After a match the swap has left a negative number in pid, so only a rejected run is
        // stopped. This comes before the assertion, which would otherwise return with the process
        // still running.
        if (pid > 0)
            stopProcess(pid);
        ASSERT_TRUE(parsed) << log();
    }
    ASSERT_GT(game, 0) << "never drew a " << n << " x " << n << " board";
    ASSERT_NO_FATAL_FAILURE(findWindow());
}

void GameWindow::readGeometry() {
    CommandResult geometry = run(env + "xdotool getwindowgeometry " + window);
    const size_t at = geometry.output.find("Geometry: ");
    ASSERT_NE(at, std::string::npos) << geometry.output;
    ASSERT_EQ(std::sscanf(geometry.output.c_str() + at, "Geometry: %dx%d", &width, &height), 2);
}

// Maps the 720 x 1280 world, y upwards, to window pixels, y downwards. In a 360 x 640 window the
// point (360, 520) becomes "180 380".
std::string GameWindow::pixel(Vec2 p) const {
    long x = std::lround(p.x * static_cast<float>(width) / 720.0f);
    long y = std::lround((1280.0f - p.y) * static_cast<float>(height) / 1280.0f);
    return std::to_string(x) + " " + std::to_string(y);
}

void GameWindow::click(Vec2 p) {
    CommandResult clicked = run(env + "xdotool mousemove --window " + window + " " + pixel(p) +
                                " sleep 0.1 mousedown 1 sleep 0.1 mouseup 1 sleep 0.1");
    ASSERT_EQ(clicked.status, 0) << clicked.output;
}

void GameWindow::key(const char* name) {
    CommandResult pressed =
        run(env + "xdotool search --name Jigsaw windowfocus --sync key " + name);
    ASSERT_EQ(pressed.status, 0) << pressed.output;
}

void GameWindow::drag(const DragPlan::Drag& next) {
    std::string command = env + "xdotool mousemove --window " + window + " " + pixel(next.from) +
                          " sleep 0.1 mousedown 1 sleep 0.1";
    // The sixth step lands exactly on the drag's end, so the release happens where the plan
    // expects it.
    for (int step = 1; step <= 6; ++step) {
        Vec2 p = next.from + (next.to - next.from) * (static_cast<float>(step) / 6.0f);
        command += " mousemove --window " + window + " " + pixel(p) + " sleep 0.05";
    }
    command += " sleep 0.1 mouseup 1 sleep 0.2";
    CommandResult moved = run(command);
    ASSERT_EQ(moved.status, 0) << moved.output;
}

void GameWindow::solve(const LoggedBoard& start) {
    DragPlan plan(start.n, start.w, start.h, start.pieces, kBoardArea, kBoardCentre);
    std::optional<std::vector<DragPlan::Drag>> drags = plan.solve();
    ASSERT_TRUE(drags) << "no order of drags found for\n" << log();
    // One and a half window pixels in world units, since the mouse can only hit whole pixels: 3
    // units in a window 360 wide.
    const float tolerance = 1.5f * 720.0f / static_cast<float>(width);
    for (const DragPlan::Drag& next : *drags) {
        const size_t logged = log().size();
        ASSERT_NO_FATAL_FAILURE(drag(next));
        // The model has to move before the comparison below, which reads its positions after the
        // drop.
        plan.apply(next);
        sleepSeconds(0.1);
        std::istringstream lines(log().substr(logged));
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
        EXPECT_GT(drops, 0) << "no drop was logged\n" << log();
    }
    ASSERT_EQ(plan.groupCount(), 1);
    sleepSeconds(0.8);
}

size_t GameWindow::countInLog(const std::string& text) const {
    const std::string all = log();
    size_t count = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
    return count;
}

// `seen` is the count taken before the action, so an older occurrence of the text does not end the
// wait.
bool GameWindow::waitForLog(const std::string& text, size_t seen, double seconds) const {
    for (double waited = 0; waited < seconds; waited += 0.05) {
        if (countInLog(text) > seen)
            return true;
        sleepSeconds(0.05);
    }
    return countInLog(text) > seen;
}

bool GameWindow::screenshot(const std::string& file) const {
    if (!haveCommand("import"))
        return false;
    return run(env + "import -window " + window + " " + file).status == 0;
}

int GameWindow::waitForExit(double seconds) {
    int status = -1;
    for (double waited = 0; waited < seconds; waited += 0.1) {
        if (waitpid(game, &status, WNOHANG) == game) {
            // The process is reaped here, so the destructor must not stop that id again. After a
            // timeout the id is kept and the destructor still ends the game.
            game = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        sleepSeconds(0.1);
    }
    return -1;
}

}  // namespace e2e
